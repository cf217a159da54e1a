// The scenario run: the start sequence in its order, the per-second tick over
// the condition/action pairs, the objective polling, the stop with its
// win/loss panel, the welcome message.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "baselib/EventManager.h"
#include "baselib/RunLevelEvents.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/records/LevelObjective.h"
#include "casedata/records/ScenarioActions.h"
#include "casedata/records/ScenarioConditions.h"
#include "casedata/records/ScenarioData.h"
#include "game/core/BWKLogger.h"
#include "game/core/BudgetService.h"
#include "game/core/FrontEndService.h"
#include "game/core/GameEvents.h"
#include "game/core/GlobalVariables.h"
#include "game/core/ScenarioManager.h"
#include "game/core/ScoreManager.h"
#include "game/core/ScriptHospital.h"
#include "game/core/ScriptHost.h"
#include "game/core/SpawnCase.h"
#include "game/core/tests/GameCoreTestSupport.h"
#include "game/evaluation/EvaluationRecords.h"
#include "platform/core/Log.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Object.h"
#include "platform/engine/Signals.h"
#include "platform/engine/TemplateCatalogue.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/QSLFunction.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Engine;
using platform::engine::GameObject;
using platform::engine::Signals;
namespace ev = Brindlewood::KOVANT::Events;

namespace {

// Scenario state and the two hospital slots are static and would carry over into the next test.
// Restart() runs the same hooks within a test.
[[maybe_unused]] const bool kScenarioResetRegistered = (platform::testing::AddResetHook([] {
                                                          ScenarioManager::ResetStatics();
                                                          ScriptSpawnerSlot::Reset();
                                                          ScriptIncidentsSlot::Reset();
                                                        }),
                                                        true);

// Frames of a tenth of a second: ten of them carry the game clock by one
// second at speed 1.
constexpr double kFrame = 0.1;

// Every fake writes what it is asked into one shared recording, so the order
// of the start sequence can be read back.
using Recording = std::vector<std::string>;

class FakeSpawner : public Hospital::IScriptSpawner {
public:
  explicit FakeSpawner(Recording& r) : steps(r) {}
  void SpawnPatient(std::shared_ptr<SpawnCase> request) override {
    // The line is built before the request is moved into the list below. A request with a bed
    // chooser and no delay gives "spawn Pneumonie in bed delay 0".
    steps.push_back("spawn " + request->Name + (request->Bed ? " in bed" : "") +
                    " delay " + std::to_string(request->Delay));
    requests.push_back(std::move(request));
  }
  void StartAutoSpawn(const platform::Ptr<ScenarioData>& scenario) override {
    steps.push_back(std::string("autospawn ") + platform::TextOf(scenario->ID()));
  }
  Recording& steps;
  // Kept so that a test can call a request's bed chooser after the start has finished.
  std::vector<std::shared_ptr<SpawnCase>> requests;
};

class FakeIncidents : public Hospital::IScriptIncidents {
public:
  explicit FakeIncidents(Recording& r) : steps(r) {}
  void StartIncidents() override { steps.push_back("incidents"); }
  Recording& steps;
};

class FakeBudget : public IBudgetManager {
public:
  explicit FakeBudget(Recording& r) : steps(r) {}
  std::int32_t budget() const override { return money; }
  void IncreaseBudget(std::int32_t amount) override {
    // Adds to the balance as well as recording the step, so tests can check the order and the sum:
    // 200 plus 1000 plus 500 gives 1700.
    money += amount;
    steps.push_back("budget " + std::to_string(amount));
  }
  Recording& steps;
  std::int32_t money = 200;
};

class FakeMusic : public IMusicManager {
public:
  explicit FakeMusic(Recording& r) : steps(r) {}
  void StartMenuMusic(float) override { steps.push_back("menu music"); }
  // std::to_string writes a float with six decimals, hence "game music 2.000000" in the expected
  // steps.
  void StartGameMusic(float seconds) override { steps.push_back("game music " + std::to_string(seconds)); }
  Recording& steps;
};

class FakeScorePanel : public IScorePanel {
public:
  bool IsAnimating() const override { return animating; }
  // Switched by the tests; while it is true, the win/loss panel is held back after a stop.
  bool animating = false;
};

class FakeUI : public IUIController {
public:
  bool IsWindowOpen() const override { return false; }
  // Keeps the panel ids only, which is enough to check which panel was shown and how often.
  void ShowPanel(Ptr<PanelData> data) override { panels.push_back(data->PanelID); }
  void OpenWindow(const std::string&) override {}
  std::vector<std::string> panels;
};

class FakeClickHints : public IClickHintSystem {
public:
  void UpdateButtonClickability(bool enableAll, bool includeInactive) override {
    // Both arguments end up in one text: enabling all, inactive buttons included, reads "all
    // inactive".
    calls.push_back(std::string(enableAll ? "all" : "restricted") + (includeInactive ? " inactive" : ""));
  }
  std::vector<std::string> calls;
};

// Wraps two pieces of script text as a condition and its action. Sub pairs have the same form and
// become due only in a tick after the one that processed their parent.
Ptr<ScenarioConditionEventPair> Pair(const std::string& condition, const std::string& action,
                                     std::vector<Ptr<ScenarioConditionEventPair>> subs = {}) {
  auto pair = std::make_shared<ScenarioConditionEventPair>();
  auto c = std::make_shared<SC_QSL>();
  c->SetCondition(condition);
  auto a = std::make_shared<SA_QSL>();
  a->SetActionCode(action);
  pair->SetCondition(c);
  pair->SetAction(a);
  pair->SetSubConditionEventPairs(std::move(subs));
  return pair;
}

Ptr<QSLCode> Script(const std::string& text) {
  auto code = std::make_shared<QSLCode>();
  code->SetCode(text);
  return code;
}

Ptr<LevelObjective> Points(int points) {
  auto o = std::make_shared<LevelObjective_Points>();
  o->SetPoints(points);
  return o;
}
Ptr<LevelObjective> TimeLimit(int seconds) {
  auto o = std::make_shared<LevelObjective_Time>();
  o->SetTime(seconds);
  return o;
}
Ptr<LevelObjective> Budget(int money) {
  auto o = std::make_shared<LevelObjective_Budget>();
  o->SetBudget(money);
  return o;
}
// The one objective helper that is told whether it wins or loses. Points and time limits keep the
// type of their record, and the tests count on points to win and on time to lose.
Ptr<LevelObjective> QslObjective(const std::string& code, LevelObjective::ConditionTypeEnum type) {
  auto o = std::make_shared<LevelObjective_QSL>();
  o->SetCode(code);
  o->SetConditionType(type);
  return o;
}

// Sets up a scenario manager with its clock and a fake for each service it calls. Fakes, listeners
// and script functions write into the members below, which the tests read after stepping the
// engine. Each SetUp needs a TearDown, because the services are handed pointers to members of this
// fixture.
class ScenarioManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ev::EnsureEventTypesRegistered();
    ScriptHost::Install();
    UniqueIDManager::Instance();
    // The listeners below read this clock when they are called, so it has to exist before the
    // first event or signal arrives.
    clock = GameObject::Create("Clock")->AddComponent<TimeManager>();
    BudgetService::Register(&budget);
    MusicService::Register(&music);
    ScorePanelService::Register(&scorePanel);
    UIControllerService::Register(&ui);
    ClickHintService::Register(&hints);
    ScriptSpawnerSlot::Register(&spawner);
    ScriptIncidentsSlot::Register(&incidents);
    Listen<ev::MenuEvents::EnableHUD>("EnableHUD");
    Listen<ev::KovantEngineEvents::LoadScenario>("LoadScenario");
    Listen<GameRunning>("Running");
    EventManager::AddListener<ev::MenuEvents::ShowMessage>(BWKDelegate(
        [this](BWKEventArgs& e) {
          const auto& data = static_cast<ev::MenuEvents::ShowMessage&>(e).Data;
          messages.push_back(platform::TextOf(data->Text));
          messageTypes.push_back(data->MessageType);
        },
        "messages"));
    Signals::Get<ScenarioManager::SignalInfo_ScenarioStarted>().AddListener([this](Ptr<ScenarioData> s) {
      steps.push_back("started " + platform::TextOf(s->ID()) + " at " + std::to_string(clock->TimeStamp()));
    });
    Signals::Get<ScenarioManager::SignalInfo_ScenarioStopped>().AddListener([this](Ptr<ScenarioData> s) {
      stopped.push_back(s);
      stopSeconds.push_back(clock->TimeStamp());
      // The result is read while the signal is being sent, so a test can tell that it was settled
      // before the listeners heard of the stop.
      stopWon.push_back(manager->Won());
    });
    // Created after the services and listeners are in place; the script functions below need its
    // interpreter and so come last.
    manager = GameObject::Create("ScenarioManager")->AddComponent<ScenarioManager>();
    AddHost("Mark", 1, [this](std::span<const qsl::Value> args) -> qsl::Value {
      steps.push_back("script " + std::string(args[0].AsText()));
      // Answers false, so Mark can serve as a WIN objective that is asked and never reached.
      return qsl::Value(false);
    });
    // Reads the member at each call, so a test can change the answer while the scenario runs.
    AddHost("Flag", 0, [this](std::span<const qsl::Value>) -> qsl::Value { return qsl::Value(flag); });
    AddHost("FailOnce", 0, [this](std::span<const qsl::Value>) -> qsl::Value {
      // Throws as often as failures says: with 1 the first call throws and the next does not. At 0
      // or below it answers an empty value, which is neither true nor false. The counter also
      // falls on calls that do not throw, so tests set it anew instead of adding to it.
      if (failures-- > 0) throw std::runtime_error("update failed");
      return {};
    });
  }
  // Takes the fixture's members out of the services before they are destroyed. Restart() calls
  // this too, so it must leave everything ready for another SetUp.
  void TearDown() override {
    BudgetService::Unregister(&budget);
    MusicService::Unregister(&music);
    ScorePanelService::Unregister(&scorePanel);
    UIControllerService::Unregister(&ui);
    ClickHintService::Unregister(&hints);
    ScriptSpawnerSlot::Unregister(&spawner);
    ScriptIncidentsSlot::Unregister(&incidents);
    Engine::Reset();
  }

  // A fresh start inside one test, as between two tests.
  void Restart() {
    // The recordings are cleared after the teardown, so anything written during it is lost as
    // well. What the fakes hold themselves, such as the budget's money and the shown panels, is
    // not cleared; tests that restart should not compare those.
    TearDown();
    platform::testing::RunResetHooks();
    steps.clear();
    messages.clear();
    messageTypes.clear();
    stopped.clear();
    stopSeconds.clear();
    stopWon.clear();
    flag = false;
    failures = 0;
    SetUp();
  }

  template <class Event>
  void Listen(const std::string& name) {
    // The name is copied into the callback because the listener outlives this call. The second is
    // read on arrival, which shows whether an event came before or after the clock was reset.
    EventManager::AddListener<Event>(BWKDelegate(
        [this, name](BWKEventArgs&) { steps.push_back(name + " at " + std::to_string(clock->TimeStamp())); }, name));
  }
  void AddHost(const char* name, int parameters, QSLFunction::HostCallback callback) {
    manager->interpreter->AddFunction(QSLFunction(name, parameters, std::move(callback)));
  }

  // A scenario with that id, the objectives and the pairs.
  static Ptr<ScenarioData> MakeScenario(const std::string& id, std::vector<Ptr<LevelObjective>> objectives,
                                        std::vector<Ptr<ScenarioConditionEventPair>> pairs = {}) {
    auto scenario = std::make_shared<ScenarioData>();
    scenario->SetID(id);
    scenario->SetName(std::string("Szenario ") + id);
    scenario->SetLevelObjectives(std::move(objectives));
    // The member is filled directly; ticks later remove finished pairs from this same list, so
    // tests look at its size.
    scenario->ScenarioActions = std::move(pairs);
    return scenario;
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) Engine::Step(kFrame);
  }
  // Frames until the game clock has passed the second.
  void RunUntilSecond(int second) {
    // Does nothing if the clock is already there. The guard ends the wait after 10000 frames, 1000
    // s of frame time, without an error, so a stopped clock shows up in the expectations that
    // follow.
    for (int guard = 0; clock->TimeStamp() < second && guard < 10000; ++guard) Engine::Step(kFrame);
  }

  // Must stay above the fakes: members are initialised in the order of declaration, and four of
  // the fakes bind a reference to this list.
  Recording steps;
  FakeSpawner spawner{steps};
  FakeIncidents incidents{steps};
  FakeBudget budget{steps};
  FakeMusic music{steps};
  FakeScorePanel scorePanel;
  FakeUI ui;
  FakeClickHints hints;
  // Clock and manager are components on engine objects, created anew by each SetUp; a test must
  // not keep either pointer across Restart().
  TimeManager* clock = nullptr;
  ScenarioManager* manager = nullptr;
  bool flag = false;
  int failures = 0;
  std::vector<std::string> messages;
  std::vector<MessageTypes> messageTypes;
  std::vector<Ptr<ScenarioData>> stopped;
  std::vector<int> stopSeconds;
  std::vector<bool> stopWon;
};

