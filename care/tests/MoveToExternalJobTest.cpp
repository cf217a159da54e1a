// The external trip: a nurse of the pool wheeling the bed of a queued
// external action to its room, the hand-over to the patient or a colleague
// doctor, the room's end and the return job, the wait for the patient in
// its bed, validity, pausing and cancelling before the bed has left, the
// unreachable pusher place, and a trip saved and loaded while the bed rolls.

#include "care/MoveToExternalJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/SaveGameData.h"
#include "baselib/UniqueIDManager.h"
#include "care/Doctor.h"
#include "care/tests/CareJobTestSupport.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/PatientData.h"
#include "characters/StockJobs.h"
#include "game/core/DisableRenderer.h"
#include "hospital/BedTransport.h"
#include "hospital/ExternalRoom.h"
#include "hospital/ExternalRoomManager.h"
#include "hospital/ExternalRoomTypes.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ScriptBehaviour.h"
#include "platform/engine/Transform.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
using WaitForPatientInBedAction = MoveToExternalJob::WaitForPatientInBedAction;
using MoveBackJob = MoveToExternalJob::MoveBackJob;
namespace Events = Brindlewood::KOVANT::Events::KovantEvents;

namespace {

// One step of a room's interaction: notes who ran it, then finishes.
class NoteAction : public NPCAction {
public:
  NoteAction(std::vector<std::pair<std::string, NPC*>>* notes, std::string what, std::function<void()> then = {})
      : m_notes(notes), m_what(std::move(what)), m_then(std::move(then)) {}
  void OnStart() override {
    m_notes->emplace_back(m_what, agent.Get());
    if (m_then) m_then();
    Finish();
  }

private:
  std::vector<std::pair<std::string, NPC*>>* m_notes;
  std::string m_what;
  std::function<void()> m_then;
};

// The room's provider: its begin and end steps note their runner; the end
// step lays the patient back into its bed (PatientEnteredBed).
class NotingProvider : public platform::engine::ScriptBehaviour, public IExternalRoomActionProvider {
public:
  std::vector<std::pair<std::string, NPC*>> notes;
  Ptr<NPCAction> BeginExternalRoomAction(ExternalRoom*, NPC*) override {
    return std::make_shared<NoteAction>(&notes, "begin");
  }
  Ptr<NPCAction> EndExternalRoomAction(ExternalRoom*, NPC* patient) override {
    const platform::engine::Handle<PatientController> who(patient != nullptr ? patient->GetComponent<PatientController>()
                                                                             : nullptr);
    return std::make_shared<NoteAction>(&notes, "end", [who] {
      Events::PatientEnteredBed entered;
      entered.Patient = who.Get();
      EventManager::Raise(entered);
    });
  }
  std::vector<std::string> Steps() const {
    std::vector<std::string> steps;
    for (const auto& [what, runner] : notes) steps.push_back(what);
    return steps;
  }
};

class MoveToExternalJobTest : public carejobtest::CareJobScene {
protected:
  void SetUp() override {
    CareJobScene::SetUp();
    RegisterExternalRoomTypes();
    rooms = MakeComponent<ExternalRoomManager>("ExternalRoomManager");
    room = MakeExternalRoom("Röntgen", {"EX_1", MoveToExternalJob::kColleagueAction}, {6.0f, 0.0f, 6.0f});
    provider = room->GetGameObject()->GetComponent<NotingProvider>();
    // A patient runs its actions once its model is loaded; the scene's
    // patients have none.
    patient->StateMaschineRunning = true;
    Frames(1);
  }

  // A room object tagged "ExternalRoom" at position serving actionIds, with
  // its bed place and the noting provider, listed by the room registry.
  ExternalRoom* MakeExternalRoom(const std::string& name, std::vector<std::string> actionIds,
                                 const platform::engine::Vector3& position) {
    GameObject* go = GameObject::Create(name);
    go->SetTag(ExternalRoom::kTag);
    go->GetTransform()->SetPosition(position);
    auto* r = go->AddComponent<ExternalRoom>();
    r->ActionIDs = std::move(actionIds);
    GameObject* bedPlace = GameObject::Create("BedPlace", go->GetTransform());
    bedPlace->AddComponent<MoveTarget>()->Target = bedPlace->GetTransform();
    r->BedMoveTarget = bedPlace->GetComponent<MoveTarget>();
    go->AddComponent<NotingProvider>();
    rooms->externalRooms.emplace_back(r);
    return r;
  }

