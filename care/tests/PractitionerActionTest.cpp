// The practitioner action: its texts and priority, the start through the
// patient's action manager, the end that follows the case action, and the
// return of the action to its pool.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "care/JobMakers.h"
#include "care/NurseManagerLogic.h"
#include "care/PractitionerAction.h"
#include "care/tests/ActionManagerTestSupport.h"
#include "casedata/records/PatientData.h"
#include "platform/core/Log.h"

using amtest::Ids;
using amtest::Order;
using platform::LogCapture;
using platform::LogLevel;

namespace {

class PractitionerActionTest : public amtest::ActionManagerFixture {
protected:
  void SetUp() override {
    ActionManagerFixture::SetUp();
    patient = StartedPatient();
    manager = ManagerOf(patient);
    manager->debug = true;
    nurse = MakeComponent<amtest::StandingNurse>("Schwester Anna");
    Frames(1);
  }

  // A nurse action of id queued on the patient (Pending, outstanding).
  Ptr<ActionData> Queued(const std::string& id, int priority = 0) {
    const Ptr<ActionData> action = manager->CreateAction(Order(id, Practitioners::Nurse));
    action->SetPriority(priority);
    EXPECT_TRUE(manager->QueueAction(action, player));
    return action;
  }
  // A practitioner action of the nurse for the patient's action.
  Ptr<PractitionerAction> Step(const Ptr<ActionData>& action, NurseManagerLogic* pool = nullptr) {
    auto step = std::make_shared<PractitionerAction>(patient, action, pool);
    step->agent = nurse;
    return step;
  }
  std::size_t Listeners() const { return manager->ActionStateChanged->listener.size(); }

  PatientController* patient = nullptr;
  ActionManager* manager = nullptr;
  amtest::StandingNurse* nurse = nullptr;
};

TEST_F(PractitionerActionTest, ToStringNamesInfoPatientAndActionOrSaysNotReady) {
  const Ptr<ActionData> action = Queued("TR_A");
  auto ready = Step(action);
  ready->Info = "Verband";
  EXPECT_EQ(ready->ToString(), "Info [Verband] Patient [" + patient->GetFullName() + "] ActionData [Name TR_A]");
  EXPECT_EQ(PractitionerAction(nullptr, action, nullptr).ToString(), "Not ready yet");
  EXPECT_EQ(PractitionerAction(patient, nullptr, nullptr).ToString(), "Not ready yet");
  // A destroyed patient reads as missing.
  auto orphan = Step(action);
  platform::engine::Object::Destroy(patient->GetGameObject());
  Frames(1);
  EXPECT_EQ(orphan->ToString(), "Not ready yet");
  EXPECT_TRUE(orphan->RequiredIDs().empty());
}

TEST_F(PractitionerActionTest, PriorityIsTheActionsAndThePatientIsRequiredFirst) {
  const struct {
    int priority;
    ActionPriorities expected;
  } rows[] = {{0, ActionPriorities::Normal}, {1, ActionPriorities::UserPrioritized}, {2, ActionPriorities::Critical}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.priority);
    EXPECT_EQ(Step(Queued("TR_P", row.priority))->GetPriority(), row.expected);
  }
  EXPECT_EQ(PractitionerAction().GetPriority(), ActionPriorities::Normal);
  EXPECT_EQ(Step(Queued("TR_R"))->RequiredIDs(), std::vector<std::string>{patient->ID});
}

// The step runs exactly as long as its case action: it completes with it
// or aborts with it, and then stops listening to the action manager.
TEST_F(PractitionerActionTest, StartPerformsTheActionAndTheStepEndsWithIt) {
  const struct {
    const char* name;
    bool complete;
    NPCActionStates expected;
  } rows[] = {{"completed", true, NPCActionStates::Completed}, {"aborted", false, NPCActionStates::Aborted}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Ptr<ActionData> action = Queued("TR_A");
    const std::size_t before = Listeners();
    auto step = Step(action);
    step->Start();
    EXPECT_EQ(action->State(), ActionStates::InProgress);
    EXPECT_EQ(action->DoneBy(), Str(nurse->ID));
    EXPECT_EQ(Ids(Stay(patient).OngoingActions).back(), *action->RuntimeID());
    EXPECT_EQ(step->State(), NPCActionStates::InProgress);
    EXPECT_EQ(Listeners(), before + 1);
    if (row.complete)
      manager->ActionFinished(action, true);
    else
      manager->AbortAction(action);
    EXPECT_EQ(step->State(), row.expected);
    EXPECT_EQ(Listeners(), before);
  }
}

// A drug given continuously runs until it is aborted: the step completes
// once it has started, and the action runs on without a listener.
TEST_F(PractitionerActionTest, AnIndefiniteActionCompletesTheStepOnceItRuns) {
  const Ptr<ActionData> action = Queued("TR_A");
  action->SetRunsIndefinitely(true);
  const std::size_t before = Listeners();
  auto step = Step(action);
  step->Start();
  EXPECT_EQ(action->State(), ActionStates::InProgress);
  EXPECT_EQ(Ids(Stay(patient).OngoingActions).back(), *action->RuntimeID());
  EXPECT_EQ(step->State(), NPCActionStates::Completed);
  EXPECT_EQ(Listeners(), before);
  manager->AbortAction(action);
  EXPECT_EQ(action->State(), ActionStates::Aborted);
  EXPECT_EQ(step->State(), NPCActionStates::Completed);
}