// ---- Initialization and the running flag ------------------------------------------------

TEST_F(ScenarioManagerTest, TheFlagRunsFromTheEndOfTheStartUntilTheStop) {
  EXPECT_EQ(ScenarioManager::Current(), manager);
  EXPECT_EQ(manager->interpreter, GlobalVariables::Instance()->Interpreter());
  EXPECT_FALSE(ScenarioManager::IsScenarioRunning()) << "initialization marks it not running";
  const Ptr<ScenarioData> loaded = MakeScenario("SC_A", {});
  manager->SetScenario(loaded);
  EXPECT_FALSE(ScenarioManager::IsScenarioRunning()) << "holding a scenario is not running it";
  // Starting with null is the path of a loaded game, where the record was set beforehand.
  manager->StartScenario(nullptr);
  EXPECT_TRUE(ScenarioManager::IsScenarioRunning()) << "a loaded game only marks it running";
  EXPECT_EQ(manager->Scenario(), loaded) << "the record the load restored stays";
  EXPECT_TRUE(steps.empty()) << "without a scenario no start step runs";
  manager->StopScenario();
  EXPECT_FALSE(ScenarioManager::IsScenarioRunning());
  // Raised by hand, since the stop has just cleared it; otherwise the new manager's clearing of
  // the flag could not be seen.
  ScenarioManager::SetIsScenarioRunning(true);
  auto* next = GameObject::Create("ScenarioManager")->AddComponent<ScenarioManager>();
  EXPECT_FALSE(ScenarioManager::IsScenarioRunning()) << "a new manager starts idle";
  // The old manager goes while the new one is current, and its end must not empty the slot.
  platform::engine::Object::Destroy(manager->GetGameObject());
  Engine::Step(kFrame);
  EXPECT_EQ(ScenarioManager::Current(), next);
}

