/*
 * Runs the Tracking calls and the TrackingManager component against a real data folder and
 * compares the lines they leave in analytics.jsonl and sdk2.jsonl as exact text. The first tests
 * call Tracking directly, while the last two raise events through EventManager and watch how a
 * live TrackingManager responds. Debug override, engine objects and analytics switches are state
 * outside the fixture, so the tests set or reset them around their checks. A log file that does
 * not exist counts as proof that nothing was sent.
 */
#include "game/core/Tracking.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "baselib/EventManager.h"
#include "baselib/SaveGameData.h"
#include "baselib/TimeManager.h"
#include "baselib/XmlData.h"
#include "game/core/GameEvents.h"
#include "game/core/TrackingManager.h"
#include "game/core/tests/GameCoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Platform.h"
#include "platform/sdk/MetrivonSdk.h"

namespace ev = Brindlewood::KOVANT::Events;
using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Engine;
using platform::engine::GameObject;
using platform::engine::Platform;
using platform::sdk::Analytics;

namespace {

// GoogleTest builds a new fixture for each test, so each one gets its own folder member. It is
// constructed before SetUp and destroyed after TearDown, which means the engine is reset while the
// folder object still exists.
class TrackingTest : public ::testing::Test {
protected:
  // Fixes the build kind before each test, so the results do not depend on how the test binary was
  // built. It also undoes the override of true that the debug build test leaves behind after its
  // last pass.
  void SetUp() override { Platform::SetDebugBuildOverride(false); }
  void TearDown() override { Engine::Reset(); }
  gametest::DataFolder folder;
};

TEST_F(TrackingTest, EveryOperationSendsOneLineWithItsKeysInOrder) {
  const struct {
    std::function<void()> call;
    const char* line;
  } rows[] = {
      {[] { Tracking::ReportTutorialStart(); }, R"({"event":"tutorial_start","kind":"standard","data":{}})"},
      {[] { Tracking::ReportTutorialComplete(); }, R"({"event":"tutorial_complete","kind":"standard","data":{}})"},
      {[] { Tracking::ReportTutorialStep(3); }, R"({"event":"tutorial_step","kind":"standard","step":3,"data":{}})"},
      {[] { Tracking::ReportScreenVisit("PatientMenuCategory_Labs", ""); },
       R"({"event":"screen_visit","kind":"standard","screen":"PatientMenuCategory_Labs","data":{"from_screen":""}})"},
      {[] { Tracking::ReportLevelStart("SC_Pneumonie"); },
       R"({"event":"level_start","kind":"standard","level":"SC_Pneumonie","data":{}})"},
      {[] { Tracking::ReportLevelComplete("SC_Pneumonie", 2.5f, 145, 8800, 1260); },
       R"({"event":"level_complete","kind":"standard","level":"SC_Pneumonie","data":{"stars":2.5,"score":145,"budget":8800,"timeLeft":1260}})"},
      {[] { Tracking::ReportLevelFail("SC_Synkope", 0.0f, -20, 300, 95); },
       R"({"event":"level_fail","kind":"standard","level":"SC_Synkope","data":{"stars":0.0,"score":-20,"budget":300,"timeLeft":95}})"},
      {[] { Tracking::ReportLevelQuit("SC_Synkope", 40, 5000, 610); },
       R"({"event":"level_fail","kind":"standard","level":"SC_Synkope","data":{"score":40,"budget":5000,"timeLeft":610}})"},
      {[] { Tracking::ReportActionMade("Lab_BB", "Pneumonie", 10, ActionTypes::Lab); },
       R"({"event":"ActionMade","kind":"custom","data":{"actionID":"Lab_BB","caseID":"Pneumonie","score":10,"type":"Lab","timeStamp":0}})"},
      {[] { Tracking::ReportActionMade("PatientAdmitted", "Synkope", 5, std::string("Admission")); },
       R"({"event":"ActionMade","kind":"custom","data":{"actionID":"PatientAdmitted","caseID":"Synkope","score":5,"type":"Admission","timeStamp":0}})"},
      {[] { Tracking::ReportGetHelp("Pneumonie", "S_Aufnahme"); },
       R"({"event":"GetHelp","kind":"custom","data":{"caseID":"Pneumonie","stateID":"S_Aufnahme"}})"},
      {[] { Tracking::ReportScore(-5, "Falsche Diagnose", true, 733); },
       R"({"event":"ScoreAdded","kind":"custom","data":{"score":-5,"text":"Falsche Diagnose","nonUserInteractionScore":true,"timeStamp":733}})"},
      {[] { Tracking::ReportQuestStateChanged("Q_Triage", QuestState::Completed_Success); },
       R"({"event":"QuestStateChanged","kind":"custom","data":{"questID":"Q_Triage","questState":"Completed_Success"}})"},
      {[] { Tracking::AdOffer(true); }, R"({"event":"ad_offer","kind":"standard","rewarded":true,"data":{}})"},
      {[] { Tracking::AdStart(false); }, R"({"event":"ad_start","kind":"standard","rewarded":false,"data":{}})"},
      {[] { Tracking::AdComplete(true); }, R"({"event":"ad_complete","kind":"standard","rewarded":true,"data":{}})"},
      {[] { Tracking::AdFailedToLoad("NoFill", "keine Anzeige"); },
       R"({"event":"AdFailedToLoad","kind":"custom","data":{"error":"NoFill","message":"keine Anzeige"}})"},
      {[] { Tracking::AdFailedToShow("Timeout", "zu langsam"); },
       R"({"event":"AdFailedToShow","kind":"custom","data":{"error":"Timeout","message":"zu langsam"}})"},
  };
  // Grows with the file: after the third row it holds three lines. Comparing the complete file
  // each time makes a call that writes nothing, writes twice or alters earlier lines fail at its
  // own row, which SCOPED_TRACE names.
  std::vector<std::string> expected;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    row.call();
    expected.push_back(row.line);
    EXPECT_EQ(folder.Lines("analytics.jsonl"), expected);
  }
}