TEST_F(PractitionerActionTest, OtherActionsAndOtherStatesLeaveTheStepRunning) {
  const Ptr<ActionData> mine = Queued("TR_A");
  const Ptr<ActionData> other = Queued("TR_B");
  auto step = Step(mine);
  step->Start();
  manager->PerformActionOnPatient(other, nurse);  // raises InProgress of another action
  manager->ActionFinished(other, true);
  EXPECT_EQ(step->State(), NPCActionStates::InProgress);
  // The same run-time id on another patient's action does not count either.
  PatientController* second = StartedPatient(nullptr, "P2");
  ActionManager* secondManager = ManagerOf(second);
  secondManager->debug = true;
  const Ptr<ActionData> twin = secondManager->CreateAction(Order("TR_A", Practitioners::Nurse));
  ASSERT_EQ(twin->RuntimeID(), Str("0"));
  ASSERT_TRUE(secondManager->QueueAction(twin, player));
  secondManager->PerformActionOnPatient(twin, nurse);
  secondManager->ActionFinished(twin, true);
  EXPECT_EQ(step->State(), NPCActionStates::InProgress);
  manager->ActionFinished(mine, true);
  EXPECT_EQ(step->State(), NPCActionStates::Completed);
}

TEST_F(PractitionerActionTest, ADeadPatientSkipsTheActionAndTheStepAborts) {
  const Ptr<ActionData> action = Queued("TR_A");
  patient->Patient_Data()->SetAlive(PatientData::AliveState::Dead);
  auto step = Step(action);
  LogCapture log;
  step->Start();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Patient is not alive anymore. Skipping the Action [TR_A]"));
  EXPECT_EQ(step->State(), NPCActionStates::Aborted);
  EXPECT_EQ(action->State(), ActionStates::Pending);
  EXPECT_TRUE(Stay(patient).OngoingActions.empty());
}

// Mended: a start the action manager refuses used to leave the step (and
// its nurse) waiting for an end that never came; it now aborts at once.
TEST_F(PractitionerActionTest, ARefusedStartAbortsTheStep) {
  const struct {
    const char* name;
    bool registered;
    ActionStates state;
    const char* managerError;
  } rows[] = {
      {"no run-time id", false, ActionStates::Pending, "Action RuntimeID is empty: TR_X"},
      {"already running", true, ActionStates::InProgress, "whith an invalid state: InProgress"},
      {"completed", true, ActionStates::Completed, "whith an invalid state: Completed"},
      {"aborted", true, ActionStates::Aborted, "whith an invalid state: Aborted"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Ptr<ActionData> action =
        row.registered ? manager->CreateAction(Order("TR_X", Practitioners::Nurse)) : Order("TR_X", Practitioners::Nurse);
    action->SetState(row.state);
    const std::size_t before = Listeners();
    auto step = Step(action);
    LogCapture log;
    step->Start();
    EXPECT_TRUE(log.ContainsPart(LogLevel::Error, row.managerError));
    EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "PractitionerAction: the Action [TR_X]"));
    EXPECT_EQ(step->State(), NPCActionStates::Aborted);
    EXPECT_EQ(action->State(), row.state);
    EXPECT_EQ(Listeners(), before);
  }
}

TEST_F(PractitionerActionTest, AMissingActionOrActionManagerAbortsTheStep) {
  {
    auto step = Step(nullptr);
    LogCapture log;
    step->Start();
    EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "has no action to perform"));
    EXPECT_EQ(step->State(), NPCActionStates::Aborted);
  }
  const Ptr<ActionData> action = Queued("TR_A");
  platform::engine::Object::Destroy(manager);
  Frames(1);
  auto step = Step(action);
  LogCapture log;
  step->Start();
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "has no action manager. Skipping the Action [TR_A]"));
  EXPECT_EQ(step->State(), NPCActionStates::Aborted);
}

// A step dropped while its action runs (its job was cancelled) leaves no
// listener behind.
TEST_F(PractitionerActionTest, ADroppedStepStopsListening) {
  const Ptr<ActionData> action = Queued("TR_A");
  const std::size_t before = Listeners();
  {
    auto step = Step(action);
    step->Start();
    EXPECT_EQ(Listeners(), before + 1);
  }
  EXPECT_EQ(Listeners(), before);
  LogCapture log;
  manager->ActionFinished(action, true);
  EXPECT_FALSE(log.ContainsPart(LogLevel::Warning, "of the event method StateChanged"));
}

TEST_F(PractitionerActionTest, PutBackInQueueReturnsTheActionToItsPool) {
  auto* pool = MakeComponent<NurseManagerLogic>("Pool");
  Frames(1);
  // The treatment job is the bare practitioner action here.
  JobMakers::SetTreatPatientJobMaker([](const Ptr<PractitionerAction>& a, Bed*) -> Ptr<NPCAction> { return a; });
  const Ptr<ActionData> action = Queued("TR_A");
  auto step = Step(action, pool);
  step->Start();
  ASSERT_EQ(action->State(), ActionStates::InProgress);
  step->PutBackInQueue();
  EXPECT_EQ(action->State(), ActionStates::Pending);
  EXPECT_EQ(Ids(Stay(patient).OutstandingActions), std::vector<std::string>{*action->RuntimeID()});
  EXPECT_TRUE(Stay(patient).OngoingActions.empty());
  // A fresh step for the same action, queued in the same pool.
  ASSERT_EQ(pool->outstandingJobs.size(), 1u);
  auto fresh = std::dynamic_pointer_cast<PractitionerAction>(pool->outstandingJobs[0]);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, step);
  EXPECT_EQ(fresh->Data, action);
  EXPECT_EQ(fresh->Patient(), patient);
  EXPECT_EQ(fresh->Manager.Get(), pool);
  JobMakers::Reset();
  // Without a pool: an error, the action stays as it is.
  auto lost = Step(Queued("TR_B"));
  LogCapture log;
  lost->PutBackInQueue();
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "cannot put the action"));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "it has no pool"));
}

}  // namespace
