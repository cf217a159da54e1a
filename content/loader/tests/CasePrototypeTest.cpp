// Case prototypes on demand: the cache, the two sources, decoding on
// worker threads, the default sub machines and what a failing case does.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "casedata/records/CaseData.h"
#include "casedata/records/StateMachineData.h"
#include "content/archive/tests/ArchiveFixtures.h"
#include "content/loader/DataFiles.h"
#include "content/loader/DataLoader.h"
#include "content/loader/tests/LoaderTestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/ScriptBehaviour.h"
#include "platform/engine/Texture.h"
#include "platform/testing/ZipBomb.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

using CasePrototypeTest = loadertest::LoaderTest;

// A case archive that names two default sub machines (one of them not
// shipped) and carries one picture.
std::string CaseNamingSubMachines() {
  const std::string dat =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><CaseData><DefaultSubStateMachines><string>KritischeWerte</string>"
      "<string>Unbekannt</string></DefaultSubStateMachines><Name>Anders</Name>" +
      fixtures::ImageList({"IMG_Fall"}) + "</CaseData>";
  const platform::ByteArray zip = fixtures::Zip({{"case.dat", fixtures::Bytes(dat)},
                                                 {"case.info", fixtures::InfoXml("Case_Sub")},
                                                 {"Haupt.kcf", fixtures::Zip({{"data.kcd", fixtures::MachineXml("Haupt")}})},
                                                 {"Images/IMG_Fall.raw", fixtures::Picture(2, 1)}});
  return std::string(zip.begin(), zip.end());
}

// Runs GetCase on the loader and answers the slot it delivers into.
std::shared_ptr<CasePrototype> Request(DataFiles& loader, const std::string& name) {
  auto out = std::make_shared<CasePrototype>();
  loader.StartCoroutine(loader.GetCase(name, out));
  return out;
}

TEST_F(CasePrototypeTest, ACachedCaseIsDeliveredInTheFirstStepAndNamedAsRequested) {
  ShipCase("Erster");
  DataFiles& loader = Boot();
  LogCapture log;
  auto first = Request(loader, "Erster");
  EXPECT_FALSE(*first);
  ASSERT_TRUE(StepUntil([&] { return *first != nullptr; }));
  EXPECT_TRUE(log.Contains(LogLevel::Information, "Loaded CaseData with ID: Erster from Sollerby"));
  EXPECT_EQ(platform::TextOf((*first)->CaseData()->Name()), "Erster");
  EXPECT_EQ(loader.ActiveCases(), (std::vector<std::string>{"Erster"}));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Information, "Versions to load:\n 0.2.3\n"));

  log.Clear();
  auto second = Request(loader, "Erster");
  EXPECT_EQ(*second, *first) << "delivered without a frame, the same prototype";
  EXPECT_TRUE(log.Contains(LogLevel::Information, "Loading cached case file: Erster"));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Information, "Case prototype loaded: Erster time: "));
}

TEST_F(CasePrototypeTest, AppendsCopiesOfTheDefaultSubMachinesAndRegistersThePictures) {
  Write("CaseFiles/Anders.kxc", CaseNamingSubMachines());
  DataFiles& loader = Boot();
  LogCapture log;
  auto c = Request(loader, "Anders.kxc");
  ASSERT_TRUE(StepUntil([&] { return *c != nullptr; }));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Cannot find DefaultSubStateMachine Unbekannt"));
  const auto& machines = (*c)->StateMachineData();
  ASSERT_EQ(machines.size(), 2u);
  EXPECT_EQ(platform::TextOf(machines[1]->Name()), "KritischeWerte");
  EXPECT_NE(machines[1], loader.DefaultSubStateMachines["KritischeWerte"]) << "a copy, not the shared machine";
  // The name as requested; the archive's own name is replaced.
  EXPECT_EQ(platform::TextOf((*c)->CaseData()->Name()), "Anders.kxc");
  const auto image = DataLoader::GetImageData("IMG_Fall");
  ASSERT_TRUE(image);
  ASSERT_TRUE(image->Texture());
  EXPECT_EQ(image->Texture()->Width(), 2);
}

