// The treatment job: a nurse of the pool carrying out a queued nurse action
// at the bed, the break-off for a more urgent job, the pause, the oral drug
// for an unconscious patient, the clean-up after a step that cannot run,
// validity, the unreachable place, and a job that was saved and loaded.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "baselib/SaveGameData.h"
#include "care/PractitionerAction.h"
#include "care/tests/CareJobTestSupport.h"
#include "casedata/records/Drug.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/PatientData.h"
#include "hospital/tests/FixtureTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Transform.h"

using amtest::Ids;
using carejobtest::kFullRoad;
using platform::LogCapture;
using platform::LogLevel;

namespace {

class TreatPatientJobTest : public carejobtest::CareJobScene {
protected:
  // The nurse takes the job of the queued action and walks; answers the job.
  Ptr<TreatPatientJob> Taken(Nurse* nurse) {
    EXPECT_TRUE(RunUntil([&] { return Current<TreatPatientJob>(nurse) != nullptr; }, 10));
    return Current<TreatPatientJob>(nurse);
  }
  // Frames until the job has entered state.
  static bool Reach(const Ptr<TreatPatientJob>& job, const std::string& state) {
    return RunUntil([&] { return Visited(job, state); });
  }
  // Frames until the job has ended.
  static bool End(const Ptr<TreatPatientJob>& job) {
    return RunUntil([&] { return job->Finished(); });
  }
};

// A nurse of the pool carries out the queued action at the bed: it walks to
// the first free nurse place, turns, starts "Treat", performs the case
// action for exactly as long as it counts down, stops the animation, frees
// the place and is ready for the next job.
TEST_F(TreatPatientJobTest, ANurseOfThePoolCarriesOutAQueuedNurseActionAtTheBed) {
  const Ptr<ActionData> action = Queue("TR_A", 0, 3);
  ASSERT_EQ(QueuedJobs().size(), 1u);
  Nurse* nurse = MakeNurse("Schwester Anna");
  const Ptr<TreatPatientJob> job = Taken(nurse);
  ASSERT_NE(job, nullptr);
  EXPECT_TRUE(staff->outstandingJobs.empty());
  EXPECT_EQ(job->GetPriority(), ActionPriorities::Normal);

  // Arrived and treating: the first nurse place holds the nurse, the care
  // animation runs and the case action is performed by the nurse.
  ASSERT_TRUE(Reach(job, "NurseAction"));
  EXPECT_EQ(job->GetTarget(), bed->MoveTargetNurse.Get());
  EXPECT_EQ(bed->MoveTargetNurse->Occupant(), nurse->GetGameObject());
  EXPECT_FALSE(InLocomotion(nurse));
  EXPECT_EQ(action->State(), ActionStates::InProgress);
  EXPECT_EQ(action->DoneBy(), Str(nurse->ID));
  EXPECT_EQ(job->NurseAction->State(), NPCActionStates::InProgress);
  // The nurse stays while the action counts down.
  GameSeconds(1);
  EXPECT_EQ(StateOf(job), "NurseAction");

  GameSeconds(4);
  ASSERT_TRUE(End(job));
  EXPECT_EQ(action->State(), ActionStates::Completed);
  EXPECT_EQ(job->State(), NPCActionStates::Completed);
  EXPECT_EQ(job->jsm->History, kFullRoad);
  EXPECT_TRUE(bed->MoveTargetNurse->Free());
  EXPECT_TRUE(InLocomotion(nurse));
  // The pool forgets the finished job and its record.
  EXPECT_TRUE(staff->AssignedJobs.empty());
  EXPECT_TRUE(staff->ActionData_Info.empty());
}

TEST_F(TreatPatientJobTest, TextsAndPriorityAreThoseOfTheCaseAction) {
  const Ptr<ActionData> action = Queue("TR_T", 2);
  const Ptr<TreatPatientJob> job = QueuedJobs().front();
  // The catalogue of this scene names no action.
  EXPECT_EQ(job->ToString(), "DataAction [TR_T] ");
  catalogue->ID_Dictionary.Add("TR_T", std::string("Verband"));
  EXPECT_EQ(job->ToString(), "DataAction [TR_T] Verband");
  EXPECT_EQ(job->GetPriority(), ActionPriorities::Critical);
  EXPECT_EQ(job->GetBed(), bed);
  EXPECT_EQ(job->RequiredIDs(), (std::vector<std::string>{patient->ID, bed->ID}));
  // A job made without bed says so.
  LogCapture log;
  TreatPatientJob lost(job->NurseAction, nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, TreatPatientJob::kBedMissing));
}

