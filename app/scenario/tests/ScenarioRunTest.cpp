#include "app/scenario/ScenarioRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/CommandLine.h"
#include "platform/core/Paths.h"
#include "platform/testing/FileText.h"
#include "platform/testing/TempFolder.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct Played {
  int status = -1;
  std::string out, err;
  std::unique_ptr<platform::testing::TempFolder> folder;
  // The evaluation files by extension (".txt", ".csv", ".xml"): name and bytes.
  std::map<std::string, std::pair<std::string, std::string>> evaluation;
};

Played Play(std::uint64_t seed, const std::string& name, const std::string& id = {}) {
  Played p;
  p.folder = std::make_unique<platform::testing::TempFolder>(name);
  play::ScenarioOptions options;
  options.contentFolder = NA_SOURCE_ASSETS;
  options.seed = seed;
  options.outFolder = p.folder->Path("out");
  options.scenarioID = id;
  std::ostringstream out, err;
  p.status = play::RunScenario(options, out, err);
  p.out = out.str();
  p.err = err.str();
  const std::filesystem::path evaluation = std::filesystem::path(options.outFolder) / "Evaluation";
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(evaluation, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    p.evaluation[it->path().extension().string()] = {it->path().filename().string(),
                                                      platform::testing::FileText(it->path().string())};
  return p;
}

// The patient lines of a run ("patient  P_Pneumonie "Name" arrives").
std::string Arrival(const std::string& out) {
  std::smatch m;
  static const std::regex kArrival("patient +P_Pneumonie \"([^\"]+)\" arrives");
  return std::regex_search(out, m, kArrival) ? m[1].str() : std::string();
}

// The shipped scenario, played at most once per seed and folder in a test
// program (each run is a whole scenario; a test plays only the runs it
// reads).
class ScenarioRunTest : public ::testing::Test {
protected:
  static void TearDownTestSuite() {
    delete s_first;
    delete s_again;
    delete s_other;
    s_first = s_again = s_other = nullptr;
  }
  static const Played& First() { return Lazy(s_first, 1, "scenario_first"); }
  static const Played& Again() { return Lazy(s_again, 1, "scenario_again"); }
  // Seeds 1 and 2 happen to draw the same name with the ward's staff of
  // the shipped level; seed 3 draws another.
  static const Played& Other() { return Lazy(s_other, 3, "scenario_other"); }

private:
  static const Played& Lazy(Played*& slot, std::uint64_t seed, const char* name) {
    if (slot == nullptr) slot = new Played(Play(seed, name));
    return *slot;
  }
  static Played* s_first;
  static Played* s_again;
  static Played* s_other;
};

Played* ScenarioRunTest::s_first = nullptr;
Played* ScenarioRunTest::s_again = nullptr;
Played* ScenarioRunTest::s_other = nullptr;

TEST_F(ScenarioRunTest, TheShippedScenarioIsWonThroughItsEndPairBeforeTheShiftEnds) {
  const Played& p = First();
  ASSERT_EQ(p.status, 0) << p.err << p.out;
  EXPECT_THAT(p.err, Not(HasSubstr("[Error]")));
  EXPECT_THAT(p.out, HasSubstr("scenario started \"SC_Pneumonie\""));
  EXPECT_THAT(p.out, HasSubstr("pair     SC_WaitFor -> SA_SpawnPatient"));
  // The pair's second, then the stop with Won, then the summary naming both.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(p.out, m, std::regex(R"(\[ *(\d+)\] pair +SC_PatientCompleted -> SA_EndScenario)")))
      << p.out;
  const int endSecond = std::stoi(m[1].str());
  EXPECT_LT(endSecond, 3600);
  EXPECT_THAT(p.out, HasSubstr("EndScenario 3 stars, \"Geschafft!\""));
  EXPECT_TRUE(std::regex_search(p.out, std::regex(R"(scenario +stopped "SC_Pneumonie": Won)"))) << p.out;
  EXPECT_THAT(p.out, HasSubstr("result:   Won"));
  EXPECT_THAT(p.out, HasSubstr("ended by: SC_PatientCompleted -> SA_EndScenario"));
  EXPECT_THAT(p.out, HasSubstr("at game second " + std::to_string(endSecond) + "\n"));
  EXPECT_THAT(p.out, HasSubstr("stars:    3 (EndScenario"));
  // The shift's time objective never came to a loss.
  EXPECT_THAT(p.out, Not(HasSubstr("LO_Zeit \"Schichtende\": open -> lost")));
}

// The course's orders go through the patient's action manager: the doctor
// performs his own, the ward's nurses the others, each for its catalogue
// duration; the scenario's budget pays them.
TEST_F(ScenarioRunTest, TheCoursesOrdersAreCarriedOutByTheDoctorAndTheWardsNurses) {
  const Played& p = First();
  ASSERT_EQ(p.status, 0) << p.err << p.out;
  EXPECT_THAT(p.out, HasSubstr("budget   +5000  IncreaseBudget, budget 5000\n"));
  EXPECT_TRUE(std::regex_search(p.out, std::regex(R"(action +P_Pneumonie started EX_AUSK "[^"]+" #\d+ by Dr\. Berger \(PlayerDoctor\))")))
      << p.out;
  EXPECT_TRUE(std::regex_search(p.out, std::regex(R"(action +P_Pneumonie queued TR_O2 "Sauerstoffgabe" #\d+, Nurse, 60 s)")))
      << p.out;
  EXPECT_TRUE(std::regex_search(p.out, std::regex(R"(action +P_Pneumonie started TR_O2 "Sauerstoffgabe" #\d+ by Pflege \(nurse\.\d\))")))
      << p.out;
  EXPECT_TRUE(std::regex_search(p.out, std::regex(R"(budget +-10  Sauerstoffgabe, budget \d+)"))) << p.out;
  // The X-ray takes its 900 seconds before it is filed with its result.
  std::smatch started, finished;
  ASSERT_TRUE(std::regex_search(p.out, started, std::regex(R"(\[ *(\d+)\] action +P_Pneumonie started EX_ROE_THORAX )")))
      << p.out;
  ASSERT_TRUE(std::regex_search(p.out, finished, std::regex(R"(\[ *(\d+)\] action +P_Pneumonie finished EX_ROE_THORAX )")))
      << p.out;
  EXPECT_EQ(std::stoi(finished[1].str()), std::stoi(started[1].str()) + 900);
  EXPECT_THAT(p.err, Not(HasSubstr("maker is registered")));
}

TEST_F(ScenarioRunTest, OneSeedAndAnEmptyFolderGiveTheSameBytes) {
  ASSERT_EQ(First().status, 0) << First().err;
  ASSERT_EQ(Again().status, 0) << Again().err;
  EXPECT_EQ(First().out, Again().out);
  for (const char* ext : {".txt", ".csv", ".xml"}) {
    SCOPED_TRACE(ext);
    ASSERT_TRUE(First().evaluation.contains(ext));
    ASSERT_TRUE(Again().evaluation.contains(ext));
    EXPECT_EQ(First().evaluation.at(ext), Again().evaluation.at(ext));
  }
}

TEST_F(ScenarioRunTest, AnotherSeedBringsAnotherPatient) {
  ASSERT_EQ(Other().status, 0) << Other().err;
  const std::string first = Arrival(First().out);
  const std::string other = Arrival(Other().out);
  ASSERT_FALSE(first.empty()) << First().out;
  ASSERT_FALSE(other.empty()) << Other().out;
  EXPECT_NE(first, other);
}

TEST_F(ScenarioRunTest, TheReportHoldsTheWaitsAndTheReportCommandReadsItBack) {
  ASSERT_TRUE(First().evaluation.contains(".txt"));
  ASSERT_TRUE(First().evaluation.contains(".xml"));
  const std::string& text = First().evaluation.at(".txt").second;
  EXPECT_THAT(text, HasSubstr("Wartezeit Aufnahme: "));
  EXPECT_THAT(text, HasSubstr("ZNA Aufenthalt: "));
  // The summary names the files from the folder.
  EXPECT_THAT(First().out, HasSubstr("  Evaluation/" + First().evaluation.at(".xml").first + "\n"));
  std::ostringstream out, err;
  const std::string xml = First().folder->Path("out") + "/Evaluation/" + First().evaluation.at(".xml").first;
  // "notaufnahme report <xml>".
  ASSERT_EQ(cli::Run({"report", xml}, out, err, [] { return 0; }), 0) << err.str();
  EXPECT_THAT(out.str(), HasSubstr("Wartezeit Aufnahme: "));
  EXPECT_THAT(out.str(), HasSubstr("ZNA Aufenthalt: "));
}

TEST(ScenarioRunErrors, AnUnknownScenarioIsNamedWithTheKnownOnes) {
  const Played p = Play(1, "scenario_unknown", "SC_Unbekannt");
  EXPECT_EQ(p.status, 1);
  EXPECT_THAT(p.err, HasSubstr("notaufnahme: SC_Unbekannt: no scenario of the pack list has this ID; known: "
                               "SC_Pneumonie\n"));
  EXPECT_EQ(p.out, "");
}

}  // namespace