// ---- The start sequence -------------------------------------------------------------

TEST_F(ScenarioManagerTest, TheStartRunsItsStepsInOrder) {
  // The template's builder writes a step, which gives the creation of the doctor a place in the
  // recorded order.
  platform::engine::TemplateCatalogue::Register("Prefabs/Doctor",
                                                [this](GameObject&) { steps.push_back("doctor"); });
  manager->doctorTemplate = "Prefabs/Doctor";
  auto* cameraObject = GameObject::Create("Main Camera");
  // The start changes the culling mask of this camera: the expectation below has the bit of each
  // layer set except that of UI.
  cameraObject->SetTag("MainCamera");
  auto* camera = cameraObject->AddComponent<platform::engine::Camera>();
  auto scenario = MakeScenario(
      "SC_Order",
      {Budget(1000), QslObjective("Mark('objective')", LevelObjective::ConditionTypeEnum::WIN), Budget(500)});
  scenario->SetQSL_Start(Script("Mark('start')"));
  scenario->SetIncidents(true);
  scenario->SpawnInBed().Add(std::make_shared<SpawnData>(std::string("Pneumonie")));
  scenario->SpawnInBed().Add(std::make_shared<SpawnData>(std::string("Synkope")));
  clock->ForceResetClock();
  // The clock is moved off zero before the start, so that the recorded seconds show where in the
  // sequence it is reset.
  RunUntilSecond(3);
  LogCapture log;

  manager->StartScenario(scenario);

  // EnableHUD still sees second 3 and LoadScenario second 0, so the reset lies between them.
  // Patients in bed are requested before the budget is raised, and the objective is asked twice
  // before StartScenario returns, after the game is announced as running.
  const Recording expected = {
      "doctor",
      "script start",
      "autospawn SC_Order",
      "incidents",
      "spawn Pneumonie in bed delay 0",
      "spawn Synkope in bed delay 0",
      "budget 1000",
      "budget 500",
      "EnableHUD at 3",
      "LoadScenario at 0",
      "started SC_Order at 0",
      "Running at 0",
      "script objective",
      "script objective",
      "game music 2.000000",
  };
  EXPECT_EQ(steps, expected);
  EXPECT_TRUE(ScenarioManager::IsScenarioRunning());
  EXPECT_TRUE(manager->IsPolling());
  EXPECT_FALSE(manager->Won()) << "the WIN objective is not reached";
  EXPECT_EQ(budget.money, 1700) << "two budget objectives of 1000 and 500 add 1500";
  EXPECT_EQ(UniqueIDManager::Instance()->State(), GameStates::Running);
  EXPECT_EQ(camera->CullingMask(), ~(1 << platform::engine::LayerMask::NameToLayer("UI")));
  EXPECT_NE(GameObject::Find("Doctor(Clone)"), nullptr) << "a plain copy of the template";
  ASSERT_NE(BWKLogger::Session(), nullptr);
  EXPECT_EQ(BWKLogger::Session()->Scenario(), std::string("Szenario SC_Order"));
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{});
  // The bed chooser asks the running context for a free bed: none here.
  EXPECT_EQ(spawner.requests.at(0)->Bed({}), nullptr);

  // The tick timer runs every game second from the reset clock on.
  steps.clear();
  // Set after the start and still run, so the tick looks at the scenario's update script anew.
  // From second 0 to second 2 there are two ticks.
  scenario->SetQSL_Update(Script("Mark('update')"));
  RunUntilSecond(2);
  int updates = 0;
  for (const std::string& s : steps) updates += s == "script update";
  EXPECT_EQ(updates, 2);
}