  // An external action of id queued on the patient (the pool makes a trip).
  Ptr<ActionData> QueueTrip(const std::string& id, int duration = 3, ActionManager* on = nullptr) {
    ActionManager* m = on != nullptr ? on : manager;
    const Ptr<ActionData> action = m->CreateAction(amtest::Order(id, Practitioners::Extern, duration));
    EXPECT_TRUE(m->QueueAction(action, player));
    return action;
  }
  template <class T>
  std::vector<Ptr<T>> Queued() const {
    std::vector<Ptr<T>> jobs;
    for (const auto& j : staff->outstandingJobs)
      if (auto t = std::dynamic_pointer_cast<T>(j)) jobs.push_back(t);
    return jobs;
  }
  Ptr<MoveToExternalJob> Taken(Nurse* nurse) {
    // Taken and started (the room is reserved at the start).
    EXPECT_TRUE(RunUntil([&] {
      const auto job = Current<MoveToExternalJob>(nurse);
      return job != nullptr && job->State() != NPCActionStates::Pending;
    }, 10));
    return Current<MoveToExternalJob>(nurse);
  }
  static bool Was(const Ptr<MoveToExternalJob>& job, const std::string& state) {
    const auto& h = job->jsm->History;
    return std::find(h.begin(), h.end(), state) != h.end();
  }
  static bool Reach(const Ptr<MoveToExternalJob>& job, const std::string& state) {
    return RunUntil([&] { return Was(job, state); });
  }
  static bool End(const Ptr<NPCAction>& job) {
    return RunUntil([&] { return job->Finished(); });
  }
  // The room's interaction has been handed out and the job has ended.
  bool HandedOver(const Ptr<MoveToExternalJob>& job) {
    return End(job) && RunUntil([&] { return !provider->notes.empty(); }, 30);
  }
  // The bed is home again (put down on its spot by a return job).
  bool BedHome() {
    return RunUntil([&] { return !bed->IsExtern() && !bed->IsMoving() && Queued<MoveBackJob>().empty(); }, 3000);
  }
  // Destroys the object of c and runs the frame that ends it.
  static void DestroyObjectOf(platform::engine::Component* c) {
    platform::engine::Object::Destroy(c->GetGameObject());
    Frames(1);
  }
  Doctor* MakeColleague(const std::string& name, const std::string& tag = "Untagged") {
    GameObject* go = GameObject::Create(name);
    go->SetTag(tag);
    auto* colleague = go->AddComponent<Doctor>();
    Frames(1);
    // Runs what it is given, as a started colleague with its model does
    // (without a case solver in this scene it looks for no patients).
    colleague->StateMaschineRunning = true;
    return colleague;
  }

  ExternalRoomManager* rooms = nullptr;
  ExternalRoom* room = nullptr;
  NotingProvider* provider = nullptr;
};

const std::vector<std::string> kTripRoad = {"Start", "TurnTo", "Grab", "Pull", "MoveBed", "Loose",
                                            "PerformExternalAction"};

// ---- the whole trip

// A nurse wheels the bed to the room (reserved from its start), hands the
// patient to the room's interaction and is free; the action is performed
// without practitioner and counts down; its end gives the patient the
// room's end action, frees the room and queues the return, and a nurse
// brings the bed home once the patient lies in it again.
TEST_F(MoveToExternalJobTest, ANurseWheelsTheBedToTheRoomAndAReturnJobBringsItHome) {
  const Ptr<ActionData> action = QueueTrip("EX_1", 3);
  ASSERT_EQ(Queued<MoveToExternalJob>().size(), 1u);
  const Ptr<MoveToExternalJob> queued = Queued<MoveToExternalJob>().front();
  EXPECT_EQ(queued->GetBed(), bed);
  EXPECT_EQ(queued->GetPatient(), patient);
  EXPECT_EQ(queued->GetExternalRoom(), room);
  EXPECT_EQ(queued->RuntimeID, *action->RuntimeID());
  EXPECT_EQ(queued->ToString(), "MoveToExternalJob [EX_1|" + *action->RuntimeID() + "]");
  EXPECT_TRUE(queued->Valid());

  Nurse* nurse = MakeNurse("Schwester Anna");
  const Ptr<MoveToExternalJob> job = Taken(nurse);
  ASSERT_EQ(job, queued);
  EXPECT_EQ(room->isUsedBy.Get(), bed->GetGameObject());
  ASSERT_TRUE(Reach(job, "MoveBed"));
  EXPECT_TRUE(bed->IsExtern());
  EXPECT_TRUE(bed->IsMoving());
  ASSERT_TRUE(HandedOver(job));
  EXPECT_EQ(job->State(), NPCActionStates::Completed);
  EXPECT_EQ(job->jsm->History, kTripRoad);
  EXPECT_TRUE(registry->PatientIsExtern(patient));
  EXPECT_FALSE(bed->IsMoving());
  EXPECT_LT((bed->GetTransform()->Position() - room->BedMoveTarget->GetTransform()->Position()).Magnitude(), 0.6f);
  // The patient runs the room's begin, then the case action starts.
  ASSERT_TRUE(RunUntil([&] { return action->State() == ActionStates::InProgress; }, 10));
  ASSERT_EQ(provider->notes.size(), 1u);
  EXPECT_EQ(provider->notes[0].second, patient);
  EXPECT_EQ(action->DoneBy(), Str());
  EXPECT_EQ(room->isUsedBy.Get(), bed->GetGameObject());
  EXPECT_TRUE(Queued<MoveBackJob>().empty());

  // The action ends: the end action, the room free, the return queued.
  GameSeconds(4);
  ASSERT_EQ(action->State(), ActionStates::Completed);
  ASSERT_TRUE(RunUntil([&] { return provider->notes.size() == 2u; }, 10));
  EXPECT_EQ(provider->Steps(), (std::vector<std::string>{"begin", "end"}));
  EXPECT_EQ(provider->notes[1].second, patient);
  EXPECT_EQ(room->isUsedBy.Get(), nullptr);
  ASSERT_TRUE(RunUntil([&] { return Current<MoveBackJob>(nurse) != nullptr; }, 60));
  const Ptr<MoveBackJob> back = Current<MoveBackJob>(nurse);
  ASSERT_TRUE(BedHome());
  ASSERT_TRUE(End(back));
  EXPECT_EQ(back->PreviousAction->TypeName(), "CheckCharacterState");
  EXPECT_FALSE(registry->PatientIsExtern(patient));
  EXPECT_LT((bed->GetTransform()->Position() - ward.spots.front()->GetTransform()->Position()).Magnitude(), 0.6f);
  EXPECT_TRUE(bed->MoveTargetExtern->Free());
}

TEST_F(MoveToExternalJobTest, TheReturnJobIsTheNineStepChain) {
  MoveBackJob back(bed, false);
  std::vector<std::string> names;
  for (const Ptr<NPCAction>& step : back.action_queue) names.push_back(step->TypeName());
  EXPECT_EQ(names, (std::vector<std::string>{"MoveAction", "TurnToAction", "GrabBedAction",
                                             "WaitForPatientInBedAction", "MoveBedAction", "LooseBedAction",
                                             "ReleaseMTAction", "EventAction", "CheckCharacterState"}));
  auto walk = std::dynamic_pointer_cast<MoveAction>(back.action_queue[0]);
  EXPECT_EQ(walk->MoveTarget.Get(), bed->MoveTargetExtern.Get());
  EXPECT_TRUE(walk->MoveOptions->lock_target);
  EXPECT_EQ(std::dynamic_pointer_cast<TurnToAction>(back.action_queue[1])->mt.Get(), bed->MoveTargetExtern.Get());
  auto push = std::dynamic_pointer_cast<MoveBedAction>(back.action_queue[4]);
  EXPECT_EQ(push->Target.Get(), ward.spots.front()->Target.Get());
  EXPECT_FALSE(push->MoveOptions->lock_target);
  EXPECT_FLOAT_EQ(push->MoveOptions->DestinationReachedDistance, ward.spots.front()->AllignDistance);
}

// ---- validity

enum class Change {
  None, BlockedForNPCs, BedAway, BedMoving, NurseActionOutstanding, OtherExternOutstanding, PusherPlaceTaken,
  NonConcurrentRunning, ConcurrentRunning, RoomUsedByOtherBed, RoomUsedByThisBed, NoRoom
};
struct ValidRow {
  const char* name;
  Change change;
  bool valid;
};
class TripValidTest : public MoveToExternalJobTest, public ::testing::WithParamInterface<ValidRow> {};

// A queued external action stays queued while something else must be done
// at the bed first, the bed is busy, or the room serves another bed.
TEST_P(TripValidTest, TheTripWaitsWhileTheBedOrTheRoomIsBusy) {
  const ValidRow& row = GetParam();
  const Ptr<ActionData> action = QueueTrip("EX_1");
  Ptr<MoveToExternalJob> job = Queued<MoveToExternalJob>().front();
  ERHistory& stay = Stay(patient);
  switch (row.change) {
    case Change::None: break;
    case Change::BlockedForNPCs: patient->BlockNPCsFromTreating = true; break;
    case Change::BedAway: bed->SetIsExtern(true); break;
    case Change::BedMoving: bed->SetIsMoving(true); break;
    case Change::NurseActionOutstanding: Queue("TR_1"); break;
    case Change::OtherExternOutstanding: QueueTrip("EX_1"); break;
    case Change::PusherPlaceTaken: hosptest::HospitalScene::Occupy(bed->MoveTargetExtern.Get(), "Helfer"); break;
    case Change::NonConcurrentRunning:
    case Change::ConcurrentRunning: {
      auto running = amtest::Order("TR_R", Practitioners::Nurse);
      running->SetRuntimeID(std::string("99"));
      running->SetConcurrent(row.change == Change::ConcurrentRunning);
      stay.OngoingActions.push_back(running);
      break;
    }
    case Change::RoomUsedByOtherBed: {
      Ward other = MakeWard("Station2", {"Bett2"}, true, {}, {-8.0f, 0.0f, 0.0f});
      room->isUsedBy = other.beds.front()->GetGameObject();
      break;
    }
    case Change::RoomUsedByThisBed: room->isUsedBy = bed->GetGameObject(); break;
    case Change::NoRoom: {
      rooms->externalRooms.clear();
      LogCapture log;
      job = std::make_shared<MoveToExternalJob>(patient, *action->RuntimeID());
      EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "No External Room for action: EX_1"));
      EXPECT_EQ(job->GetExternalRoom(), nullptr);
      break;
    }
  }
  EXPECT_EQ(job->Valid(), row.valid);
}

