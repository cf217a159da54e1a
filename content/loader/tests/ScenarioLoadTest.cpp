// Scenarios by id from downloadable content (the content folder's scenario
// files behind them) and the localization filter.
#include <gtest/gtest.h>

#include "casedata/records/ScenarioData.h"
#include "casedata/records/ScenarioPack.h"
#include "content/loader/DataFiles.h"
#include "content/loader/tests/LoaderTestSupport.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

using ScenarioLoadTest = loadertest::LoaderTest;

// Loads scenarios by id, first from the downloadable index and then from the Scenarios folder, and
// checks the language filter, the messages of a failed search and the choice of pack lists. Tests
// write their files before booting the loader. A load is a coroutine that fills a shared result
// over several frames, so the result is read only once the loader has no coroutine left. The
// scenario text made here carries a wrong file name on purpose, which the loader has to replace by
// the id.
std::string Scenario(const std::string& name, const std::string& language) {
  return "<ScenarioData><Name>" + name + "</Name><FileName>anders.sce</FileName><Localization>" + language +
         "</Localization></ScenarioData>";
}

TEST_F(ScenarioLoadTest, KeepsTheScenariosOfTheConfiguredLanguageInTheOrderOfTheIds) {
  Write("Downloadable/index.json",
        "{\"assets\":[{\"key\":\"DE_1\",\"file\":\"de1.sce\"},{\"key\":\"EN_1\",\"file\":\"en1.sce\"},"
        "{\"key\":\"DE_2\",\"file\":\"de2.sce\"},{\"key\":\"BROKEN\",\"file\":\"broken.sce\"}]}");
  Write("Downloadable/de1.sce", Scenario("Erster", "de_de"));
  Write("Downloadable/en1.sce", Scenario("First", "en_us"));
  Write("Downloadable/de2.sce", Scenario("Zweiter", "de_de"));
  // The index knows this key, but the XML breaks off, so the failure comes from reading and not
  // from the lookup.
  Write("Downloadable/broken.sce", "<ScenarioData><Name>");
  Write("Scenarios/DE_3.sce", Scenario("Dritter", "de_de"));
  DataFiles& loader = Boot();

  struct Row {
    std::vector<std::string> ids;
    std::vector<std::string> names;
  };
  // In the first row EN_1 drops out for its language and the others keep the order of the request,
  // although the index lists DE_1 before DE_2. The second row mixes a wrong language, an unknown
  // id and a broken file and gives an empty list. In the third, DE_3.sce is not in the index and
  // comes from the Scenarios folder; its id already ends in .sce, so the ending must not be added
  // twice.
  const Row rows[] = {
      {{"DE_2", "EN_1", "DE_1"}, {"Zweiter", "Erster"}},
      {{"EN_1", "FEHLT", "BROKEN"}, {}},
      {{"DE_3.sce", "DE_1"}, {"Dritter", "Erster"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.ids.front());
    LogCapture log;
    auto out = std::make_shared<std::vector<Ptr<ScenarioData>>>();
    loader.StartCoroutine(loader.LoadScenarios(row.ids, out));
    ASSERT_TRUE(StepUntil([&] { return loader.RunningCoroutineCount() == 0; }));
    std::vector<std::string> names;
    for (const auto& s : *out) names.push_back(platform::TextOf(s->Name()));
    EXPECT_EQ(names, row.names);
    for (const auto& s : *out) EXPECT_NE(platform::TextOf(s->FileName()), "anders.sce") << "the id is the file name";
  }
}

TEST_F(ScenarioLoadTest, ReportsAScenarioThatNeitherSourceHas) {
  DataFiles& loader = Boot();
  // Started after the boot, so the lines of the start-up load are not in it.
  LogCapture log;
  auto out = std::make_shared<Ptr<ScenarioData>>();
  loader.StartCoroutine(loader.LoadScenario("FEHLT", out));
  ASSERT_TRUE(StepUntil([&] { return loader.RunningCoroutineCount() == 0; }));
  EXPECT_FALSE(*out);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Error loading Scenario with ID: FEHLT No content asset under the key [FEHLT]"));
  // The fraction of a second varies, so only the start is compared; it holds as long as the search
  // takes less than one second.
  EXPECT_TRUE(log.ContainsPart(LogLevel::Information, "GetScenarioFromParvane time: 00:00:00."));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Error loading file: " + DataFiles::Sollerby() +
                                                  "Scenarios/FEHLT.sce from Sollerby"));
  // Three messages belong to one failed id: an error from the first source, a warning from the
  // second and this closing error once both have failed.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Scenario with ID: FEHLT could not be loaded from Parvane OR Sollerby"));
}

// Sonst names the same file as P_Eins but has no label. Two containers instead of three show that
// the label selects the lists, not the file or its content.
TEST_F(ScenarioLoadTest, TwoPackListsGiveTwoContainers) {
  Write("Downloadable/index.json",
        "{\"assets\":[{\"key\":\"P_Eins\",\"file\":\"p1.json\",\"labels\":[\"ScenarioPack\"]},"
        "{\"key\":\"Sonst\",\"file\":\"p1.json\"},"
        "{\"key\":\"P_Zwei\",\"file\":\"p2.json\",\"labels\":[\"ScenarioPack\"]}]}");
  Write("Downloadable/p1.json", "{\"Packs\":[{\"ID\":\"A\"}]}");
  Write("Downloadable/p2.json", "{\"Packs\":[{\"ID\":\"B\"},{\"ID\":\"C\"}]}");
  LogCapture log;
  DataFiles& loader = Boot();
  ASSERT_EQ(loader.ScenarioPackContainers.size(), 2u);
  // The second container holds B and C, so the containers stand in the order of the index.
  EXPECT_EQ(loader.ScenarioPackContainers[1]->Packs().size(), 2u);
  EXPECT_TRUE(log.Contains(LogLevel::Information, "ScenarioPackContainer loaded from Parvane: P_Eins"));
  EXPECT_TRUE(log.Contains(LogLevel::Information, "ScenarioPackContainer loaded from Parvane: P_Zwei"));
}

}  // namespace
