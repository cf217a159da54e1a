// The action manager's countdown: the one-second tick with its script
// tasks and parallel scripts, finishing and filing, the debug key, and a
// manager saved and loaded in the middle of a countdown.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "baselib/AutoSaver.h"
#include "baselib/EventManager.h"
#include "baselib/SaveGameData.h"
#include "care/tests/ActionManagerTestSupport.h"
#include "casedata/base/ObjectCopier.h"
#include "casedata/base/PropertyChangedNotificationInterceptor.h"
#include "casedata/records/Drug.h"
#include "game/core/GameEvents.h"
#include "game/core/GlobalVariables.h"
#include "platform/core/Log.h"
#include "scripting/qsl/Task.h"

using amtest::Order;
using amtest::Script;
using platform::LogCapture;
using platform::LogLevel;

namespace {

namespace ev = Brindlewood::KOVANT::Events::KovantEvents;

class ActionCountdownTest : public amtest::ActionManagerFixture {
protected:
  void SetUp() override {
    ActionManagerFixture::SetUp();
    patient = StartedPatient(&state);
    manager = ManagerOf(patient);
    amtest::Listen<ev::PatientActionStateChanged>([this](ev::PatientActionStateChanged& e) {
      events.push_back("state " + std::to_string(static_cast<int>(e.Action->State())) + " " +
                       e.Action->RuntimeID().value_or(""));
    });
  }

  // A started doctor action of duration.
  Ptr<ActionData> Start(const std::string& id, int duration) {
    const Ptr<ActionData> a = manager->CreateAction(Order(id, Practitioners::Doctor, duration));
    manager->PerformActionOnPatient(a, player);
    return a;
  }

  PatientController* patient = nullptr;
  Ptr<StateData> state;
  ActionManager* manager = nullptr;
  std::vector<std::string> events;
};

TEST_F(ActionCountdownTest, TheTimerStartsOnceTheRunLevelIsRunningAndCountsEachGameSecond) {
  const Ptr<ActionData> a = Start("EX_A", 3);
  GameSeconds(5);
  EXPECT_EQ(manager->TimerID(), 0);
  EXPECT_EQ(a->TimeLeft(), 3) << "no countdown before the run level is Running";
  Run();
  EXPECT_NE(manager->TimerID(), 0);
  GameSeconds(2);
  EXPECT_EQ(a->TimeLeft(), 1);
  EXPECT_EQ(a->State(), ActionStates::InProgress);
  GameSeconds(1);
  EXPECT_EQ(a->State(), ActionStates::Completed);
  EXPECT_TRUE(Stay(patient).OngoingActions.empty());
  EXPECT_EQ(amtest::Ids(Stay(patient).FinishedActions), (std::vector<std::string>{"0"}));
}

// Edge case: duration 0 runs for one game second; mended: a negative one
// too (it never reached 0).
TEST_F(ActionCountdownTest, ADurationBelowOneBecomesOneAndFinishesAtTheFirstTick) {
  Run();
  for (int duration : {0, -4}) {
    SCOPED_TRACE(duration);
    LogCapture log;
    const Ptr<ActionData> a = Start("EX_Z", duration);
    if (duration == 0) {
      EXPECT_TRUE(log.Contains(LogLevel::Warning,
                               "Duration for action with ID:  EX_Z is 0. This is not allowed. Increasing to 1"));
    } else {
      EXPECT_TRUE(log.ContainsPart(LogLevel::Warning, "Duration for action with ID:  EX_Z is -4."));
    }
    EXPECT_EQ(a->Duration(), 1);
    EXPECT_EQ(a->TimeLeft(), 1);
    GameSeconds(1);
    EXPECT_EQ(a->State(), ActionStates::Completed);
  }
}

TEST_F(ActionCountdownTest, FinishingWritesTheRecordRunsTheEndScriptThenTellsHandlersAndRaisesTheEvents) {
  state->Examinations().Add(amtest::Result("EX_A", "Puls {HeartRate()}", 0));
  Run();
  std::vector<std::string> order;
  manager->OnActionFinished.Add([&](ActionManager* sender, ActionManager::ActionEventArgs& e) {
    EXPECT_EQ(sender, manager);
    EXPECT_EQ(e.Patient, patient);
    order.push_back("handler, records " +
                    std::to_string(patient->RuntimeData.Where<DE_ActionFinished>(nullptr, true).size()) +
                    ", heart " + std::to_string(static_cast<int>(HeartRate(patient))));
  });
  amtest::Listen<ev::PatientActionStateChanged>([&](ev::PatientActionStateChanged&) { order.push_back("bus"); });
  const Ptr<ActionData> a = Start("EX_A", 1);
  a->SetQSL_End(Script("Modify('HeartRate', 1)"));
  order.clear();
  GameSeconds(1);
  EXPECT_EQ(order, (std::vector<std::string>{"handler, records 1, heart 81", "bus"}));
  EXPECT_EQ(a->Result()->Text(), Str("Puls 80")) << "expanded before the end script ran";
}

// Mended: a failing end script is logged and the events follow.
TEST_F(ActionCountdownTest, AFailingEndOrUpdateScriptIsLoggedAndTheCountdownGoesOn) {
  Run();
  const Ptr<ActionData> a = Start("EX_A", 2);
  a->SetQSL_Update(Script("NoSuchFunction()"));
  a->SetQSL_End(Script("NoSuchFunction()"));
  LogCapture log;
  GameSeconds(2);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "ActionManager-> action.QSL_Update QSL error: "));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, " Code: "));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "ActionManager-> action.QSL_End QSL error: "));
  EXPECT_EQ(a->State(), ActionStates::Completed);
  EXPECT_EQ(events.back(), "state 1 0");
}