INSTANTIATE_TEST_SUITE_P(
    Trips, TripValidTest,
    ::testing::Values(ValidRow{"Ready", Change::None, true}, ValidRow{"BlockedForNPCs", Change::BlockedForNPCs, false},
                      ValidRow{"BedAway", Change::BedAway, false}, ValidRow{"BedMoving", Change::BedMoving, false},
                      ValidRow{"NurseActionOutstanding", Change::NurseActionOutstanding, false},
                      ValidRow{"OtherExternOutstanding", Change::OtherExternOutstanding, true},
                      ValidRow{"PusherPlaceTaken", Change::PusherPlaceTaken, false},
                      ValidRow{"NonConcurrentRunning", Change::NonConcurrentRunning, false},
                      ValidRow{"ConcurrentRunning", Change::ConcurrentRunning, true},
                      ValidRow{"RoomUsedByOtherBed", Change::RoomUsedByOtherBed, false},
                      ValidRow{"RoomUsedByThisBed", Change::RoomUsedByThisBed, true},
                      ValidRow{"NoRoomIsValid", Change::NoRoom, true}),
    [](const ::testing::TestParamInfo<ValidRow>& param) { return std::string(param.param.name); });

// Two beds needing the same room: the second trip is not valid until the
// first trip's action has ended.
TEST_F(MoveToExternalJobTest, ASecondBedWaitsUntilTheFirstTripsActionHasEnded) {
  Ward other = MakeWard("Station2", {"Bett2"}, true, {}, {-6.0f, 0.0f, 0.0f});
  PatientController* second = StartedPatient(nullptr, "P2");
  second->SetBed(other.beds.front());
  ManagerOf(second)->debug = true;
  Frames(1);
  const Ptr<ActionData> first = QueueTrip("EX_1", 2);
  Nurse* nurse = MakeNurse("Schwester Anna");
  const Ptr<MoveToExternalJob> job = Taken(nurse);
  QueueTrip("EX_1", 2, ManagerOf(second));
  ASSERT_EQ(Queued<MoveToExternalJob>().size(), 1u);
  const Ptr<MoveToExternalJob> waiting = Queued<MoveToExternalJob>().front();
  EXPECT_FALSE(waiting->Valid());
  ASSERT_TRUE(HandedOver(job));
  EXPECT_FALSE(waiting->Valid()) << "the action still runs in the room";
  EXPECT_EQ(Current<MoveToExternalJob>(nurse), nullptr) << "the nurse does not take the second trip";
  GameSeconds(3);
  ASSERT_EQ(first->State(), ActionStates::Completed);
  EXPECT_EQ(room->isUsedBy.Get(), nullptr);
  EXPECT_TRUE(waiting->Valid());
}