TEST_F(ScenarioManagerTest, AFailingStartScriptLeavesTheScenarioNotRunningAndSkipsTheLaterSteps) {
  auto scenario = MakeScenario("SC_Broken", {TimeLimit(10)});
  // Mark shows that the script began; the unknown function after it throws, and the error leaves
  // StartScenario.
  scenario->SetQSL_Start(Script("Mark('start'); NoSuchFunction()"));
  EXPECT_ANY_THROW(manager->StartScenario(scenario));
  EXPECT_FALSE(ScenarioManager::IsScenarioRunning());
  EXPECT_EQ(steps, Recording{"script start"});
  EXPECT_FALSE(manager->IsPolling());
  // The balance is still at its opening value and the running flag is down, so a failed start
  // leaves no half-running scenario behind.
  EXPECT_EQ(budget.money, 200);
}

TEST_F(ScenarioManagerTest, AScenarioWithoutObjectivesLogsThatItNeverEnds) {
  LogCapture log;
  // The error is a message, not a refusal: the scenario starts, but no polling begins that could
  // end it.
  manager->StartScenario(MakeScenario("SC_Endless", {}));
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "The scenario with the ID: SC_Endless has no LevelObjectives and thus will never end"));
  EXPECT_FALSE(manager->IsPolling());
  EXPECT_TRUE(ScenarioManager::IsScenarioRunning());
  RunUntilSecond(5);
  EXPECT_TRUE(ScenarioManager::IsScenarioRunning());
}