// Edge case: once the patient is no longer active the tick ends for good.
TEST_F(ActionCountdownTest, AfterThePatientStopsBeingActiveRunningActionsStopCountingDown) {
  Run();
  const Ptr<ActionData> a = Start("EX_A", 10);
  GameSeconds(2);
  EXPECT_EQ(a->TimeLeft(), 8);
  patient->SetPatientActive(false);
  GameSeconds(3);
  EXPECT_EQ(a->TimeLeft(), 8);
  patient->SetPatientActive(true);
  GameSeconds(3);
  EXPECT_EQ(a->TimeLeft(), 8) << "the timer ended";
  EXPECT_EQ(manager->Tick(0), TimeManager::CONTINUE);
  patient->SetPatientActive(false);
  EXPECT_EQ(manager->Tick(0), TimeManager::QUIT);
}

TEST_F(ActionCountdownTest, WithoutAReadyPatientTheTickWaits) {
  PatientController* empty =
      Make(PatientController::kTemplate, {})->GetComponent<PatientController>();
  auto* m = ManagerOf(empty);
  ASSERT_NE(m, nullptr);
  m->SetPatient(empty);
  EXPECT_EQ(m->Tick(0), TimeManager::CONTINUE);
  m->SetPatient(nullptr);
  EXPECT_EQ(m->Tick(0), TimeManager::CONTINUE);
}

TEST_F(ActionCountdownTest, AFailingScriptTaskIsLoggedAndDroppedWhileTheOthersGoOn) {
  Run();
  auto& tasks = Stay(patient).Tasks;
  auto good = std::make_shared<Task>(nullptr, 0, 3, Str(""), Str("Modify('HeartRate', 1)"), Str(""));
  auto bad = std::make_shared<Task>(nullptr, 0, 3, Str(""), Str("NoSuchFunction()"), Str(""));
  tasks = {bad, good};
  LogCapture log;
  GameSeconds(1);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "QSL Taks Error: "));
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0], good);
  EXPECT_EQ(good->Interpreter, patient->Interpreter());
  GameSeconds(2);
  EXPECT_EQ(HeartRate(patient), 83.0);
  GameSeconds(1);
  EXPECT_TRUE(tasks.empty()) << "a finished task leaves at the next tick";
}

// Edge case: a parallel script answering true runs every second, one
// answering false once; mended: a failing one leaves the list and the
// countdown goes on.
TEST_F(ActionCountdownTest, ParallelScriptsStayWhileTheyAnswerTrue) {
  Run();
  const Ptr<ActionData> a = Start("EX_A", 10);
  const Ptr<QSLCode> staying = Script("Modify('HeartRate', 1) > 0");
  const Ptr<QSLCode> once = Script("Modify('HeartRate', 10) < 0");
  const Ptr<QSLCode> failing = Script("NoSuchFunction()");
  Stay(patient).QSL_Parallel = {staying, failing, once};
  LogCapture log;
  GameSeconds(1);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "ActionManager-> QSL_Parallel QSL error: "));
  EXPECT_EQ(Stay(patient).QSL_Parallel, (std::vector<Ptr<QSLCode>>{staying}));
  EXPECT_EQ(a->TimeLeft(), 9);
  GameSeconds(3);
  EXPECT_EQ(HeartRate(patient), 80.0 + 4 + 10);
  EXPECT_EQ(a->TimeLeft(), 6);
}