// The player's doctor standing at the bed delays the grab; once it leaves
// the nurse takes the bed.
TEST_F(MoveToExternalJobTest, ThePlayersDoctorAtTheBedDelaysTheGrab) {
  Move* doctor = hosptest::HospitalScene::Occupy(bed->MoveTargetDoc.Get(), "Spielerarzt");
  QueueTrip("EX_1");
  Nurse* nurse = MakeNurse("Schwester Anna");
  const Ptr<MoveToExternalJob> job = Taken(nurse);
  ASSERT_TRUE(Reach(job, "Grab"));
  Frames(120);
  EXPECT_EQ(job->jsm->CurrentState(), "Grab");
  EXPECT_FALSE(Was(job, "Pull"));
  EXPECT_FALSE(bed->IsExtern());
  bed->MoveTargetDoc->Release();
  (void)doctor;
  ASSERT_TRUE(Reach(job, "Pull"));
  EXPECT_TRUE(bed->IsExtern());
}

// ---- who runs the room's interaction

// Mended: "Exa_12" without a colleague doctor (or with one destroyed
// meanwhile) had no runner; now an error, and the patient runs begin and
// end. The colleague is the first Doctor not tagged "Player".
enum class Runner { Patient, Colleague };
struct RunnerRow {
  const char* name;
  const char* action;
  bool colleague;
  const char* colleagueTag;
  bool destroyColleague;
  Runner begins;
  Runner ends;
  const char* error;
};
class TripRunnerTest : public MoveToExternalJobTest, public ::testing::WithParamInterface<RunnerRow> {};

TEST_P(TripRunnerTest, TheColleagueRunsExa12AndThePatientEveryOtherAction) {
  const RunnerRow& row = GetParam();
  Doctor* colleague = row.colleague ? MakeColleague("Dr. Berg", row.colleagueTag) : nullptr;
  const Ptr<ActionData> action = QueueTrip(row.action, 2);
  Nurse* nurse = MakeNurse("Schwester Anna");
  const Ptr<MoveToExternalJob> job = Taken(nurse);
  LogCapture log;
  ASSERT_TRUE(HandedOver(job));
  NPC* begun = row.begins == Runner::Colleague ? static_cast<NPC*>(colleague) : patient;
  EXPECT_EQ(provider->notes[0].second, begun);
  ASSERT_TRUE(RunUntil([&] { return action->State() == ActionStates::InProgress; }, 10));
  if (row.destroyColleague) DestroyObjectOf(colleague);
  GameSeconds(3);
  ASSERT_EQ(action->State(), ActionStates::Completed);
  ASSERT_TRUE(RunUntil([&] { return provider->notes.size() == 2u; }, 10));
  NPC* ended = row.ends == Runner::Colleague ? static_cast<NPC*>(colleague) : patient;
  EXPECT_EQ(provider->notes[1].second, ended);
  EXPECT_EQ(job->GetDoc(), nullptr);
  if (row.error[0] != '\0') {
    EXPECT_TRUE(log.ContainsPart(LogLevel::Error, row.error)) << row.error;
  } else {
    EXPECT_FALSE(log.ContainsPart(LogLevel::Error, "colleague doctor")) << "no error";
  }
  ASSERT_TRUE(BedHome());
}

INSTANTIATE_TEST_SUITE_P(
    Runners, TripRunnerTest,
    ::testing::Values(
        RunnerRow{"OtherActionByThePatient", "EX_1", true, "Untagged", false, Runner::Patient, Runner::Patient, ""},
        RunnerRow{"Exa12ByTheColleague", "Exa_12", true, "Untagged", false, Runner::Colleague, Runner::Colleague, ""},
        RunnerRow{"Exa12WithoutColleague", "Exa_12", false, "", false, Runner::Patient, Runner::Patient,
                  "no colleague doctor is in the scene"},
        RunnerRow{"Exa12WithOnlyThePlayer", "Exa_12", true, "Player", false, Runner::Patient, Runner::Patient,
                  "no colleague doctor is in the scene"},
        RunnerRow{"Exa12ColleagueDestroyedMeanwhile", "Exa_12", true, "Untagged", true, Runner::Colleague,
                  Runner::Patient, "the colleague doctor who began the room's interaction is gone"}),
    [](const ::testing::TestParamInfo<RunnerRow>& param) { return std::string(param.param.name); });