TEST_F(CasePrototypeTest, TwoRequestsForANewCaseStartTwoLoadsAndTheLaterCaseStays) {
  ShipCase("A");
  DataFiles& loader = Boot();
  auto first = Request(loader, "A");
  auto second = Request(loader, "A");
  // The two decodings run on workers, so either load may store last; each
  // request delivers whatever the entry holds when it next looks. Seen at
  // the end of each frame: the distinct cases the entry held, in order.
  std::vector<CasePrototype> held;
  ASSERT_TRUE(StepUntil([&] {
    const auto entry = loader.CachedCase("A");
    if (entry && *entry && (held.empty() || held.back() != *entry)) held.push_back(*entry);
    return *first && *second && loader.RunningCoroutineCount() == 0;
  }));
  EXPECT_EQ(DataFiles::LoadedCasesCounter(), 2) << "each request decoded the case";
  EXPECT_EQ(loader.LoadedCaseNames(), (std::vector<std::string>{"A"}));
  ASSERT_FALSE(held.empty());
  EXPECT_LE(held.size(), 2u) << "each load stores its case once";
  EXPECT_EQ(*loader.CachedCase("A"), held.back()) << "the later stored case stays";
  EXPECT_EQ(platform::TextOf((*first)->CaseData()->Name()), "A");
  EXPECT_EQ(platform::TextOf((*second)->CaseData()->Name()), "A");
  EXPECT_EQ(DataLoader::ImageCount(), 2u) << "each decoding registers the case's picture again";
}

TEST_F(CasePrototypeTest, ARequestRunByAnotherObjectEndsWithTheLoader) {
  ShipCase("A");
  DataFiles& loader = Boot();
  class Spawner : public platform::engine::ScriptBehaviour {};
  auto* spawner = platform::engine::GameObject::Create("Spawner")->AddComponent<Spawner>();
  auto out = std::make_shared<CasePrototype>();
  spawner->StartCoroutine(loader.GetCase("A", out));
  platform::engine::Object::Destroy(loader.GetGameObject());
  ASSERT_TRUE(StepUntil([&] { return spawner->RunningCoroutineCount() == 0; }));
  EXPECT_FALSE(*out);
}