// A parallel script added by a parallel script waits for the next tick.
TEST_F(ActionCountdownTest, AParallelScriptAddedDuringTheTickFirstRunsAtTheNextOne) {
  Run();
  Stay(patient).QSL_Parallel = {Script("Parallel('Modify(\\'HeartRate\\', 100) > 0')")};
  GameSeconds(1);
  EXPECT_EQ(HeartRate(patient), 80.0);
  ASSERT_EQ(Stay(patient).QSL_Parallel.size(), 1u) << "the adding script answered no true and left";
  GameSeconds(2);
  EXPECT_EQ(HeartRate(patient), 280.0);
}

// Mended: the walk skips an action a handler aborted (it was also filed);
// an action started during the walk is first counted at the next tick.
TEST_F(ActionCountdownTest, TheWalkSkipsAnActionAbortedByAHandlerAndCountsANewOneFromTheNextTick) {
  Run();
  const Ptr<ActionData> first = Start("EX_A", 1);
  const Ptr<ActionData> second = Start("EX_B", 1);
  Ptr<ActionData> started;
  manager->OnActionFinished.Add([&](ActionManager*, ActionManager::ActionEventArgs& e) {
    if (e.Action != first) return;
    manager->AbortAction(second);
    started = Start("EX_C", 4);
  });
  GameSeconds(1);
  EXPECT_EQ(first->State(), ActionStates::Completed);
  EXPECT_EQ(second->State(), ActionStates::Aborted);
  EXPECT_EQ(amtest::Ids(Stay(patient).FinishedActions), (std::vector<std::string>{"0"}));
  EXPECT_EQ(amtest::Ids(Stay(patient).AbortedActions), (std::vector<std::string>{"1"}));
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(started->TimeLeft(), 4);
  GameSeconds(1);
  EXPECT_EQ(started->TimeLeft(), 3);
}

// The walk counts the list down in place until the first action that
// finishes (or runs a script) and copies the rest just then: wherever that
// action stands, its handler sees the earlier ones counted and the later
// ones not yet, a later one it aborts is skipped, and one it starts is first
// counted at the next tick.
TEST_F(ActionCountdownTest, AHandlerAnywhereInTheWalkSeesItAsOverACopyTakenAtTheTick) {
  Run();
  for (std::size_t due = 0; due < 3; ++due) {
    SCOPED_TRACE(due);
    std::vector<Ptr<ActionData>> actions;
    for (std::size_t i = 0; i < 3; ++i) actions.push_back(Start("EX_" + std::to_string(i), i == due ? 1 : 10));
    std::vector<int> seen;
    Ptr<ActionData> started;
    const int token = manager->OnActionFinished.Add([&](ActionManager*, ActionManager::ActionEventArgs& e) {
      if (e.Action != actions[due]) return;
      for (const Ptr<ActionData>& a : actions) seen.push_back(a->TimeLeft());
      if (due + 1 < actions.size()) manager->AbortAction(actions[due + 1]);
      started = Start("EX_NEW", 4);
    });
    GameSeconds(1);
    manager->OnActionFinished.Remove(token);
    std::vector<int> expected;
    for (std::size_t i = 0; i < 3; ++i) expected.push_back(i < due ? 9 : i == due ? 0 : 10);
    EXPECT_EQ(seen, expected) << "counted before the finishing action, not yet after it";
    EXPECT_EQ(actions[due]->State(), ActionStates::Completed);
    for (std::size_t i = 0; i < 3; ++i) {
      if (i == due) continue;
      const bool aborted = i == due + 1;
      EXPECT_EQ(actions[i]->State(), aborted ? ActionStates::Aborted : ActionStates::InProgress) << i;
      EXPECT_EQ(actions[i]->TimeLeft(), aborted ? 10 : 9) << i << ": an aborted action is not counted on";
    }
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->TimeLeft(), 4) << "started during the walk";
    GameSeconds(1);
    EXPECT_EQ(started->TimeLeft(), 3);
    const std::vector<Ptr<ActionData>> left = Stay(patient).OngoingActions;
    for (const Ptr<ActionData>& a : left) manager->AbortAction(a);
  }
}