// An action aborted while it runs in the room ends like a completed one:
// the room's end action, the room free, the return queued.
TEST_F(MoveToExternalJobTest, AnActionAbortedInTheRoomEndsTheInteractionAndBringsTheBedBack) {
  const Ptr<ActionData> action = QueueTrip("EX_1", 30);
  Nurse* nurse = MakeNurse("Schwester Anna");
  const Ptr<MoveToExternalJob> job = Taken(nurse);
  ASSERT_TRUE(HandedOver(job));
  ASSERT_TRUE(RunUntil([&] { return action->State() == ActionStates::InProgress; }, 10));
  manager->AbortAction(action);
  EXPECT_EQ(action->State(), ActionStates::Aborted);
  ASSERT_TRUE(RunUntil([&] { return provider->notes.size() == 2u; }, 10));
  EXPECT_EQ(provider->notes[1].second, patient);
  EXPECT_EQ(room->isUsedBy.Get(), nullptr);
  ASSERT_TRUE(BedHome());
}

// ---- the wait for the patient

// The return job waits until the patient lies in the bed again (the event,
// or the lying state); mended: a patient who died, left the game or was
// destroyed ends the wait with a warning, so the bed goes home.
enum class Lies { Nothing, EventForThisPatient, EventForAnother, LyingState, NeverLeft, Died, Left, Destroyed };
struct WaitRow {
  const char* name;
  Lies what;
  bool finishes;
  const char* warning;
};
class TripWaitTest : public MoveToExternalJobTest, public ::testing::WithParamInterface<WaitRow> {};