TEST_F(ScenarioManagerTest, WithoutHospitalServicesTheStartLogsEachAndGoesOn) {
  // Takes out the two fakes that SetUp registered. The teardown still unregisters them, which must
  // work on an empty slot.
  ScriptSpawnerSlot::Reset();
  ScriptIncidentsSlot::Reset();
  // One objective is needed, or the error about a scenario that never ends would join the exact
  // list below. The limit of 100 s is far beyond the test.
  auto scenario = MakeScenario("SC_Alone", {TimeLimit(100)});
  scenario->SetIncidents(true);
  scenario->SpawnInBed().Add(std::make_shared<SpawnData>(std::string("Pneumonie")));
  LogCapture log;
  manager->StartScenario(scenario);
  // The errors come in the order of the start sequence: doctor, automatic spawning, incidents,
  // patients in bed.
  EXPECT_EQ(log.Texts(LogLevel::Error),
            (std::vector<std::string>{
                "[ScenarioManager] No doctor template is set: the player's doctor is not created",
                "No [PatientSpawnManager] is registered: automatic spawning does not start",
                "No [IncidentManager] is registered: incidents do not start",
                "No [PatientSpawnManager] is registered: the patients in bed are not spawned",
            }));
  EXPECT_TRUE(ScenarioManager::IsScenarioRunning());
}

// ---- The objectives --------------------------------------------------------------------