TEST_F(TrackingTest, ActionsCarryTheGameClockAndTheirTypeName) {
  // The clock must be placed before the call, as the time is not an argument of ReportActionMade;
  // the 4711 in the expected line can only come from the game clock.
  gametest::PlaceGameClockAt(4711);
  Tracking::ReportActionMade("Dia_Pneu", "Pneumonie", 25, ActionTypes::Diagnosis);
  EXPECT_EQ(folder.Lines("analytics.jsonl"),
            std::vector<std::string>{R"({"event":"ActionMade","kind":"custom","data":{"actionID":"Dia_Pneu","caseID":"Pneumonie","score":25,"type":"Diagnosis","timeStamp":4711}})"});
  // Pairs each listed enum value with the exact spelling expected in the type field, so renaming
  // one here means that the logged text changes too.
  const std::pair<ActionTypes, const char*> names[] = {
      {ActionTypes::None, "None"},         {ActionTypes::Treatment, "Treatment"}, {ActionTypes::Examination, "Examination"},
      {ActionTypes::Lab, "Lab"},           {ActionTypes::Transfer, "Transfer"},   {ActionTypes::Anamnesis, "Anamnesis"},
      {ActionTypes::Diagnosis, "Diagnosis"}, {ActionTypes::CaseComplete, "CaseComplete"}};
  for (const auto& [type, name] : names) EXPECT_EQ(Tracking::ActionTypeName(type), name);
}

// Runs the same calls as a normal build and then as a debug build, so every expectation is written
// in terms of debug. With false, the file exists, the message is absent and the four switches are
// on; with true, each of these is reversed.
TEST_F(TrackingTest, ADebugBuildSwitchesAnalyticsOffAtStartAndSendsNothing) {
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    // Puts the analytics state back before each pass, so the second pass does not start from what
    // the first one set. The override has to follow before InitStepOne, which is the call whose
    // reaction to the build kind is tested.
    Analytics::Reset();
    Platform::SetDebugBuildOverride(debug);
    // Created anew in each pass and before InitStepOne, so it sees the message of this pass only.
    LogCapture log;
    Tracking::InitStepOne();
    Tracking::ReportLevelStart("SC_Pneumonie");
    Tracking::ReportScore(10, "Anamnese", false, 12);
    EXPECT_EQ(std::filesystem::exists(folder.Path("analytics.jsonl")), !debug);
    EXPECT_EQ(log.Contains(LogLevel::Information, "Disabling Analytics for Tessal Editor"), debug);
    for (bool on : {Analytics::Enabled(), Analytics::InitializeOnStartup(), Analytics::DeviceStatsEnabled(),
                    Analytics::PerformanceReportingEnabled()})
      EXPECT_EQ(on, !debug);
    // Without this, the file from the normal pass would still exist in the debug pass and its
    // existence check would fail. In the debug pass there is nothing to remove, which
    // std::filesystem::remove reports as false without an error.
    std::filesystem::remove(folder.Path("analytics.jsonl"));
  }
}