TEST_P(TripWaitTest, TheWaitEndsOnceThePatientLiesInTheBedOrIsGone) {
  const WaitRow& row = GetParam();
  auto wait = std::make_shared<WaitForPatientInBedAction>(bed, row.what == Lies::NeverLeft);
  LogCapture log;
  switch (row.what) {
    case Lies::EventForThisPatient:
    case Lies::EventForAnother: {
      PatientController* stranger = MakePatient("Q1");
      Events::PatientEnteredBed entered;
      entered.Patient = row.what == Lies::EventForThisPatient ? patient : stranger;
      EventManager::Raise(entered);
      break;
    }
    case Lies::LyingState: {
      auto* animator = patient->GetComponentInChildren<platform::engine::Animator>();
      ASSERT_NE(animator, nullptr);
      animator->Play(WaitForPatientInBedAction::kLyingState, 0);
      Frames(1);
      ASSERT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(WaitForPatientInBedAction::kLyingState));
      break;
    }
    case Lies::Died: patient->Patient_Data()->SetAlive(PatientData::AliveState::Dead); break;
    case Lies::Left: patient->SetPatientActive(false); break;
    case Lies::Destroyed: DestroyObjectOf(patient); break;
    case Lies::Nothing:
    case Lies::NeverLeft: break;
  }
  wait->Start();
  for (int i = 0; i < 3 && !wait->Finished(); ++i) wait->Update();
  EXPECT_EQ(wait->Finished(), row.finishes);
  EXPECT_EQ(wait->patientInBed, row.what == Lies::EventForThisPatient || row.what == Lies::NeverLeft);
  if (row.warning[0] != '\0') {
    EXPECT_TRUE(log.ContainsPart(LogLevel::Warning, row.warning)) << row.warning;
  } else {
    EXPECT_FALSE(log.ContainsPart(LogLevel::Warning, "WaitForPatientInBedAction"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Waits, TripWaitTest,
    ::testing::Values(WaitRow{"StillAway", Lies::Nothing, false, ""},
                      WaitRow{"EnteredThisBed", Lies::EventForThisPatient, true, ""},
                      WaitRow{"AnotherPatientEnteredABed", Lies::EventForAnother, false, ""},
                      WaitRow{"LyingState", Lies::LyingState, true, ""},
                      WaitRow{"NeverLeftTheBed", Lies::NeverLeft, true, ""},
                      WaitRow{"Died", Lies::Died, true, " died: the bed ["},
                      WaitRow{"LeftTheGame", Lies::Left, true, " left the game: the bed ["},
                      WaitRow{"Destroyed", Lies::Destroyed, true, "the patient of the bed is gone"}),
    [](const ::testing::TestParamInfo<WaitRow>& param) { return std::string(param.param.name); });

// ---- giving the action back before the bed has left

// Mended: a trip that gave its action back before the bed left (invalid,
// paused, cancelled) kept the room it had reserved; now it frees it, and a
// trip of another bed can go. After the grab a pause is ignored.
enum class GiveBack { InvalidAtTurnTo, PausedWhileWalking, AbortedWhileWalking, PausedAfterTheGrab };
struct GiveBackRow {
  const char* name;
  GiveBack how;
  bool roomFree;
  ActionStates state;
  bool requeued;
};
class TripGiveBackTest : public MoveToExternalJobTest, public ::testing::WithParamInterface<GiveBackRow> {};

TEST_P(TripGiveBackTest, ATripThatGivesItsActionBackBeforeTheBedLeftFreesTheRoom) {
  const GiveBackRow& row = GetParam();
  const Ptr<ActionData> action = QueueTrip("EX_1");
  Nurse* nurse = MakeNurse("Schwester Anna");
  const Ptr<MoveToExternalJob> job = Taken(nurse);
  ASSERT_TRUE(Reach(job, "Start"));
  ASSERT_EQ(room->isUsedBy.Get(), bed->GetGameObject());
  switch (row.how) {
    case GiveBack::InvalidAtTurnTo:
      // A nurse action ordered on the way comes first.
      Queue("TR_1", 0, 1);
      break;
    case GiveBack::PausedWhileWalking: nurse->SetJobAndPauseCurrent(std::make_shared<NopAction>()); break;
    case GiveBack::AbortedWhileWalking: manager->AbortAction(action); break;
    case GiveBack::PausedAfterTheGrab:
      ASSERT_TRUE(Reach(job, "Pull"));
      nurse->SetJobAndPauseCurrent(std::make_shared<NopAction>());
      break;
  }
  if (row.how == GiveBack::PausedAfterTheGrab) {
    ASSERT_TRUE(HandedOver(job));
    EXPECT_EQ(job->jsm->History, kTripRoad);
  } else {
    ASSERT_TRUE(End(job));
    EXPECT_FALSE(Was(job, "Grab") && Was(job, "Pull"));
    EXPECT_EQ(job->jsm->History.back(), "Finish");
    EXPECT_FALSE(bed->IsExtern());
    EXPECT_TRUE(bed->MoveTargetExtern->Free());
  }
  EXPECT_EQ(room->isUsedBy.Get() == nullptr, row.roomFree);
  EXPECT_EQ(action->State(), row.state);
  const auto trips = Queued<MoveToExternalJob>();
  EXPECT_EQ(!trips.empty(), row.requeued);
  if (row.requeued) {
    ASSERT_EQ(trips.size(), 1u);
    EXPECT_NE(trips.front(), job);
    const std::vector<std::string> outstanding = amtest::Ids(Stay(patient).OutstandingActions);
    EXPECT_EQ(std::count(outstanding.begin(), outstanding.end(), *action->RuntimeID()), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    GiveBacks, TripGiveBackTest,
    ::testing::Values(GiveBackRow{"InvalidAtTurnTo", GiveBack::InvalidAtTurnTo, true, ActionStates::Pending, true},
                      GiveBackRow{"PausedWhileWalking", GiveBack::PausedWhileWalking, true, ActionStates::Pending, true},
                      GiveBackRow{"AbortedWhileWalking", GiveBack::AbortedWhileWalking, true, ActionStates::Aborted,
                                  false},
                      GiveBackRow{"PausedAfterTheGrab", GiveBack::PausedAfterTheGrab, false, ActionStates::InProgress,
                                  false}),
    [](const ::testing::TestParamInfo<GiveBackRow>& param) { return std::string(param.param.name); });

// Mended: without a room for the action the job read through none; now it
// is valid, and on start an error, the case action is aborted and the job
// ends, the bed untouched.
TEST_F(MoveToExternalJobTest, WithoutARoomTheStartAbortsTheActionAndLeavesTheBed) {
  rooms->externalRooms.clear();
  const Ptr<ActionData> action = QueueTrip("EX_1");
  LogCapture log;
  Nurse* nurse = MakeNurse("Schwester Anna");
  const Ptr<MoveToExternalJob> job = Taken(nurse);
  ASSERT_TRUE(End(job));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "no external room offers the action"));
  EXPECT_EQ(action->State(), ActionStates::Aborted);
  EXPECT_EQ(job->jsm->History, (std::vector<std::string>{"Finish"}));
  EXPECT_FALSE(bed->IsExtern());
  EXPECT_FALSE(bed->IsMoving());
  EXPECT_TRUE(bed->MoveTargetExtern->Free());
  EXPECT_TRUE(Queued<MoveToExternalJob>().empty());
  EXPECT_TRUE(Queued<MoveBackJob>().empty());
}

// ---- an action that ends while the bed rolls, a patient who died

// Mended: "PerformExternalAction" read an action aborted on the way (then
// in no list) through none; now only a Pending one is performed, else the
// patient stays in the bed without end action, and the return (queued only
// once the bed is let go) brings it home. A patient who died before the
// examination: the action is aborted and the bed comes back.
enum class OnTheWay { ActionAborted, PatientDied };
class TripOnTheWayTest : public MoveToExternalJobTest, public ::testing::WithParamInterface<OnTheWay> {};

TEST_P(TripOnTheWayTest, NothingIsPerformedAndTheBedComesBackWithThePatient) {
  const Ptr<ActionData> action = QueueTrip("EX_1");
  Nurse* nurse = MakeNurse("Schwester Anna");
  const Ptr<MoveToExternalJob> job = Taken(nurse);
  ASSERT_TRUE(Reach(job, "MoveBed"));
  LogCapture log;
  if (GetParam() == OnTheWay::ActionAborted) {
    manager->AbortAction(action);
    // One nurse at the bed at a time: no return while it still rolls.
    Frames(2);
    if (!Was(job, "Loose")) {
      EXPECT_TRUE(Queued<MoveBackJob>().empty());
    }
  } else {
    patient->Patient_Data()->SetAlive(PatientData::AliveState::Dead);
  }
  ASSERT_TRUE(End(job));
  EXPECT_EQ(job->jsm->History, kTripRoad);
  EXPECT_EQ(action->State(), ActionStates::Aborted);
  EXPECT_TRUE(provider->notes.empty()) << "no begin, no end";
  EXPECT_EQ(std::dynamic_pointer_cast<ChainJob>(patient->currentAction), nullptr);
  if (GetParam() == OnTheWay::ActionAborted) {
    EXPECT_TRUE(log.ContainsPart(LogLevel::Warning, "stays in the bed and is brought back"));
    // A queued action that is aborted is in no list any more.
    EXPECT_TRUE(log.ContainsPart(LogLevel::Warning, "the action is gone: the patient [" + patient->Name()));
  }
  EXPECT_EQ(room->isUsedBy.Get(), nullptr);
  ASSERT_EQ(Queued<MoveBackJob>().size() + (Current<MoveBackJob>(nurse) != nullptr ? 1u : 0u), 1u);
  ASSERT_TRUE(BedHome());
  EXPECT_TRUE(provider->notes.empty());
}

INSTANTIATE_TEST_SUITE_P(Ends, TripOnTheWayTest, ::testing::Values(OnTheWay::ActionAborted, OnTheWay::PatientDied),
                         [](const ::testing::TestParamInfo<OnTheWay>& param) {
                           return std::string(param.param == OnTheWay::ActionAborted ? "ActionAborted" : "PatientDied");
                         });

// A patient who left the game while being wheeled: hidden, the bed
// destroyed, the room free again.
TEST_F(MoveToExternalJobTest, APatientWhoLeftOnTheWayIsHiddenAndTheBedDestroyed) {
  QueueTrip("EX_1");
  Nurse* nurse = MakeNurse("Schwester Anna");
  const Ptr<MoveToExternalJob> job = Taken(nurse);
  ASSERT_TRUE(Reach(job, "MoveBed"));
  patient->SetPatientActive(false);
  ASSERT_TRUE(End(job));
  Frames(1);
  const auto* hider = patient->GetComponent<DisableRenderer>();
  ASSERT_NE(hider, nullptr);
  EXPECT_TRUE(hider->Hidden());
  EXPECT_EQ(job->GetBed(), nullptr) << "the bed is destroyed";
  EXPECT_EQ(room->isUsedBy.Get(), nullptr);
  EXPECT_TRUE(provider->notes.empty());
}

// ---- unreachable places

// Mended: the unreachable-place rule holds for "Start": a walk to a free
// pusher place that cannot be reached is tried again each game second, and
// the fifth failure (an error naming character and bed) aborts the case
// action; the room is freed and the bed stays.
TEST_F(MoveToExternalJobTest, AnUnreachablePusherPlaceIsRetriedAndTheFifthFailureAbortsTheAction) {
  bed->MoveTargetExtern->GetTransform()->SetPosition({100.0f, 0.0f, 100.0f});
  const Ptr<ActionData> action = QueueTrip("EX_1");
  Nurse* nurse = MakeNurse("Schwester Anna");
  const Ptr<MoveToExternalJob> job = Taken(nurse);
  ASSERT_TRUE(Reach(job, "MTBlocked"));
  Frames(30);
  EXPECT_EQ(job->failedWalks, 1);
  EXPECT_FALSE(Was(job, "TurnTo"));
  LogCapture log;
  for (int second = 0; second < 8 && !job->Finished(); ++second) GameSeconds(1), Frames(5);
  ASSERT_TRUE(End(job));
  EXPECT_EQ(job->failedWalks, MoveToExternalJob::kReachAttempts);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "could not reach the pusher place of the bed [" + bed->ObjectName()));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "the character [" + nurse->Name()));
  EXPECT_EQ(action->State(), ActionStates::Aborted);
  EXPECT_EQ(room->isUsedBy.Get(), nullptr);
  EXPECT_FALSE(bed->IsExtern());
  EXPECT_FALSE(Was(job, "Grab"));
  EXPECT_EQ(job->jsm->History.back(), "Finish");
}

