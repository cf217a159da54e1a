#include "game/core/LaunchPing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game/core/tests/GameCoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Platform.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Engine;
using platform::engine::EventSystem;
using platform::engine::GameObject;
using platform::engine::Platform;
using platform::sdk::CrashReporting;
using platform::sdk::SocialSdk;

namespace {

class LaunchPingTest : public ::testing::Test {
protected:
  // Runs after the test body and before the folder member is destroyed, so the engine is reset
  // while the data folder still exists.
  void TearDown() override { Engine::Reset(); }
  gametest::DataFolder folder;
};

// The lines expected after Init, in this order; both ping tests append them to their own Init
// line.
const std::vector<std::string> kSetupCalls = {R"({"call":"ActivateApp"})",
                                              R"({"call":"SetAutoLogAppEventsEnabled","value":false})",
                                              R"({"call":"SetAdvertiserIDCollectionEnabled","value":false})"};

TEST_F(LaunchPingTest, ThePingWaitsForAnEventSystemThenInitialisesAndReports) {
  GameObject::Create("AppLaunch")->AddComponent<Parlo_LogAppLaunches>();
  for (int frame = 0; frame < 40; ++frame) Engine::Step(0.25);  // ten seconds
  EXPECT_FALSE(std::filesystem::exists(folder.Path("social.jsonl")));
  EXPECT_FALSE(SocialSdk::IsInitialized());

  // Within the next second of waiting the SDK is asked to initialise; it
  // answers a frame later.
  GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  LogCapture log;
  int frames = 0;
  // The cap of 20 frames, five seconds, turns an SDK that never initialises into a failed
  // expectation instead of an endless loop.
  while (!SocialSdk::IsInitialized() && frames < 20) {
    Engine::Step(0.25);
    ++frames;
  }
  EXPECT_TRUE(SocialSdk::IsInitialized());
  // Request and answer fall in different frames, so two is the least. One second of waiting is
  // four frames of 0.25 s, and one more for the answer makes five.
  EXPECT_GE(frames, 2);
  EXPECT_LE(frames, 5);
  std::vector<std::string> expected = {R"({"call":"Init"})"};
  expected.insert(expected.end(), kSetupCalls.begin(), kSetupCalls.end());
  EXPECT_EQ(folder.Lines("social.jsonl"), expected);
  EXPECT_FALSE(SocialSdk::AutoLogAppEventsEnabled());
  EXPECT_FALSE(SocialSdk::AdvertiserIDCollectionEnabled());
  EXPECT_EQ(log.Texts(LogLevel::Information).size(), 1u);
}

TEST_F(LaunchPingTest, AnInitialisedSdkIsReportedToAtOnce) {
  SocialSdk::Init(nullptr);
  Engine::Step(0.0);
  ASSERT_TRUE(SocialSdk::IsInitialized());
  GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  GameObject::Create("AppLaunch")->AddComponent<Parlo_LogAppLaunches>();
  Engine::Step(0.0);  // Start: the event system is there
  // The single Init line stems from the test's own call; a second one from the component would
  // break the comparison.
  std::vector<std::string> expected = {R"({"call":"Init"})"};
  expected.insert(expected.end(), kSetupCalls.begin(), kSetupCalls.end());
  EXPECT_EQ(folder.Lines("social.jsonl"), expected);
}

TEST_F(LaunchPingTest, CrashMetadataNamesTheBuildAndATestReportIsOnlyLogged) {
  const struct {
    bool debug;
    bool editor;
    bool testReport;
    const char* file;
  } rows[] = {
      {false, false, false, R"({"DebugBuild":"False","Editor":"False"})"},
      {true, false, true, R"({"DebugBuild":"True","Editor":"False"})"},
      {false, true, false, R"({"DebugBuild":"False","Editor":"True"})"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    // The second row logs an exception and the third expects none, so the reporting state starts
    // afresh for each row.
    CrashReporting::Reset();
    Platform::SetDebugBuildOverride(row.debug);
    Platform::SetEditorOverride(row.editor);
    auto* setup = GameObject::Create("Crash")->AddComponent<NimbrelSetup>();
    // Set after AddComponent but before the step, which is when the component does its work.
    setup->generateTestReport = row.testReport;
    LogCapture log;
    Engine::Step(0.0);
    EXPECT_EQ(folder.Lines("crash_metadata.json"), std::vector<std::string>{row.file});
    EXPECT_EQ(CrashReporting::UserMetadata().size(), 2u);
    if (row.testReport) {
      EXPECT_EQ(log.Texts(LogLevel::Information), std::vector<std::string>{"Log Before TextException"});
      EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{"Error Log before Test Exception",
                                                                       "Exception: Testing Nimbrel reports"}));
      EXPECT_EQ(CrashReporting::LoggedExceptions(), std::vector<std::string>{"Testing Nimbrel reports"});
    } else {
      EXPECT_TRUE(log.Entries().empty());
      EXPECT_TRUE(CrashReporting::LoggedExceptions().empty());
    }
    platform::engine::Object::Destroy(setup->GetGameObject());
    Engine::Step(0.0);
  }
}

}  // namespace