TEST_F(TrackingTest, OnlyEnableTrackingActivatesTheSecondSdk) {
  // The SDK's object is authored inactive.
  GameObject* sdkObject = GameObject::Create("MetrivonObject");
  // Switched off before the SDK component is added, so the object is already inactive when the
  // component arrives and the later activation can only come from the manager.
  sdkObject->SetActive(false);
  sdkObject->AddComponent<platform::sdk::MetrivonSdk>();
  auto* manager = GameObject::Create("TrackingManager")->AddComponent<TrackingManager>();
  manager->MetrivonObject = sdkObject;

  ev::MenuEvents::OnMenuOpened menu;
  ev::CategoryEvents::OnCategoryOpened category;
  ev::KovantEvents::PatientSpawned spawned;
  ev::KovantEvents::GenericTrackingEvent tracking;
  tracking.EventName = std::string("QuestionAsked:Haben Sie Schmerzen?");
  ev::KovantEvents::PatientLeftHospital left;
  // Five ordinary events go first and must leave the SDK object inactive and both log files
  // absent. Only then is EnableTracking raised, so the activation can be put down to that event
  // alone.
  EventManager::Raise(menu);
  EventManager::Raise(category);
  EventManager::Raise(spawned);
  EventManager::Raise(tracking);
  EventManager::Raise(left);
  EXPECT_FALSE(sdkObject->ActiveSelf());
  EXPECT_FALSE(std::filesystem::exists(folder.Path("sdk2.jsonl")));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("analytics.jsonl")));

  ev::KovantEvents::EnableTracking enable;
  EventManager::Raise(enable);
  EXPECT_TRUE(sdkObject->ActiveSelf());
  // Exactly one line is expected, so a second activation, or any of the five earlier events being
  // replayed to the SDK, would fail here.
  EXPECT_EQ(folder.Lines("sdk2.jsonl"), std::vector<std::string>{R"({"event":"activated","object":"MetrivonObject"})"});
}

TEST_F(TrackingTest, TheManagerListensWhileItLives) {
  // Registers the event types before their keys are looked up and the manager subscribes.
  ev::EnsureEventTypesRegistered();
  const std::string keys[] = {EventManager::KeyOf(typeid(ev::MenuEvents::OnMenuOpened)),
                              EventManager::KeyOf(typeid(ev::CategoryEvents::OnCategoryOpened)),
                              EventManager::KeyOf(typeid(ev::KovantEvents::PatientSpawned)),
                              EventManager::KeyOf(typeid(ev::KovantEvents::GenericTrackingEvent)),
                              EventManager::KeyOf(typeid(ev::KovantEvents::PatientLeftHospital)),
                              EventManager::KeyOf(typeid(ev::KovantEvents::EnableTracking))};
  GameObject* object = GameObject::Create("TrackingManager");
  object->AddComponent<TrackingManager>();
  // A count of exactly one per key catches both a missing subscription and a double one.
  for (const std::string& key : keys) EXPECT_EQ(EventManager::Instance().ListenerCount(key), 1u) << key;
  platform::engine::Object::Destroy(object);
  // The engine is stepped between Destroy and the count, which allows for a removal that takes
  // effect during the step and not inside Destroy itself.
  Engine::Step(0.0);
  for (const std::string& key : keys) EXPECT_EQ(EventManager::Instance().ListenerCount(key), 0u) << key;
  ev::KovantEvents::EnableTracking enable;
  // Raising an event that has lost its last listener must be harmless, and must not reach the
  // destroyed manager.
  EXPECT_NO_THROW(EventManager::Raise(enable));
}

}  // namespace