// ---- the break-off at "CheckJobPriority"

// A Critical job that arrives while the nurse walks to a Normal action makes
// it break off before "TurnTo": it takes the critical job and the first
// action goes back to the pool. Once past "CheckJobPriority" the nurse
// finishes its action first.
TEST_F(TreatPatientJobTest, ACriticalJobBreaksOffANormalActionOnlyBeforeItIsPastTheCheck) {
  const struct {
    const char* name;
    const char* queueCriticalAt;  // the state the first job has reached
    bool breaksOff;
  } rows[] = {{"queued while walking", "Start", true}, {"queued while turning", "TurnTo", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Ptr<ActionData> normal = Queue("TR_N", 0, 2);
    Nurse* nurse = MakeNurse("Schwester Anna");
    const Ptr<TreatPatientJob> job = Taken(nurse);
    ASSERT_TRUE(Reach(job, row.queueCriticalAt));
    const Ptr<ActionData> critical = Queue("TR_C", 2, 2);
    ASSERT_TRUE(RunUntil([&] { return job->Finished() || Visited(job, "NurseAction"); }));
    if (row.breaksOff) {
      ASSERT_TRUE(End(job));
      EXPECT_FALSE(Visited(job, "TurnTo"));
      // The cancel rule: the break-off still stops, frees and checks.
      EXPECT_EQ(job->jsm->History, (std::vector<std::string>{"Start", "CheckIfTreatmentPossible", "CheckJobPriority",
                                                             "AnimStop", "ReleaseMT", "Check", "Finish"}));
      EXPECT_EQ(normal->State(), ActionStates::Pending);
      const std::vector<std::string> outstanding = Ids(Stay(patient).OutstandingActions);
      EXPECT_EQ(std::count(outstanding.begin(), outstanding.end(), *normal->RuntimeID()), 1);
      // The nurse carries the critical action now; the normal one waits in a fresh job.
      ASSERT_TRUE(RunUntil([&] { return critical->State() == ActionStates::InProgress; }));
      EXPECT_EQ(critical->DoneBy(), Str(nurse->ID));
      ASSERT_EQ(QueuedJobs().size(), 1u);
      EXPECT_NE(QueuedJobs().front(), job);
      EXPECT_EQ(QueuedJobs().front()->NurseAction->Data, normal);
    } else {
      EXPECT_EQ(normal->State(), ActionStates::InProgress);
      EXPECT_EQ(critical->State(), ActionStates::Pending);
      GameSeconds(3);
      ASSERT_TRUE(End(job));
      EXPECT_EQ(job->jsm->History, kFullRoad);
      EXPECT_EQ(normal->State(), ActionStates::Completed);
    }
    // Both actions are done in the end.
    ASSERT_TRUE(RunUntil([&] {
      GameSeconds(1);
      return normal->State() == ActionStates::Completed && critical->State() == ActionStates::Completed;
    }, 60));
    platform::engine::Object::Destroy(nurse->GetGameObject());
    Frames(2);
  }
}

// While the pool is asked, the nurse's own place counts as free, so a
// resuscitation at this very bed (whose other places are taken) is offered
// to the nurse standing there; the break-off frees the place, and the
// resuscitation gets it.
TEST_F(TreatPatientJobTest, AResuscitationAtTheSameBedIsOfferedToTheNurseStandingThere) {
  registry->ActivePatients.Add(patient);
  hosptest::HospitalScene::Occupy(bed->MoveTargetNurse2.Get(), "Helfer 2");
  hosptest::HospitalScene::Occupy(bed->MoveTargetNurse3.Get(), "Helfer 3");
  const Ptr<ActionData> action = Queue("TR_A", 0, 2);
  Nurse* nurse = MakeNurse("Schwester Anna");
  const Ptr<TreatPatientJob> job = Taken(nurse);
  ASSERT_TRUE(Reach(job, "Start"));
  patient->Patient_Data()->SetNeedsResuscitation(true);
  ASSERT_TRUE(End(job));
  EXPECT_FALSE(Visited(job, "TurnTo"));
  EXPECT_TRUE(Visited(job, "ReleaseMT"));
  EXPECT_EQ(action->State(), ActionStates::Pending);
  ASSERT_TRUE(RunUntil([&] { return Current<ResuscitateJob>(nurse) != nullptr; }));
  const Ptr<ResuscitateJob> resuscitation = Current<ResuscitateJob>(nurse);
  ASSERT_TRUE(RunUntil([&] { return resuscitation->jstate == 4; }));
  EXPECT_EQ(bed->MoveTargetNurse->Occupant(), nurse->GetGameObject());
  patient->Patient_Data()->SetNeedsResuscitation(false);
  ASSERT_TRUE(RunUntil([&] { return resuscitation->Finished(); }));
  EXPECT_TRUE(bed->MoveTargetNurse->Free());
}

// ---- pausing

// Pausing the nurse (as a resuscitation or the player's selection does)
// aborts the case action and queues it again from the start: Pending,
// listed once in the outstanding actions and in no other list, in a fresh
// job that the nurse then carries out; the paused job cleans up.
TEST_F(TreatPatientJobTest, PausingRequeuesTheActionFromTheStart) {
  const struct {
    const char* name;
    const char* pauseAt;
    std::vector<std::string> road;
  } rows[] = {
      {"during the nurse action", "NurseAction", kFullRoad},
      {"while walking", "Start", {"Start", "AnimStop", "ReleaseMT", "Check", "Finish"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Ptr<ActionData> action = Queue(std::string("TR_") + row.pauseAt, 0, 3);
    Nurse* nurse = MakeNurse("Schwester Anna");
    const Ptr<TreatPatientJob> job = Taken(nurse);
    ASSERT_TRUE(Reach(job, row.pauseAt));
    ASSERT_EQ(action->State(), row.road == kFullRoad ? ActionStates::InProgress : ActionStates::Pending);
    auto urgent = std::make_shared<NopAction>();
    nurse->SetJobAndPauseCurrent(urgent);
    EXPECT_EQ(action->State(), ActionStates::Pending);
    EXPECT_EQ(Ids(Stay(patient).OutstandingActions), std::vector<std::string>{*action->RuntimeID()});
    EXPECT_TRUE(Stay(patient).OngoingActions.empty());
    EXPECT_TRUE(Stay(patient).AbortedActions.empty());
    ASSERT_EQ(QueuedJobs().size(), 1u);
    const Ptr<TreatPatientJob> fresh = QueuedJobs().front();
    EXPECT_NE(fresh, job);
    EXPECT_EQ(fresh->NurseAction->Data, action);
    ASSERT_EQ(staff->ActionData_Info.size(), 1u);
    EXPECT_EQ(staff->ActionData_Info[0]->Job, fresh);
    ASSERT_TRUE(End(job));
    EXPECT_EQ(job->jsm->History, row.road);
    EXPECT_TRUE(bed->MoveTargetNurse->Free());
    ASSERT_TRUE(RunUntil([&] { return urgent->Finished(); }));
    // Then the fresh job, from "Start".
    ASSERT_TRUE(RunUntil([&] { return Current<TreatPatientJob>(nurse) == fresh; }));
    GameSeconds(4);
    ASSERT_TRUE(End(fresh));
    EXPECT_EQ(fresh->jsm->History, kFullRoad);
    EXPECT_EQ(action->State(), ActionStates::Completed);
    platform::engine::Object::Destroy(nurse->GetGameObject());
    Frames(2);
  }
}

// ---- "CheckIfTreatmentPossible"

TEST_F(TreatPatientJobTest, AnOralDrugIsNeverGivenToAnUnconsciousPatient) {
  const struct {
    const char* name;
    const char* route;
    bool conscious;
    bool refused;
  } rows[] = {{"p.o., unconscious", "p.o.", false, true},
              {"p.o., conscious", "p.o.", true, false},
              {"i.v., unconscious", "i.v.", false, false}};
  hosptest::MessageRecorder messages;
  messages.Listen();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    messages.shown.clear();
    auto drug = std::make_shared<MedicinalTreatment>();
    drug->SetID("MED_1");
    drug->SetName("Tablette");
    drug->Drug->SetAdministration(std::string(row.route));
    drug->SetDuration(1);
    patient->Patient_Data()->SetIsConcious(row.conscious);
    const Ptr<ActionData> action = manager->CreateAction(drug);
    ASSERT_NE(std::dynamic_pointer_cast<MedicinalTreatment>(action), nullptr);
    ASSERT_TRUE(manager->QueueAction(action, player));
    Nurse* nurse = MakeNurse("Schwester Anna");
    const Ptr<TreatPatientJob> job = Taken(nurse);
    GameSeconds(3);
    ASSERT_TRUE(End(job));
    if (row.refused) {
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(messages.shown[0].sender, nurse->ID);
      EXPECT_EQ(messages.shown[0].text, patient->ThePatient() + " " + patient->GetFullName() +
                                            " ist bewusstlos und ich kann " + patient->herHim() +
                                            " keine Tabletten verabreichen.");
      EXPECT_EQ(action->State(), ActionStates::Aborted);
      EXPECT_EQ(job->jsm->History,
                (std::vector<std::string>{"Start", "CheckIfTreatmentPossible", "ReleaseMT", "Check", "Finish"}));
    } else {
      EXPECT_TRUE(messages.shown.empty());
      EXPECT_EQ(action->State(), ActionStates::Completed);
      EXPECT_EQ(job->jsm->History, kFullRoad);
    }
    EXPECT_TRUE(bed->MoveTargetNurse->Free());
    platform::engine::Object::Destroy(nurse->GetGameObject());
    Frames(2);
  }
}

// ---- a step that cannot run

// Mended: a start the action manager refuses, or a patient destroyed or no
// longer active while the nurse performs, used to leave the nurse in
// "NurseAction" for ever; now the step (or the case action) aborts, logged,
// and the job cleans up.
enum class Fault { RefusedStart, PatientDestroyed, PatientInactive };
struct FaultRow {
  const char* name;
  Fault fault;
  const char* error;
};
class StepFaultTest : public TreatPatientJobTest, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(StepFaultTest, AStepThatCannotRunEndsAndTheJobCleansUp) {
  const FaultRow& row = GetParam();
  const Ptr<ActionData> action = Queue("TR_F", 0, 30);
  Nurse* nurse = MakeNurse("Schwester Anna");
  const Ptr<TreatPatientJob> job = Taken(nurse);
  LogCapture log;
  if (row.fault == Fault::RefusedStart) {
    // Started elsewhere on the way: the manager refuses the nurse's start.
    ASSERT_TRUE(Reach(job, "TurnTo"));
    manager->PerformActionOnPatient(action, nullptr);
  } else {
    ASSERT_TRUE(Reach(job, "NurseAction"));
    Frames(2);
    ASSERT_EQ(job->NurseAction->State(), NPCActionStates::InProgress);
    if (row.fault == Fault::PatientDestroyed)
      platform::engine::Object::Destroy(patient->GetGameObject());
    else
      patient->SetPatientActive(false);
  }
  ASSERT_TRUE(End(job));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, row.error)) << row.error;
  EXPECT_EQ(job->State(), NPCActionStates::Completed);
  EXPECT_EQ(job->NurseAction->State(), NPCActionStates::Aborted);
  EXPECT_EQ(job->jsm->History, kFullRoad);
  EXPECT_TRUE(InLocomotion(nurse));
  for (MoveTarget* place : Places()) EXPECT_NE(place->Occupant(), nurse->GetGameObject());
  if (row.fault == Fault::PatientInactive) {
    EXPECT_EQ(action->State(), ActionStates::Aborted);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StepFaultTest,
    ::testing::Values(FaultRow{"RefusedStart", Fault::RefusedStart, "could not be started"},
                      FaultRow{"PatientDestroyed", Fault::PatientDestroyed, "is gone: the nurse"},
                      FaultRow{"PatientInactive", Fault::PatientInactive, "is no longer active: the action is aborted"}),
    [](const ::testing::TestParamInfo<FaultRow>& param) { return std::string(param.param.name); });

// ---- validity

// Mended: Valid read a missing bed; it takes the patient's bed once there is
// one, and needs a free nurse place and its own patient in the bed.
enum class Change { None, NoBed, OtherBed, OtherPatientInBed, FullBed, BedAway, PatientDead };
struct ValidRow {
  const char* name;
  Change change;
  bool valid;
};
class ValidTest : public TreatPatientJobTest, public ::testing::WithParamInterface<ValidRow> {};

TEST_P(ValidTest, ValidNeedsItsPatientReadyInItsBedWithAFreeNursePlace) {
  const ValidRow& row = GetParam();
  const Ptr<ActionData> action = manager->CreateAction(amtest::Order("TR_V", Practitioners::Nurse));
  auto job = std::make_shared<TreatPatientJob>(std::make_shared<PractitionerAction>(patient, action, staff), bed);
  Bed* expectedBed = bed;
  switch (row.change) {
    case Change::None: break;
    case Change::NoBed: {
      patient->SetBed(nullptr);
      LogCapture log;
      auto bedless =
          std::make_shared<TreatPatientJob>(std::make_shared<PractitionerAction>(patient, action, staff), nullptr);
      EXPECT_TRUE(log.Contains(LogLevel::Error, TreatPatientJob::kBedMissing));
      EXPECT_FALSE(bedless->Valid());
      break;
    }
    case Change::OtherBed: {
      Ward other = MakeWard("Station2", {"Bett2"}, true, {}, {8.0f, 0.0f, 0.0f});
      patient->SetBed(nullptr);
      patient->SetBed(other.beds.front());
      expectedBed = other.beds.front();
      break;
    }
    case Change::OtherPatientInBed: {
      patient->SetBed(nullptr);
      PatientController* stranger = MakePatient("Q1");
      stranger->SetBed(bed);
      break;
    }
    case Change::FullBed:
      for (MoveTarget* place : Places()) hosptest::HospitalScene::Occupy(place, "Helfer");
      break;
    case Change::BedAway: bed->SetIsExtern(true); break;
    case Change::PatientDead: patient->Patient_Data()->SetAlive(PatientData::AliveState::Dead); break;
  }
  EXPECT_EQ(job->Valid(), row.valid);
  EXPECT_EQ(job->GetBed(), expectedBed);
}

INSTANTIATE_TEST_SUITE_P(Beds, ValidTest,
                         ::testing::Values(ValidRow{"Ready", Change::None, true},
                                           ValidRow{"NoBedAtAll", Change::NoBed, false},
                                           ValidRow{"MovedToAnotherBed", Change::OtherBed, true},
                                           ValidRow{"AnotherPatientInTheBed", Change::OtherPatientInBed, false},
                                           ValidRow{"EveryNursePlaceTaken", Change::FullBed, false},
                                           ValidRow{"BedAway", Change::BedAway, false},
                                           ValidRow{"PatientDead", Change::PatientDead, false}),
                         [](const ::testing::TestParamInfo<ValidRow>& param) { return std::string(param.param.name); });

// ---- an unreachable place

// Mended: a walk that ends before a place that stays free (it cannot be
// reached) used to send "Start" round at once for ever; now it is tried
// again each game second, and the fifth failure (an error naming the
// character and the bed) aborts the case action.
TEST_F(TreatPatientJobTest, AnUnreachablePlaceIsRetriedEachSecondAndTheFifthFailureAbortsTheAction) {
  // Every nurse place lies off the floor.
  for (MoveTarget* place : Places()) place->GetTransform()->SetPosition({100.0f, 0.0f, 100.0f});
  const Ptr<ActionData> action = Queue("TR_U", 0, 3);
  Nurse* nurse = MakeNurse("Schwester Anna");
  const Ptr<TreatPatientJob> job = Taken(nurse);
  ASSERT_TRUE(Reach(job, "MTBlocked"));
  // Waiting a game second before the next try.
  Frames(30);
  EXPECT_EQ(job->failedWalks, 1);
  EXPECT_EQ(StateOf(job), "MTBlocked");
  LogCapture log;
  for (int second = 0; second < 8 && !job->Finished(); ++second) GameSeconds(1), Frames(5);
  ASSERT_TRUE(End(job));
  EXPECT_EQ(job->failedWalks, TreatPatientJob::kReachAttempts);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "could not reach a nurse place at the bed [" + bed->ObjectName()));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "the character [" + nurse->Name()));
  EXPECT_EQ(action->State(), ActionStates::Aborted);
  EXPECT_TRUE(QueuedJobs().empty());
  EXPECT_EQ(job->jsm->History.back(), "Finish");
  EXPECT_FALSE(Visited(job, "NurseAction"));
}