TEST_F(CasePrototypeTest, ThreeCasesDecodeAtTheSameTimeAndNoneIsCachedBeforeAllAre) {
  for (const char* name : {"A", "B", "C"}) ShipCase(name);
  DataFiles& loader = Boot();

  // Each decoder waits until all three have started; C then waits to be let go.
  std::mutex m;
  std::condition_variable cv;
  int started = 0;
  bool together = true;
  bool releaseC = false;
  DataFiles::SetDecodeHook([&](const std::string& name) {
    std::unique_lock lock(m);
    ++started;
    cv.notify_all();
    if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return started == 3; })) together = false;
    if (name == "C") cv.wait_for(lock, std::chrono::seconds(20), [&] { return releaseC; });
  });
  loader.StartCoroutine(loader.LoadCasesFromFile({"A", "B", "C"}));
  // The reads take a frame each; no decoder is waited for here.
  for (int i = 0; i < 20 && DataFiles::LoadedCasesCounter() < 2; ++i) {
    platform::engine::Engine::Step(1.0 / 30.0);
    for (int spin = 0; spin < 2000 && DataFiles::LoadedCasesCounter() < 2; ++spin) std::this_thread::yield();
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (DataFiles::LoadedCasesCounter() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_EQ(DataFiles::LoadedCasesCounter(), 2);
  platform::engine::Engine::Step(1.0 / 30.0);
  EXPECT_TRUE(loader.ActiveCases().empty()) << "two decoded, one still decoding";
  {
    std::lock_guard lock(m);
    releaseC = true;
  }
  cv.notify_all();
  ASSERT_TRUE(StepUntil([&] { return loader.ActiveCases().size() == 3; }));
  EXPECT_TRUE(together) << "the three decodings did not run at the same time";
  EXPECT_EQ(loader.ActiveCases(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(loader.numCasesToLoad, 3);
}

TEST_F(CasePrototypeTest, ACaseThatCannotBeLoadedEndsItsRequestsAndStopsNoOtherLoad) {
  ShipCase("Gut");
  Write("CaseFiles/Kaputt.kxc", "kein Zip");
  Write("Downloadable/index.json",
        "{\"assets\":[{\"key\":\"Netz\",\"file\":\"Netz.kxc\",\"type\":\"CaseObject\"},"
        "{\"key\":\"NetzKaputt\",\"file\":\"NetzKaputt.kxc\",\"type\":\"CaseObject\"}]}");
  Write("Downloadable/Netz.kxc", loadertest::ReadBytes(loadertest::SourceAssets() / "CaseFiles" / "Pneumonie.kxc"));
  Write("Downloadable/NetzKaputt.kxc", "PK kaputt");
  // A case whose machine has broken XML: the error names the archive, the
  // entry and the position.
  const platform::ByteArray bent = fixtures::Zip(
      {{"case.dat", fixtures::CaseXml()},
       {"Haupt.kcf", fixtures::Zip({{"data.kcd", fixtures::Bytes("<StateMachineData>\n<Name>Haupt</Nam>")}})}});
  Write("CaseFiles/Verbogen.kxc", std::string(bent.begin(), bent.end()));
  struct Row {
    std::string name;
    bool loads;
    std::vector<std::string> errors;  // error lines that must be logged
  };
  const Row rows[] = {
      {"Fehlt", false, {"Error loading Case with ID: Fehlt No content asset under the key [Fehlt]",
                        "Fehlt could not be loaded from Parvane OR Sollerby", "The case Fehlt could not be loaded"}},
      {"Kaputt", false, {"Der Fall \"Kaputt\" konnte nicht geladen werden", "The case Kaputt could not be loaded"}},
      {"NetzKaputt", false, {"Der Fall \"NetzKaputt\" konnte nicht geladen werden",
                             "Error Loading data for Case NetzKaputt Exception: content asset [NetzKaputt]: "}},
      {"Verbogen", false, {"Error Loading data for Case Verbogen Exception: CaseFiles/Verbogen.kxc!Haupt.kcf!data.kcd:2:14: "
                           "The end tag </Nam> does not match the start tag <Name>."}},
      {"Netz.kxc", true, {}},
      {"Gut", true, {}},
  };
  DataFiles& loader = Boot();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LogCapture log;
    // Each failing name is asked for together with a good one in the same load.
    auto request = Request(loader, row.name);
    auto other = Request(loader, "Gut");
    bool ended = StepUntil([&] { return *other && loader.RunningCoroutineCount() == 0; });
    ASSERT_TRUE(ended) << "the load did not end";
    EXPECT_EQ(*request != nullptr, row.loads);
    EXPECT_EQ(loader.CachedCase(row.name).has_value(), row.loads) << "a failed case leaves no entry";
    for (const std::string& e : row.errors) {
      std::string logged;
      for (const std::string& line : log.Texts(LogLevel::Error)) logged += line + "\n";
      EXPECT_TRUE(log.ContainsPart(LogLevel::Error, e)) << e << "\nlogged:\n" << logged;
    }
    if (row.name == "Kaputt") {
      EXPECT_EQ(DataFiles::Error(), "Der Fall \"Kaputt\" konnte nicht geladen werden");
      EXPECT_TRUE(log.ContainsPart(LogLevel::Error,
                                   "Error Loading data for Case Kaputt Exception: CaseFiles/Kaputt.kxc: Not a zip archive"));
    }
  }
}

TEST_F(CasePrototypeTest, AnArchiveBeyondTheReadBudgetNamesTheEntryWithinTheSameBudget) {
  // 64 MiB of zeros under a picture's name, against a budget of 1 MiB: the
  // error names the entry, which only a second read within that budget
  // learns (under the default budget the second read would go through and
  // blame no entry).
  const platform::ByteArray bomb = platform::testing::ZipBomb({{"case.dat", fixtures::CaseXml({"bomb"})}}, "Images/bomb", 64);
  Write("CaseFiles/Bombe.kxc", std::string(bomb.begin(), bomb.end()));
  DataFiles& loader = Boot();
  loader.Config.CaseArchiveReadBudget = std::uint64_t{1} << 20;
  LogCapture log;
  auto request = Request(loader, "Bombe");
  ASSERT_TRUE(StepUntil([&] { return loader.RunningCoroutineCount() == 0; }));
  EXPECT_EQ(*request, nullptr);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "Error Loading data for Case Bombe Exception: "
                                                "CaseFiles/Bombe.kxc!Images/bomb: Reading the case archive inflates "
                                                "more than 1 MiB (at the entry Images/bomb)."))
      << (log.Texts(LogLevel::Error).empty() ? "" : log.Texts(LogLevel::Error).front());
}

}  // namespace