TEST_F(ScenarioManagerTest, PointsWinTimeLosesAndBothBeforeOnePollLose) {
  // A WIN objective on 50 points and a LOSS objective on 5 game seconds.
  struct Row {
    const char* name;
    bool timeFirst;
    int pointsAtSecond;  // -1: never
    bool won;
    int stopSecond;
  };
  // In the last two rows the 50 points arrive in the frame that brings the clock to second 5. Both
  // objectives are then met at the next poll and the loss wins, whichever objective is listed
  // first.
  const Row rows[] = {
      {"the points come first", false, 2, true, 2},
      {"the time runs out", false, -1, false, 5},
      {"both before one poll, points objective first", false, 5, false, 5},
      {"both before one poll, time objective first", true, 5, false, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    // Created after Restart(), which resets the engine, and before the start, so the points
    // objective has a score to read.
    auto* ledger = GameObject::Create("ScoreManager")->AddComponent<ScoreManager>();
    std::vector<Ptr<LevelObjective>> objectives = {Points(50), TimeLimit(5)};
    if (row.timeFirst) std::swap(objectives[0], objectives[1]);
    manager->StartScenario(MakeScenario("SC_Race", objectives));
    ASSERT_TRUE(manager->IsPolling());
    bool added = false;
    // At most 200 frames, 20 seconds, so a scenario that never stops fails the check on stopped
    // below instead of hanging.
    for (int frame = 0; frame < 200 && stopped.empty(); ++frame) {
      // From one second before the target the frames are stepped here. For second 5 this begins at
      // 4, and the points are credited in the frame where the clock goes from 4 to 5. A value of
      // -1 never enters.
      if (!added && row.pointsAtSecond >= 0 && clock->TimeStamp() >= row.pointsAtSecond - 1) {
        // Wait for the frame that carries the clock onto the second, then
        // credit the points before the next poll.
        const int before = clock->TimeStamp();
        Engine::Step(kFrame);
        if (clock->TimeStamp() >= row.pointsAtSecond && before < row.pointsAtSecond) {
          ledger->AddScore("Gut gemacht", 50, false);
          added = true;
        }
        // The frame has been stepped already; a second step in this pass could let a poll run
        // before the loop looks at stopped again.
        continue;
      }
      Engine::Step(kFrame);
    }
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopWon.at(0), row.won);
    EXPECT_EQ(manager->Won(), row.won);
    EXPECT_EQ(stopSeconds.at(0), row.stopSecond);
    EXPECT_FALSE(ScenarioManager::IsScenarioRunning());
    EXPECT_FALSE(manager->IsPolling());
  }
}

TEST_F(ScenarioManagerTest, OnlyLossObjectivesKeepRunningPastTheTimeLimit) {
  // Nothing has to be reached to win, so the polling is over when StartScenario returns. The limit
  // of 3 s is not looked at again, and second 6 passes without a stop.
  manager->StartScenario(MakeScenario("SC_NoWin", {TimeLimit(3)}));
  EXPECT_FALSE(manager->IsPolling()) << "nothing required to win: the first pass finds Won and ends";
  EXPECT_TRUE(manager->Won());
  RunUntilSecond(6);
  EXPECT_TRUE(ScenarioManager::IsScenarioRunning());
  EXPECT_TRUE(stopped.empty());
}

TEST_F(ScenarioManagerTest, AStopByCommandMakesThePollingsLaterStopDoNothing) {
  // Flag() answers false at first, which keeps the polling alive until the test changes it.
  manager->StartScenario(MakeScenario("SC_Cmd", {QslObjective("Flag()", LevelObjective::ConditionTypeEnum::WIN)}));
  ASSERT_TRUE(manager->IsPolling());
  Frames(3);
  // The command acts within the dispatch: the flag is down and the signal sent before another
  // frame runs.
  Signals::Get<ScenarioManager::SignalCmd_StopScenario>().Dispatch();
  EXPECT_FALSE(ScenarioManager::IsScenarioRunning());
  ASSERT_EQ(stopped.size(), 1u);
  // The polling outlives the stop by command. Now it finds the scenario won and asks for a stop
  // itself, which must add neither a second signal nor a second panel.
  flag = true;
  Frames(5);
  EXPECT_FALSE(manager->IsPolling()) << "the polling found Won and ended";
  EXPECT_TRUE(manager->Won());
  EXPECT_EQ(stopped.size(), 1u) << "its stop found the scenario not running";
  EXPECT_EQ(ui.panels, std::vector<std::string>{"WinLossPanel"});
}

TEST_F(ScenarioManagerTest, AFailingObjectiveEndsThePollingWithALoggedError) {
  LogCapture log;
  // The failures counter is 0 here, so FailOnce() does not throw; the objective gets an empty
  // value instead of true or false. The error ends the polling but not the scenario, which stays
  // marked as running.
  manager->StartScenario(
      MakeScenario("SC_BadObjective", {QslObjective("FailOnce()", LevelObjective::ConditionTypeEnum::WIN)}));
  EXPECT_FALSE(manager->IsPolling());
  EXPECT_TRUE(ScenarioManager::IsScenarioRunning());
  EXPECT_FALSE(log.Texts(LogLevel::Error).empty());
}