// Mended: the return pushes the bed only once its walk arrived; a walk
// that does not is tried again each game second, and after the fifth
// failure (an error) the bed stays untouched and a fresh return is queued.
TEST_F(MoveToExternalJobTest, TheReturnPushesTheBedOnlyOnceItsWalkArrived) {
  bed->SetExtern();
  bed->MoveTargetExtern->GetTransform()->SetPosition({100.0f, 0.0f, 100.0f});
  const platform::engine::Vector3 at = bed->GetTransform()->Position();
  Nurse* nurse = MakeNurse("Schwester Anna");
  Frames(2);
  auto back = std::make_shared<MoveBackJob>(bed, true);
  nurse->SetJobAndCancelCurrent(back);
  LogCapture log;
  for (int second = 0; second < 10 && !back->Finished(); ++second) GameSeconds(1), Frames(5);
  ASSERT_TRUE(End(back));
  EXPECT_EQ(back->failedWalks, MoveToExternalJob::kReachAttempts);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "could not reach the pusher place of the bed [" + bed->ObjectName()));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "its return is queued again"));
  EXPECT_FALSE(log.Contains(LogLevel::Error, GrabBedAction::kNoPlace));
  EXPECT_FALSE(bed->IsMoving());
  EXPECT_TRUE(bed->IsExtern());
  EXPECT_LT((bed->GetTransform()->Position() - at).Magnitude(), 0.01f);
  ASSERT_TRUE(RunUntil([&] { return Queued<MoveBackJob>().size() == 1u || Current<MoveBackJob>(nurse) != back; }, 5));
}

// ---- the save game