// With change notifications switched on, a subscriber of an action may run
// while it is counted down; the walk is then over a copy from its start.
TEST_F(ActionCountdownTest, ASubscriberRunByTheCountdownDoesNotDisturbTheWalk) {
  Run();
  const Ptr<ActionData> first = Start("EX_A", 10);
  const Ptr<ActionData> second = Start("EX_B", 10);
  Ptr<ActionData> started;
  first->SubscribePropertyChanged([&](INotifyPropertyChanged&, std::string_view property) {
    if (property != "TimeLeft" || started) return;
    manager->AbortAction(second);
    started = Start("EX_C", 4);
  });
  PropertyChangedNotificationInterceptor::SetEnabled(true);
  GameSeconds(1);
  PropertyChangedNotificationInterceptor::SetEnabled(false);
  EXPECT_EQ(first->TimeLeft(), 9);
  EXPECT_EQ(second->State(), ActionStates::Aborted);
  EXPECT_EQ(second->TimeLeft(), 10) << "aborted before its turn: skipped";
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(started->TimeLeft(), 4) << "started during the walk";
  GameSeconds(1);
  EXPECT_EQ(started->TimeLeft(), 3);
}

// A handler that gives the patient a new stay record while the walk runs:
// the walk goes on over its copy and removes from the record it started
// with, which it keeps alive.
TEST_F(ActionCountdownTest, AStayRecordReplacedByAHandlerDuringTheWalkIsKeptUntilItEnds) {
  Run();
  const Ptr<ActionData> first = Start("EX_A", 1);
  const Ptr<ActionData> second = Start("EX_B", 1);
  std::weak_ptr<ERHistory> old = patient->GetERHistroy();
  manager->OnActionFinished.Add([&](ActionManager*, ActionManager::ActionEventArgs& e) {
    if (e.Action == first) patient->Patient_Data()->SetHistory(std::make_shared<ERHistory>());
  });
  GameSeconds(1);
  EXPECT_TRUE(old.expired()) << "let go once the walk has ended";
  EXPECT_EQ(first->State(), ActionStates::Completed);
  EXPECT_EQ(second->State(), ActionStates::Completed);
  EXPECT_EQ(amtest::Ids(Stay(patient).FinishedActions), (std::vector<std::string>{"1"}));
}

TEST_F(ActionCountdownTest, AnIndefiniteActionEndsOnlyByAbort) {
  Run();
  const Ptr<ActionData> a = Start("TR_INF", 2);
  a->SetRunsIndefinitely(true);
  GameSeconds(4);
  EXPECT_EQ(a->State(), ActionStates::InProgress);
  manager->AbortAction(a);
  EXPECT_EQ(amtest::Ids(Stay(patient).AbortedActions), (std::vector<std::string>{"0"}));
}

// Edge case: "Exa_1" gathers one block per "KU_" examination with the
// summed points; read through none (mended): a "KU_" one without result
// is an error and left out.
TEST_F(ActionCountdownTest, TheWholeExaminationGathersEveryBodyExamination) {
  for (const char* id : {"KU_1", "KU_2", "KU_3", "EX_4"}) {
    auto exam = std::make_shared<ExaminationData>();
    exam->SetID(std::string(id));
    (std::string(id) == "KU_3" ? catalogue->Konsils : catalogue->Examinations).push_back(exam);
    catalogue->ID_Dictionary.Add(id, std::string("Name ") + id);
  }
  catalogue->ActionResults.Add(amtest::Result("KU_2", "Lunge frei", 7));
  catalogue->ActionResults.Add(amtest::Result("EX_4", "nicht dabei", 100));
  catalogue->ActionResults.Add(amtest::Result("Exa_1", "", 0));
  state->Examinations().Add(amtest::Result("KU_1", "Puls {HeartRate()}", 5));
  Run();
  const Ptr<ActionData> a = Start("Exa_1", 1);
  LogCapture log;
  GameSeconds(1);
  EXPECT_EQ(a->Result()->Text(), Str("<b>Name KU_1</b>\nPuls 80\n<b>Name KU_2</b>\nLunge frei\n"));
  EXPECT_EQ(Points(a), 12);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "[KU_3] has no result"));
}