// ---- The stop ----------------------------------------------------------------------------

TEST_F(ScenarioManagerTest, TheStopWaitsForTheScorePanelThenShowsTheWinLossPanel) {
  auto scenario = MakeScenario("SC_Stop", {QslObjective("Flag()", LevelObjective::ConditionTypeEnum::WIN)});
  manager->StartScenario(scenario);
  scorePanel.animating = true;
  flag = true;
  // Three frames are enough for a poll to see the flag. The signal, the lowered running flag and
  // the released buttons come at once, while the panel waits.
  Frames(3);
  ASSERT_EQ(stopped.size(), 1u);
  EXPECT_EQ(stopped[0], scenario);
  EXPECT_TRUE(stopWon[0]);
  EXPECT_FALSE(ScenarioManager::IsScenarioRunning());
  EXPECT_EQ(hints.calls, std::vector<std::string>{"all inactive"});
  Frames(10);
  EXPECT_TRUE(ui.panels.empty()) << "the score panel still animates";
  scorePanel.animating = false;
  Frames(3);
  EXPECT_EQ(ui.panels, std::vector<std::string>{"WinLossPanel"});
  // A repeated stop finds nothing running and must not send the signal or show the panel again.
  manager->StopScenario();
  Frames(3);
  EXPECT_EQ(stopped.size(), 1u) << "a stopped scenario does not stop again";
  EXPECT_EQ(ui.panels.size(), 1u);
  // The tick keeps running after the stop.
  scenario->SetQSL_Update(Script("Mark('update')"));
  steps.clear();
  // Counted from the clock's present second, because the start and the frames above have already
  // moved it on.
  RunUntilSecond(clock->TimeStamp() + 1);
  EXPECT_NE(std::find(steps.begin(), steps.end(), "script update"), steps.end());
}

// ---- The tick ------------------------------------------------------------------------------

TEST_F(ScenarioManagerTest, AFailingConditionIsProcessedAtOnceAndItsSubPairsRunFromTheNextSecond) {
  auto scenario =
      MakeScenario("SC_Tree", {}, {Pair("NoSuchFunction()", "Mark('never')", {Pair("true", "Mark('sub')")})});
  // Holding the scenario without starting it leaves out the timer and the start steps, so each
  // direct call of Tick() below stands for one second.
  manager->SetScenario(scenario);
  LogCapture log;
  manager->Tick();
  // The failed parent stays in the list because its sub pair has still to run; once that has fired
  // in the second tick, the list is empty.
  ASSERT_EQ(scenario->ScenarioActions.size(), 1u);
  EXPECT_TRUE(scenario->ScenarioActions[0]->Condition()->Processed);
  EXPECT_TRUE(steps.empty()) << "the action never runs; the sub pair waits a second";
  ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u);
  EXPECT_EQ(log.Texts(LogLevel::Error)[0].rfind("QSL interpreter error: ", 0), 0u);
  manager->Tick();
  EXPECT_EQ(steps, Recording{"script sub"});
  EXPECT_TRUE(scenario->ScenarioActions.empty());
}

TEST_F(ScenarioManagerTest, APairWithSubPairsStaysUntilEverySubPairFiredOrFailed) {
  // One sub pair fires at once, one waits for the flag and one fails; the last counts as done as
  // well. The plain pair beside them shows that a pair without sub pairs leaves the list in the
  // tick that fires it.
  auto scenario = MakeScenario(
      "SC_Subs", {},
      {Pair("true", "Mark('parent')", {Pair("true", "Mark('first')"), Pair("Flag()", "Mark('second')"),
                                       Pair("NoSuchFunction()", "Mark('failed')")}),
       Pair("true", "Mark('plain')")});
  manager->SetScenario(scenario);
  manager->Tick();
  EXPECT_EQ(steps, (Recording{"script parent", "script plain"}));
  EXPECT_EQ(scenario->ScenarioActions.size(), 1u) << "the pair without sub pairs is finished";
  // The second tick settles the first and the failing sub pair. Neither is run again in the third,
  // and the parent now waits for Flag() alone.
  manager->Tick();
  EXPECT_EQ(steps, (Recording{"script parent", "script plain", "script first"}));
  manager->Tick();
  EXPECT_EQ(scenario->ScenarioActions.size(), 1u) << "the second sub pair has not fired";
  flag = true;
  manager->Tick();
  EXPECT_EQ(steps.back(), "script second");
  EXPECT_TRUE(scenario->ScenarioActions.empty());
}

