// The shipped content folder loads as the game loads it: every start-up
// file without one error, then the shipped case on demand.
#include <gtest/gtest.h>

#include "casedata/records/CaseData.h"
#include "casedata/records/ScenarioData.h"
#include "casedata/records/ScenarioPack.h"
#include "casedata/records/StateMachineData.h"
#include "content/loader/DataFiles.h"
#include "content/loader/DataLoader.h"
#include "content/loader/tests/LoaderTestSupport.h"
#include "platform/core/Paths.h"
#include "platform/core/ZipArchive.h"
#include "platform/engine/Engine.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

// Starts the loader on the real asset folder instead of a temporary one, so these tests must not
// write to the content folder. The fixture sets that folder before the loader is made and, at the
// end, resets the engine before it clears the folder again. One test runs the start-up load, then
// asks for a case and a scenario, with a single log capture spanning all of it. The other leaves
// the loader out and compares a packed archive with the source file beside it.
class ShippedContentTest : public ::testing::Test {
protected:
  ShippedContentTest() { platform::Paths::SetContentFolder(loadertest::SourceAssets().string()); }
  ~ShippedContentTest() override {
    platform::engine::Engine::Reset();
    platform::Paths::SetContentFolder(std::nullopt);
  }
};

TEST_F(ShippedContentTest, StartsUpWithoutAnErrorAndDeliversTheShippedCase) {
  // Opened before the loader exists, so the check for errors and warnings at the end covers the
  // start-up load as well as both later requests.
  LogCapture log;
  DataFiles& loader = DataFiles::Instance();
  ASSERT_TRUE(loadertest::StepUntil([&] { return loader.Initialized(); }));
  EXPECT_FALSE(loader.MaleNames->empty());
  EXPECT_FALSE(loader.FemaleNames->empty());
  EXPECT_FALSE(DataLoader::GetMedicalData()->AvailableDiagnosis.empty());
  EXPECT_TRUE(DataLoader::GetGameData());
  EXPECT_EQ(loader.CategorizedCases.count("INN"), 1u);
  // Asserted before the lookup below, which would dereference an empty pointer if the key were
  // absent.
  ASSERT_EQ(loader.DefaultSubStateMachines.count("KritischeWerte"), 1u);
  EXPECT_EQ(loader.DefaultSubStateMachines["KritischeWerte"]->AllStates().size(), 5u);
  ASSERT_EQ(loader.ScenarioPackContainers.size(), 1u);
  EXPECT_EQ(loader.ScenarioPackContainers[0]->Packs().at(0)->ScenarioIDs(), (std::vector<Str>{Str("SC_Pneumonie")}));

  // The outer pointer is the slot shared with the coroutine and is set from the beginning; the
  // inner one stays null until the case has been read, which is what the wait below looks for.
  auto prototype = std::make_shared<CasePrototype>();
  loader.StartCoroutine(loader.GetCase("Pneumonie", prototype));
  ASSERT_TRUE(loadertest::StepUntil([&] { return *prototype != nullptr; }));
  EXPECT_EQ(platform::TextOf((*prototype)->CaseData()->Name()), "Pneumonie");
  EXPECT_EQ((*prototype)->StateMachineData().size(), 2u);

  auto scenarios = std::make_shared<std::vector<Ptr<ScenarioData>>>();
  loader.StartCoroutine(loader.LoadScenarios({"SC_Pneumonie"}, scenarios));
  // Waits for the coroutine to end rather than for a first entry, so the size is checked on the
  // complete list.
  ASSERT_TRUE(loadertest::StepUntil([&] { return loader.RunningCoroutineCount() == 0; }));
  ASSERT_EQ(scenarios->size(), 1u);
  EXPECT_EQ(platform::TextOf(scenarios->front()->FileName()), "SC_Pneumonie");

  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
  EXPECT_TRUE(log.Texts(LogLevel::Warning).empty()) << log.Texts(LogLevel::Warning).front();
}

// The game reads the .kcf archive, while the .kcd file is its readable source. The comparison is
// byte for byte, so even a changed line ending in the source calls for packing again.
TEST_F(ShippedContentTest, TheSubMachineArchiveHoldsItsSource) {
  const auto archive = platform::ZipArchive::OpenFile((loadertest::SourceAssets() / "Substates/KritischeWerte.kcf").string());
  const auto* entry = archive.Find("data.kcd", false);
  ASSERT_NE(entry, nullptr);
  const platform::ByteArray packed = archive.Read(*entry);
  EXPECT_EQ(std::string(packed.begin(), packed.end()),
            loadertest::ReadBytes(loadertest::SourceAssets() / "Substates/KritischeWerte.kcd"))
      << "Substates/KritischeWerte.kcf drifted from KritischeWerte.kcd; pack it again";
}

}  // namespace