// A trip saved while the bed rolls to the room and loaded again goes on in
// "MoveBed": the bed arrives, the patient is handed over, and the end of
// the action (heard again after the load) brings the bed home.
TEST_F(MoveToExternalJobTest, ATripLoadedInMoveBedGoesOnToTheRoomAndBack) {
  const Ptr<ActionData> action = QueueTrip("EX_1", 2);
  Nurse* nurse = MakeNurse("Schwester Anna");
  const Ptr<MoveToExternalJob> job = Taken(nurse);
  ASSERT_TRUE(Reach(job, "MoveBed"));
  Frames(5);
  ASSERT_EQ(job->jsm->CurrentState(), "MoveBed");
  UniqueIDManager* ids = UniqueIDManager::Instance();
  const Ptr<XmlData> record = job->Save();
  EXPECT_EQ(hosptest::Keys(record), std::vector<std::string>{"Base"});
  const std::string reference = ids->SaveReference(std::static_pointer_cast<platform::Reflectable>(job));
  for (auto& entry : ids->objects_to_save) entry.Reference.reset();
  const auto loaded = std::dynamic_pointer_cast<MoveToExternalJob>(ids->LoadReference(Str(reference)));
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded, job);
  EXPECT_EQ(loaded->State(), NPCActionStates::InProgress);
  EXPECT_EQ(loaded->jsm->CurrentState(), "MoveBed");
  EXPECT_EQ(loaded->jsm->History, job->jsm->History);
  EXPECT_EQ(loaded->GetBed(), bed);
  EXPECT_EQ(loaded->GetPatient(), patient);
  EXPECT_EQ(loaded->GetExternalRoom(), room);
  EXPECT_EQ(loaded->RuntimeID, job->RuntimeID);
  EXPECT_TRUE(loaded->reservedRoom);
  EXPECT_EQ(loaded->agent.Get(), nurse);
  ASSERT_NE(std::dynamic_pointer_cast<MoveBedAction>(loaded->SubAction), nullptr);
  EXPECT_EQ(loaded->SubAction->State(), NPCActionStates::InProgress);
  EXPECT_EQ(loaded->GetPriority(), ActionPriorities::Normal);
  // The loaded job takes the live one's place.
  nurse->currentAction = loaded;
  ASSERT_TRUE(End(loaded));
  EXPECT_EQ(loaded->jsm->History, kTripRoad);
  ASSERT_TRUE(RunUntil([&] { return action->State() == ActionStates::InProgress; }, 10));
  GameSeconds(3);
  ASSERT_EQ(action->State(), ActionStates::Completed);
  ASSERT_TRUE(RunUntil([&] { return provider->notes.size() == 2u; }, 10));
  EXPECT_EQ(room->isUsedBy.Get(), nullptr);
  ASSERT_TRUE(BedHome());
}

// A trip saved after the hand-over (the patient in the room, the nurse
// free) is held by its keeper, which the save game holds: loaded, the keeper
// brings the trip back, it listens to the loaded manager's list again, and
// the end of the room's action gives the end interaction and queues the
// return once; then the keeper goes.
TEST_F(MoveToExternalJobTest, ATripSavedAfterTheHandOverIsKeptAndItsEndBringsTheBedHomeOnce) {
  const Ptr<ActionData> action = QueueTrip("EX_1", 3);
  Nurse* nurse = MakeNurse("Schwester Anna");
  const Ptr<MoveToExternalJob> job = Taken(nurse);
  ASSERT_TRUE(HandedOver(job));
  using Keeper = MoveToExternalJob::Keeper;
  const std::vector<Keeper*> keepers = platform::engine::Object::FindObjectsOfType<Keeper>();
  ASSERT_EQ(keepers.size(), 1u) << "the handed-over trip has an owner the save game holds";
  Keeper* keeper = keepers.front();
  EXPECT_EQ(keeper->job, job);
  EXPECT_NE(UniqueIDManager::Instance()->GetObjectByUniqueID(keeper->ID), nullptr) << "registered, so saved";
  ASSERT_NE(action->State(), ActionStates::Completed);

  UniqueIDManager* ids = UniqueIDManager::Instance();
  const Ptr<SaveGameData> record = keeper->Save();
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->XmlData->Contains("Job"));
  EXPECT_EQ(record->RequiredObjects, std::vector<std::string>{manager->ID}) << "the manager's list loads first";
  // As a load leaves it: the manager's listener list made again (empty),
  // the trip made again from the reference table.
  manager->ActionStateChanged = std::make_shared<OldEventManager>();
  for (auto& entry : ids->objects_to_save) entry.Reference.reset();
  LogCapture log;
  keeper->Load(std::make_shared<LoadGameData>(record.get()));
  const Ptr<MoveToExternalJob> loaded = keeper->job;
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded, job);
  EXPECT_TRUE(loaded->handedOver);
  EXPECT_EQ(loaded->RuntimeID, job->RuntimeID);
  EXPECT_EQ(manager->ActionStateChanged->listener.size(), 1u) << "it listens again";

  ASSERT_TRUE(RunUntil([&] { return action->State() == ActionStates::InProgress; }, 10));
  GameSeconds(3);
  ASSERT_EQ(action->State(), ActionStates::Completed);
  ASSERT_TRUE(RunUntil([&] { return provider->notes.size() == 2u; }, 10));
  EXPECT_EQ(provider->Steps(), (std::vector<std::string>{"begin", "end"}));
  EXPECT_EQ(room->isUsedBy.Get(), nullptr);
  // One return: queued, or taken by the only nurse.
  EXPECT_EQ(Queued<MoveBackJob>().size() + (Current<MoveBackJob>(nurse) != nullptr ? 1u : 0u), 1u);
  ASSERT_TRUE(BedHome());
  Frames(60);
  EXPECT_EQ(provider->notes.size(), 2u) << "the end interaction once";
  EXPECT_TRUE(Queued<MoveBackJob>().empty()) << "the return once";
  EXPECT_TRUE(platform::engine::Object::FindObjectsOfType<Keeper>().empty()) << "the keeper goes";
  EXPECT_TRUE(manager->ActionStateChanged->listener.empty());
  for (const std::string& error : log.Texts(LogLevel::Error)) {
    EXPECT_EQ(error.find("MoveToExternalJob"), std::string::npos) << error;
    EXPECT_EQ(error.find("Keeper"), std::string::npos) << error;
  }
}

}  // namespace