// A bed without a free nurse place: the job aborts and its action goes back
// to the pool.
TEST_F(TreatPatientJobTest, WithoutAFreePlaceTheJobAbortsAndTheActionGoesBack) {
  const Ptr<ActionData> action = Queue("TR_A");
  const Ptr<TreatPatientJob> job = QueuedJobs().front();
  staff->outstandingJobs.clear();
  Nurse* nurse = MakeNurse("Schwester Anna");
  Frames(1);
  for (MoveTarget* place : Places()) hosptest::HospitalScene::Occupy(place, "Helfer");
  job->agent = nurse;
  job->Start();
  job->OnUpdate();
  EXPECT_EQ(job->State(), NPCActionStates::Aborted);
  EXPECT_EQ(action->State(), ActionStates::Pending);
  ASSERT_EQ(QueuedJobs().size(), 1u);
  EXPECT_NE(QueuedJobs().front(), job);
  // Without its practitioner action the abort only reports.
  LogCapture log;
  TreatPatientJob empty;
  empty.OnAbort();
  EXPECT_TRUE(log.Contains(LogLevel::Error, TreatPatientJob::kFixThis));
}

// ---- the save game

// A queued job saved with its pool and loaded into a fresh one holds its
// patient, pool, bed and the patient's own case action again (found by
// run-time id), and a nurse carries it out.
TEST_F(TreatPatientJobTest, ASavedAndLoadedJobIsCarriedOut) {
  const Ptr<ActionData> action = Queue("TR_S", 1, 2);
  const Ptr<TreatPatientJob> queued = QueuedJobs().front();
  queued->NurseAction->Info = "gespeichert";
  const Ptr<SaveGameData> record = staff->Save();
  for (auto& entry : UniqueIDManager::Instance()->objects_to_save) entry.Reference.reset();
  auto* loaded = MakeComponent<NurseManagerLogic>("Loaded");
  loaded->Load(std::make_shared<LoadGameData>(record.get()));
  ASSERT_EQ(loaded->outstandingJobs.size(), 1u);
  const auto job = std::dynamic_pointer_cast<TreatPatientJob>(loaded->outstandingJobs[0]);
  ASSERT_NE(job, nullptr);
  EXPECT_NE(job, queued);
  ASSERT_NE(job->NurseAction, nullptr);
  EXPECT_EQ(job->NurseAction->Patient(), patient);
  EXPECT_EQ(job->NurseAction->Manager.Get(), staff);
  EXPECT_EQ(job->NurseAction->Info, "gespeichert");
  EXPECT_EQ(job->GetBed(), bed);
  EXPECT_EQ(job->GetPriority(), ActionPriorities::UserPrioritized);
  EXPECT_EQ(job->NurseAction->Data, action);
  EXPECT_TRUE(job->Valid());
  // The loaded queue takes the place of the live one.
  staff->outstandingJobs = loaded->outstandingJobs;
  staff->ActionData_Info = loaded->ActionData_Info;
  ASSERT_EQ(staff->ActionData_Info.size(), 1u);
  EXPECT_EQ(staff->ActionData_Info[0]->Job, job);
  Nurse* nurse = MakeNurse("Schwester Anna");
  ASSERT_TRUE(RunUntil([&] { return Current<TreatPatientJob>(nurse) == job; }, 10));
  ASSERT_TRUE(Reach(job, "NurseAction"));
  GameSeconds(3);
  ASSERT_TRUE(End(job));
  EXPECT_EQ(job->jsm->History, kFullRoad);
  EXPECT_EQ(action->State(), ActionStates::Completed);
}