TEST_F(ScenarioManagerTest, ANullOrNonFlagConditionLogsAndStaysUnprocessed) {
  struct Row {
    const char* condition;
    const char* prefix;
    const char* suffix;
  };
  // Unlike a condition that throws, these give a value that is no flag. The type name between
  // prefix and suffix is not compared.
  const Row rows[] = {
      {"null", "Condition returned null! QSLCode: null", ""},
      {"3", "Condtion must return a bool. Type ", " Value: 3 QSLCode: 3"},
      {"'ja'", "Condtion must return a bool. Type ", " Value: ja QSLCode: 'ja'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.condition);
    auto scenario = MakeScenario("SC_Value", {}, {Pair(row.condition, "Mark('fired')")});
    manager->SetScenario(scenario);
    // Each tick gets its own log, so one error in each shows that the condition is tested and
    // reported again, not skipped after the first time.
    for (int second = 0; second < 2; ++second) {
      LogCapture log;
      manager->Tick();
      const auto errors = log.Texts(LogLevel::Error);
      ASSERT_EQ(errors.size(), 1u) << "tested again every second";
      const std::string& line = errors[0];
      EXPECT_EQ(line.rfind(row.prefix, 0), 0u) << line;
      const std::string suffix = row.suffix;
      EXPECT_TRUE(line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
          << line;
    }
    EXPECT_FALSE(scenario->ScenarioActions.at(0)->Condition()->Processed);
    EXPECT_TRUE(steps.empty());
  }
}

TEST_F(ScenarioManagerTest, AnUpdateScriptErrorSkipsThatSecondsPairs) {
  auto scenario = MakeScenario("SC_Update", {TimeLimit(100)}, {Pair("true", "Mark('fired')")});
  scenario->SetQSL_Update(Script("FailOnce()"));
  // Makes the tick at second 1 throw in its update script, before it comes to the pairs.
  failures = 1;
  manager->StartScenario(scenario);
  // Drops what the start recorded, so the list shows the work of the ticks alone.
  steps.clear();
  LogCapture log;
  RunUntilSecond(1);
  EXPECT_TRUE(steps.empty()) << "the pairs wait for the next second";
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "update failed"));
  // The timer logged the same kind of error at second 1, but a direct call lets it through. The
  // counter has fallen to 0 by then, so it is set to 1 again.
  EXPECT_THROW(
      {
        failures = 1;
        manager->Tick();
      },
      std::exception)
      << "the update script's error reaches the caller of the tick";
  EXPECT_TRUE(steps.empty());
  // The counter is used up, so the update script passes at second 2; the pair fires at last and is
  // removed.
  RunUntilSecond(2);
  EXPECT_EQ(steps, Recording{"script fired"});
  EXPECT_TRUE(scenario->ScenarioActions.empty());
}

// ---- The welcome message ------------------------------------------------------------------

TEST_F(ScenarioManagerTest, TheWelcomeMessageComesAfterTwoSecondsExceptInTheTutorial) {
  const std::string standard =
      "Willkommen zu ihrer Schicht! Am besten gehen Sie erstmal an einen Monitor und verschaffen sich einen "
      "Überblick über die Situation in der Notaufnahme!";
  struct Row {
    const char* id;
    const char* changedTo;  // set by "SetWelcomeMessage" one second in; null: unchanged
    std::vector<std::string> shown;
  };
  // The third row shows nothing because of its id alone; in all else it is started like the first.
  const std::vector<Row> rows = {
      {"SC_Normal", nullptr, {standard}},
      {"SC_Changed", "Heute ist viel los.", {"Heute ist viel los."}},
      {"Tutorial", nullptr, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    Restart();
    manager->StartScenario(MakeScenario(row.id, {TimeLimit(100)}));
    // Ten frames make one second, half of the delay, so a text changed now still takes the place
    // of the standard one.
    Frames(10);
    EXPECT_TRUE(messages.empty()) << "not before 2 s";
    if (row.changedTo) manager->interpreter->Run(std::string("SetWelcomeMessage('") + row.changedTo + "')");
    // Twelve more frames bring the time to 2.2 s, just past the moment the message is due.
    Frames(12);
    EXPECT_EQ(messages, row.shown);
    for (MessageTypes type : messageTypes) EXPECT_EQ(type, MessageTypes::Message);
  }
}

}  // namespace