// Edge case: Amount 3 gives three drug copies and runs the drug's script
// three times; the action is then filed under the drug's id. Read through
// none (mended): a treatment without drug is an error.
TEST_F(ActionCountdownTest, AMedicinalTreatmentGivesEachDoseAndTakesItsDrugsId) {
  Run();
  auto treatment = std::make_shared<MedicinalTreatment>();
  treatment->SetID(std::string("TR_MED"));
  treatment->SetPractitioner(Practitioners::Doctor);
  treatment->SetDuration(1);
  treatment->SetAmount(3);
  treatment->Drug = std::make_shared<Drug>();
  treatment->Drug->SetID(std::string("DR_ASS"));
  treatment->Drug->SetQSLCode(std::string("Modify('HeartRate', 1)"));
  const Ptr<ActionData> a = manager->CreateAction(treatment);
  manager->PerformActionOnPatient(a, player);
  const std::size_t drugsBefore = Stay(patient).Drugs.size();
  GameSeconds(1);
  EXPECT_EQ(Stay(patient).Drugs.size(), drugsBefore + 3);
  EXPECT_EQ(HeartRate(patient), 83.0);
  EXPECT_EQ(a->ID(), Str("DR_ASS"));

  auto bare = std::make_shared<MedicinalTreatment>();
  bare->SetID(std::string("TR_NONE"));
  bare->SetPractitioner(Practitioners::Doctor);
  const Ptr<ActionData> b = manager->CreateAction(bare);
  std::dynamic_pointer_cast<MedicinalTreatment>(b)->Drug = nullptr;
  LogCapture log;
  manager->AddActionToCaseFile(b);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "the treatment [TR_NONE] has no drug"));
  EXPECT_EQ(b->State(), ActionStates::Completed);
}

TEST_F(ActionCountdownTest, F8UnderDebugLetsEveryRunningActionFinishAtTheNextTick) {
  Run();
  const Ptr<ActionData> a = Start("EX_A", 50);
  const Ptr<ActionData> b = Start("EX_B", 80);
  platform::engine::Input::PressKeyForFrame(platform::engine::KeyCode::F8);
  Frames(1);
  EXPECT_EQ(a->TimeLeft(), 50) << "only under Debug";
  GlobalVariables::Instance()->Debug = true;
  Frames(1);
  EXPECT_EQ(a->TimeLeft(), 50) << "the key went down in an earlier frame";
  platform::engine::Input::PressKeyForFrame(platform::engine::KeyCode::F8);
  Frames(1);
  EXPECT_EQ(a->TimeLeft(), 1);
  EXPECT_EQ(b->TimeLeft(), 1);
  GameSeconds(1);
  EXPECT_EQ(a->State(), ActionStates::Completed);
  EXPECT_EQ(b->State(), ActionStates::Completed);
}

// A manager saved in the middle of a countdown and loaded into a new
// patient (with the saved stay record) goes on where it stood.
TEST_F(ActionCountdownTest, AManagerSavedMidCountdownAndLoadedGoesOn) {
  Run();
  const Ptr<ActionData> a = Start("EX_A", 5);
  manager->BlockedActions.Add("TR_BLOCK", "Key_Blocked");
  manager->KnownActions.push_back(manager->CreateAction(Order("EX_K", Practitioners::Doctor)));
  GameSeconds(2);
  ASSERT_EQ(a->TimeLeft(), 3);
  const Ptr<XmlData> marked = AutoSaver::Save(*manager);
  ASSERT_NE(marked, nullptr);
  const Ptr<SaveGameData> record = manager->Save();
  ASSERT_NE(record, nullptr);
  const Ptr<ERHistory> savedStay = ObjectCopier::XmlClone<ERHistory>(patient->GetERHistroy());
  platform::engine::Object::Destroy(patient->GetGameObject());
  Frames(1);

  PatientController* loaded = StartedPatient(nullptr, "P1");
  loaded->Patient_Data()->SetHistory(savedStay);
  ActionManager* again = ManagerOf(loaded);
  AutoSaver::Load(*again, marked);
  again->Load(std::make_shared<LoadGameData>(record.get()));
  EXPECT_EQ(again->IDCounter, 2);
  EXPECT_TRUE(again->BlockedActions.ContainsKey("TR_BLOCK"));
  ASSERT_EQ(again->KnownActions.size(), 1u);
  EXPECT_EQ(again->KnownActions[0]->RuntimeID(), Str("1"));
  ASSERT_NE(again->ActionStateChanged, nullptr);

  const Ptr<ActionData> resumed = again->GetActionByRuntimeID("0", true);
  ASSERT_NE(resumed, nullptr);
  EXPECT_EQ(resumed->TimeLeft(), 3);
  Frames(1);
  GameSeconds(2);
  EXPECT_EQ(resumed->TimeLeft(), 1);
  GameSeconds(1);
  EXPECT_EQ(resumed->State(), ActionStates::Completed);
  EXPECT_EQ(again->CreateAction(Order("EX_N", Practitioners::Doctor))->RuntimeID(), Str("2"));
}

}  // namespace