// A job saved while its nurse performs and loaded again goes on in
// "NurseAction": its step follows the case action (found again by run-time
// id) to its end, and the job cleans up.
TEST_F(TreatPatientJobTest, AJobLoadedDuringTheNurseActionFollowsItsCaseActionToTheEnd) {
  const Ptr<ActionData> action = Queue("TR_L", 0, 3);
  Nurse* nurse = MakeNurse("Schwester Anna");
  const Ptr<TreatPatientJob> job = Taken(nurse);
  ASSERT_TRUE(Reach(job, "NurseAction"));
  UniqueIDManager* ids = UniqueIDManager::Instance();
  const std::string reference = ids->SaveReference(std::static_pointer_cast<platform::Reflectable>(job));
  for (auto& entry : ids->objects_to_save) entry.Reference.reset();
  const auto loaded = std::dynamic_pointer_cast<TreatPatientJob>(ids->LoadReference(Str(reference)));
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded, job);
  EXPECT_EQ(loaded->State(), NPCActionStates::InProgress);
  EXPECT_EQ(StateOf(loaded), "NurseAction");
  ASSERT_NE(loaded->NurseAction, nullptr);
  EXPECT_EQ(loaded->SubAction, loaded->NurseAction);
  EXPECT_EQ(loaded->NurseAction->State(), NPCActionStates::InProgress);
  EXPECT_EQ(loaded->NurseAction->Data, action);
  EXPECT_EQ(loaded->agent.Get(), nurse);
  EXPECT_EQ(loaded->GetTarget(), bed->MoveTargetNurse.Get());
  // The loaded job takes the live one's place.
  nurse->currentAction = loaded;
  GameSeconds(4);
  ASSERT_TRUE(End(loaded));
  EXPECT_EQ(action->State(), ActionStates::Completed);
  EXPECT_EQ(loaded->NurseAction->State(), NPCActionStates::Completed);
  EXPECT_EQ(loaded->jsm->History, kFullRoad);
  EXPECT_TRUE(bed->MoveTargetNurse->Free());
}

}  // namespace
