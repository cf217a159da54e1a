/*
 * Runs the trip of a patient's bed to an external room, hands the patient over to the examination
 * there and queues the bed's return. A state machine leads the nurse to the bed, takes hold of it,
 * rolls it to the room and lets go; until the grab the job can still give the action back to the
 * pool. After the hand-over a listener in the patient's action manager keeps the job alive, and a
 * keeper object carries it through a save game. When the action completes or is aborted, the
 * listener ends the room's interaction and puts a separate return job into a pool. That job waits
 * at the bed until the patient lies in it, then rolls it home.
 */
#include "care/MoveToExternalJob.h"

#include <algorithm>
#include <utility>

#include "baselib/EventManager.h"
#include "baselib/SaveGameData.h"
#include "baselib/UniqueIDManager.h"
#include "care/ActionManager.h"
#include "care/Doctor.h"
#include "care/detail/ActionManagerDetail.h"
#include "care/NurseManagerLogic.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/ERHistory.h"
#include "characters/MoveTarget.h"
#include "characters/PathfindingController.h"
#include "characters/SmallActions.h"
#include "characters/StockActions.h"
#include "game/core/DisableRenderer.h"
#include "game/core/GameEvents.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/BedTransport.h"
#include "hospital/ExternalRoom.h"
#include "hospital/ExternalRoomManager.h"
#include "hospital/IActionManager.h"
#include "hospital/NurseManager.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"

using platform::Log;
using platform::TextOf;
using platform::engine::GameObject;

namespace {

// "-": the next state stays as the success state.
const Str kKeep = std::string();
const Str kFinish = std::string("Finish");

Ptr<NPCAction> Nop() { return std::make_shared<NopAction>(); }

// Gives "name|ID" for the log and "none" for null, so the error paths can pass whatever a handle
// yields.
std::string NameOf(const NPC* npc) { return npc != nullptr ? npc->Name() + "|" + npc->ID : std::string("none"); }
std::string NameOf(const Bed* bed) { return bed != nullptr ? bed->ObjectName() + "|" + bed->ID : std::string("none"); }

// The pool of the bed's patient, else the ward pool.
INurseManagerLogic* PoolFor(PatientController* patient) {
  if (patient != nullptr)
    if (INurseManagerLogic* pool = patient->NurseManager()) return pool;
  // The result can be null as far as the callers are concerned: both test it before they add a
  // job.
  return NurseManager::WardPool();
}

// The listener in the patient's action manager: it holds the trip while
// the examination runs (no one else does once the nurse is free).
class ExternalStateListener : public IKovantEventListener {
public:
  // The manager's list owns the listener and the listener owns the job. The job refers back only
  // through a weak pointer, so they form no ownership cycle.
  explicit ExternalStateListener(Ptr<MoveToExternalJob> job) : m_job(std::move(job)) {}
  EventReturn Raise(OldKovantEventArgs& e) override {
    const Ptr<MoveToExternalJob> job = m_job;  // alive through the call
    return job != nullptr ? job->ExternalStateChanged(e) : EventReturn::RemoveEvent;
  }
  // Nothing of the listener is saved; after loading, the job makes a new one through Listen.
  Ptr<XmlData> Save() override { return nullptr; }
  void Load(const Ptr<XmlData>&) override {}

private:
  Ptr<MoveToExternalJob> m_job;
};

}  // namespace

// ---- creation and references

MoveToExternalJob::MoveToExternalJob(PatientController* patient, std::string runtimeID)
    : RuntimeID(std::move(runtimeID)) {
  ::Bed* b = patient != nullptr ? patient->Bed() : nullptr;
  Bed = b;
  // When the bed names a patient, that one is used even if another was passed in.
  Patient = b != nullptr && b->Patient() != nullptr ? b->Patient() : patient;
  if (patient == nullptr) {
    Log::Error("MoveToExternalJob [" + RuntimeID + "]: made without patient");
    return;
  }
  if (b == nullptr) Log::Error("MoveToExternalJob [" + RuntimeID + "]: the patient [" + patient->ID + "] has no bed");
  // Comes after Patient is set, because CaseAction finds the action through that patient's
  // manager. If no room is found the handle stays null, and OnStart aborts the action.
  if (ExternalRoomManager* rooms = ::Manager::GetManager<ExternalRoomManager>())
    if (const Ptr<ActionData> action = CaseAction()) externalRoom = rooms->GetExternalRoomForAction(action);
}

::Bed* MoveToExternalJob::GetBed() const { return Bed.Get(); }
void MoveToExternalJob::SetBed(::Bed* value) { Bed = value; }
PatientController* MoveToExternalJob::GetPatient() const { return Patient.Get(); }
void MoveToExternalJob::SetPatient(PatientController* value) { Patient = value; }
ExternalRoom* MoveToExternalJob::GetExternalRoom() const { return externalRoom.Get(); }
void MoveToExternalJob::SetExternalRoom(ExternalRoom* value) { externalRoom = value; }
UniqueID* MoveToExternalJob::GetExternalRoomID() const { return externalRoom.Get(); }
// A loaded reference to something other than an ExternalRoom becomes null.
void MoveToExternalJob::SetExternalRoomID(UniqueID* value) { externalRoom = dynamic_cast<ExternalRoom*>(value); }
NPC* MoveToExternalJob::GetDoc() const { return doc.Get(); }
void MoveToExternalJob::SetDoc(NPC* value) { doc = dynamic_cast<Doctor*>(value); }

IActionManager* MoveToExternalJob::Manager() const {
  PatientController* patient = Patient.Get();
  return patient != nullptr ? patient->ActionManager() : nullptr;
}

::NurseManagerLogic* MoveToExternalJob::Pool() const {
  PatientController* patient = Patient.Get();
  // PutBack is called on the concrete class, so a pool of another kind counts as no pool here. The
  // bed's return needs only the interface and goes through PoolFor.
  return patient != nullptr ? dynamic_cast<::NurseManagerLogic*>(patient->NurseManager()) : nullptr;
}

// Looked up by runtime id on each call and not stored, so the callers see the manager's present
// answer. Null when the patient, its manager or the action is missing.
Ptr<ActionData> MoveToExternalJob::CaseAction() const {
  IActionManager* manager = Manager();
  return manager != nullptr ? manager->GetActionByRuntimeID(RuntimeID, true) : nullptr;
}

std::string MoveToExternalJob::ToString() const {
  IActionManager* manager = Manager();
  const Ptr<ActionData> action = manager != nullptr ? manager->GetActionByRuntimeID(RuntimeID, false) : nullptr;
  return "MoveToExternalJob [" + (action ? TextOf(action->ID()) : std::string("?")) + "|" + RuntimeID + "]";
}

std::string MoveToExternalJob::AgentName() const { return NameOf(agent.Get()); }
std::string MoveToExternalJob::BedName() const { return NameOf(Bed.Get()); }

ActionPriorities MoveToExternalJob::GetPriority() const {
  const Ptr<ActionData> action = CaseAction();
  return action ? static_cast<ActionPriorities>(action->Priority()) : ActionPriorities::Normal;
}

std::vector<std::string> MoveToExternalJob::RequiredIDs() const {
  std::vector<std::string> ids;
  // A patient or bed that is gone is left out, so the list can hold two, one or no ids.
  if (const PatientController* patient = Patient.Get()) ids.push_back(patient->ID);
  if (const ::Bed* b = Bed.Get()) ids.push_back(b->ID);
  return ids;
}

// ---- the pool's entry

bool MoveToExternalJob::Valid() {
  // Asked again in the TurnTo and Grab states, because the ward can change while the nurse walks
  // and turns. A false answer there sends the action back to the pool.
  PatientController* patient = Patient.Get();
  // 1. The player treats this patient alone.
  if (patient == nullptr || patient->BlockNPCsFromTreating) return false;
  // 2. The bed is away, moving or attended.
  const ::Bed* b = Bed.Get();
  if (b == nullptr || b->IsExtern() || b->IsMoving() || !b->Staff().empty()) return false;
  // Without a stay, conditions 3 and 5 are skipped and do not make the job invalid.
  const Ptr<ERHistory> stay = patient->GetERHistroy();
  // 3. Something else is to be done at the bed first.
  if (stay != nullptr)
    for (const Ptr<ActionData>& action : stay->OutstandingActions)
      if (action != nullptr && action->Practitioner() != Practitioners::Extern) return false;
  // 4. Someone else stands at the pusher place.
  if (const MoveTarget* spot = b->MoveTargetExtern.Get()) {
    // The job's own nurse may stand there, which is the normal case once the walk is over. With no
    // agent set, an occupant of any kind makes the job invalid.
    const GameObject* occupant = spot->Occupant();
    const NPC* nurse = agent.Get();
    if (occupant != nullptr && (nurse == nullptr || occupant != nurse->GetGameObject())) return false;
  }
  // 5. A running action keeps the patient here.
  if (stay != nullptr)
    for (const Ptr<ActionData>& action : stay->OngoingActions)
      if (action != nullptr && !action->Concurrent()) return false;
  // 6. The room serves another bed.
  if (const ExternalRoom* room = externalRoom.Get()) {
    // OnStart enters this job's bed as the user, so its own reservation passes. A missing room
    // passes too and is dealt with in OnStart.
    const GameObject* user = room->isUsedBy.Get();
    if (user != nullptr && user != b->GetGameObject()) return false;
  }
  return true;
}

// True with no machine, with no current state, and in Start and MTBlocked. It is already false in
// TurnTo and Grab, which is why those two states test for cancelling and free the room themselves.
bool MoveToExternalJob::BeforeTheGrab() const {
  if (!jsm) return true;
  const std::string& state = jsm->CurrentState();
  return state.empty() || state == "Start" || state == "MTBlocked";
}

// The job and its machine carry separate cancel flags; either one is enough.
bool MoveToExternalJob::Cancelled() const { return IsCanceled() || (jsm && jsm->canceled); }

void MoveToExternalJob::FreeReservedRoom() {
  if (!reservedRoom) return;
  // Cleared first, so a second call does nothing. Cancel, pause and the states can each call this
  // without knowing whether another has done so.
  reservedRoom = false;
  ExternalRoom* room = externalRoom.Get();
  if (room == nullptr) return;
  const GameObject* user = room->isUsedBy.Get();
  const ::Bed* b = Bed.Get();
  // The room is released only if it has no user or this job's bed is the user; an entry for
  // another bed stays.
  if (user == nullptr || (b != nullptr && user == b->GetGameObject())) room->isUsedBy = nullptr;
}

void MoveToExternalJob::PutActionBack() {
  PatientController* patient = Patient.Get();
  const Ptr<ActionData> action = CaseAction();
  ::NurseManagerLogic* pool = Pool();
  // All three are needed to queue the action again. If one is missing the failure is only logged,
  // and the action keeps its state.
  if (patient == nullptr || action == nullptr || pool == nullptr) {
    Log::Error(ToString() + ": the action cannot be put back: " +
               (patient == nullptr ? "the patient is gone" : action == nullptr ? "the action is unknown" : "no pool"));
    return;
  }
  pool->PutBack(patient, action);
}

void MoveToExternalJob::AbortCaseAction() const {
  IActionManager* manager = Manager();
  const Ptr<ActionData> action = CaseAction();
  // The abort can come back into this job through ExternalStateChanged before the call returns, so
  // flags that the listener reads must be set beforehand.
  if (manager != nullptr && action != nullptr) manager->AbortAction(action);
}

void MoveToExternalJob::PutBackInQueue() {
  // Once the nurse is past the walk the reservation is kept here, as the bed may already be on its
  // way to the room.
  if (BeforeTheGrab()) FreeReservedRoom();
  // Ends the subscription before the action returns to the pool, so that its later state changes
  // no longer reach this trip.
  StopListening();
  PutActionBack();
}

void MoveToExternalJob::PauseCurrent() {
  if (!BeforeTheGrab()) {
    Log::Info(ToString() + ": the bed of [" + BedName() + "] is on its way: the pause is ignored");
    return;
  }
  // Held: the pool drops its own references while the job winds down.
  const Ptr<NPCAction> self = shared_from_this();
  // Only a running job needs cancelling. OnCancel then stops the machine and frees the room, and
  // the call below covers a job that was not running.
  if (State() == NPCActionStates::InProgress && !IsCanceled()) Cancel();
  FreeReservedRoom();
  // The action is put back here and not by the states: they see the cancel flag and call
  // GiveUp(false), so the action does not go back twice.
  PutActionBack();
}

// ---- lifecycle

void MoveToExternalJob::OnStart() {
  failedWalks = 0;
  m_bedLetGo = false;
  // Must come before the room test, since the branch without a room writes to jsm.
  Build();
  ExternalRoom* room = externalRoom.Get();
  if (room == nullptr) {
    Log::Error(ToString() + ": no external room offers the action of the patient [" +
               NameOf(Patient.Get()) + "]: the action is aborted and the bed stays");
    // Sends the machine straight to its end, so no nurse walks to a bed that has nowhere to go.
    jsm->UpcomingState = kFinish;
    AbortCaseAction();
    return;
  }
  // If another bed uses the room, no reservation is made and the nurse sets out all the same.
  // TurnTo then checks Valid(), and if the room is still taken the action goes back to the pool.
  if (room->isUsedBy.Get() == nullptr) {
    if (::Bed* b = Bed.Get()) {
      room->isUsedBy = b->GetGameObject();
      reservedRoom = true;
    }
  }
}

void MoveToExternalJob::OnCancel() {
  Job::OnCancel();
  // From TurnTo on the machine is left running. TurnTo and Grab test Cancelled() themselves, while
  // the states after the grab do not, so a bed once taken is still brought to the room and let go.
  if (BeforeTheGrab()) {
    if (jsm) jsm->Cancel();
    FreeReservedRoom();
  }
}

// ---- the machine

void MoveToExternalJob::Build() {
  // Both OnStart and Load call Build. A machine that has its states already is kept as it is, with
  // its current state.
  if (!jsm) jsm = std::make_shared<JSM>();
  JSM& m = *jsm;
  if (!m.States().empty()) return;
  using Action = JSM::ActionFunction;
  // The state functions capture this, so the machine must not be run after the job is gone.
  m.Add("Start", [this] { return StartState(); });
  m.Add("MTBlocked", [this] { return BlockedState(); });
  m.Add("TurnTo", [this] { return TurnToState(); });
  m.Add("Grab", [this] { return GrabState(); });
  m.Add("Pull", Action([this] { return std::make_shared<PullBedAction>(Bed.Get()); }), std::string("MoveBed"), kKeep);
  // The bed and the room are read when the state runs and not when the machine is built, so a room
  // set after Build is the one used.
  m.Add("MoveBed", Action([this] {
          auto options = std::make_shared<MoveOptions>();
          options->SlowDownDistance = 0.5f;
          options->lock_target = false;
          options->occupy_target = false;
          ExternalRoom* room = externalRoom.Get();
          MoveTarget* place = room != nullptr ? room->BedMoveTarget.Get() : nullptr;
          return std::make_shared<MoveBedAction>(Bed.Get(), place, options);
        }),
        std::string("Loose"), kKeep);
  m.Add("Loose", Action([] { return std::make_shared<LooseBedAction>(); }), std::string("PerformExternalAction"),
        kKeep);
  // Follows Loose, so the bed has been released when the hand-over or a return is started.
  m.Add("PerformExternalAction", [this] { return PerformExternalActionState(); });
  m.Add("Finish", JSM::FINISH);
}

// Ends the trip before the bed is taken. putBack is false for a cancelled job, whose action is not
// this state's to return, and true when the job itself finds that it cannot go on.
JSM::SC MoveToExternalJob::GiveUp(bool putBack) {
  FreeReservedRoom();
  if (putBack) PutActionBack();
  // Success and failure both lead to Finish, so a release that fails does not hold the job up.
  return JSM::SC(std::make_shared<ReleaseMTAction>(), kFinish, kFinish);
}

JSM::SC MoveToExternalJob::StartState() {
  // OnCancel already frees the room in this state, so only the nurse's move target is released.
  if (Cancelled()) return JSM::SC(std::make_shared<ReleaseMTAction>(), kFinish, kFinish);
  ::Bed* b = Bed.Get();
  MoveTarget* spot = b != nullptr ? b->MoveTargetExtern.Get() : nullptr;
  if (spot == nullptr) {
    Log::Error(ToString() + ": the bed [" + BedName() + "] has no pusher place: the action goes back to the pool");
    return GiveUp(true);
  }
  // A walk that succeeds goes on to TurnTo; one that fails goes to MTBlocked, which tells a taken
  // place from one that cannot be reached.
  return JSM::SC(std::make_shared<MoveAction>(spot, false), std::string("TurnTo"), std::string("MTBlocked"));
}

JSM::SC MoveToExternalJob::BlockedState() {
  if (Cancelled()) return GiveUp(false);
  ::Bed* b = Bed.Get();
  const MoveTarget* spot = b != nullptr ? b->MoveTargetExtern.Get() : nullptr;
  const NPC* nurse = agent.Get();
  const GameObject* occupant = spot != nullptr ? spot->Occupant() : nullptr;
  // Taken by someone else: "TurnTo" finds the job invalid and gives it back.
  if (spot == nullptr || spot->Blocked() ||
      (occupant != nullptr && (nurse == nullptr || occupant != nurse->GetGameObject())))
    return JSM::SC(Nop(), std::string("TurnTo"), kKeep);
  // The place stayed free, so it could not be reached: try again a game
  // second later, and give up after the last try.
  if (++failedWalks < kReachAttempts)
    return JSM::SC(std::make_shared<WaitAction>(kRetrySeconds), std::string("Start"), std::string("Start"));
  // Reached when failedWalks equals kReachAttempts. Each earlier failure waited and went back to
  // Start, so there is one wait fewer than there are attempts.
  Log::Error("MoveToExternalJob: the character [" + AgentName() + "] could not reach the pusher place of the bed [" +
             BedName() + "] " + std::to_string(failedWalks) + " times: the action " + ToString() + " is aborted");
  FreeReservedRoom();
  // Aborted and not put back: the pool would otherwise hand out the same unreachable bed again.
  AbortCaseAction();
  return JSM::SC(std::make_shared<ReleaseMTAction>(), kFinish, kFinish);
}

JSM::SC MoveToExternalJob::TurnToState() {
  // The cancel test comes first because a cancelled job must not put the action back, while an
  // invalid one must.
  if (Cancelled()) return GiveUp(false);
  if (!Valid()) return GiveUp(true);
  return JSM::SC(std::make_shared<TurnToAction>(), std::string("Grab"), kKeep);
}

JSM::SC MoveToExternalJob::GrabState() {
  if (Cancelled()) return GiveUp(false);
  // Turning took time, so the conditions are checked once more. Valid() is also what proves that
  // the bed exists, and the lines below use it without a test.
  if (!Valid()) return GiveUp(true);
  ::Bed* b = Bed.Get();
  // The player's doctor stands at the bed: the bed waits for it.
  if (const MoveTarget* docPlace = b->MoveTargetDoc.Get(); docPlace != nullptr && docPlace->Occupant() != nullptr)
    return jsm->WAIT();
  // Comes after the last validity check, because Valid() refuses a bed that is extern.
  b->SetExtern();
  // From here the end of the action is heard while the bed rolls, but ExternalStateChanged does
  // not act on it until m_bedLetGo is set.
  Listen();
  return JSM::SC(std::make_shared<GrabBedAction>(), std::string("Pull"), kKeep);
}

JSM::SC MoveToExternalJob::PerformExternalActionState() {
  // Set before anything else, because the abort for a dead patient below reaches
  // ExternalStateChanged, which brings the bed back only when this flag is set.
  m_bedLetGo = true;
  const JSM::SC end(nullptr, kKeep, kKeep);
  PatientController* patient = Patient.Get();
  ExternalRoom* room = externalRoom.Get();
  if (patient == nullptr || !patient->PatientActive()) {
    // The patient left the game on the way: hidden, the bed removed.
    if (patient != nullptr) {
      auto* hider = patient->GetComponent<DisableRenderer>();
      if (hider == nullptr) hider = patient->GetGameObject()->AddComponent<DisableRenderer>();
      hider->Hide(true);
    }
    // The bed is about to be destroyed, so an end of the action must no longer start a return for
    // it.
    StopListening();
    // The bed goes, so the room serves it no longer.
    if (room != nullptr && (room->isUsedBy.Get() == nullptr ||
                            (Bed.Get() != nullptr && room->isUsedBy.Get() == Bed.Get()->GetGameObject())))
      room->isUsedBy = nullptr;
    reservedRoom = false;
    // Destroyed last, since the room test above still compares against the bed's object. The
    // registry does it where one exists, and the engine otherwise.
    if (::Bed* b = Bed.Get()) {
      if (UniqueIDManager* registry = UniqueIDManager::Existing()) registry->Destroy(b);
      else platform::engine::Object::Destroy(b->GetGameObject());
    }
    return end;
  }
  if (PatientManager* registry = PatientManager::Current()) registry->PatientEntersExtern(patient);
  const Ptr<ActionData> action = CaseAction();
  // Only a pending action can be performed. The listener ignored an end that came while the bed
  // rolled, so this is where it is noticed.
  if (action == nullptr || action->State() != ActionStates::Pending || room == nullptr) {
    // Ended (or given away) while the bed rolled: nothing to perform, the
    // patient stays in the bed and goes back.
    Log::Warning(ToString() + ": the action is " +
                 (action == nullptr ? std::string("gone")
                                    : room == nullptr ? std::string("without room")
                                                      : "no longer pending (" +
                                                            std::string(care::detail::StateName(action->State())) + ")") +
                 ": the patient [" + NameOf(patient) + "] stays in the bed and is brought back");
    StopListening();
    // The patient has not left the bed, so the return job is told not to wait.
    MoveBackFromExternalAction(true);
    return end;
  }
  if (!patient->Alive()) {
    // The abort reaches the listener, which brings the bed back.
    Listen();
    AbortCaseAction();
    // ExternalStateChanged resets m_listener when it has queued the return. A listener that is
    // still there was not reached by the abort, so the return is queued here; the test keeps the
    // bed from getting two return jobs.
    if (!m_listener.expired()) {
      StopListening();
      MoveBackFromExternalAction(true);
    }
    return end;
  }
  NPC* runner = patient;
  if (action->ID() == Str(kColleagueAction)) {
    doc = nullptr;
    for (Doctor* colleague : platform::engine::Object::FindObjectsOfType<Doctor>()) {
      // The player's own doctor is passed over; the first other doctor found is taken.
      if (colleague->GetGameObject()->CompareTag(kPlayerTag)) continue;
      doc = colleague;
      break;
    }
    if (Doctor* colleague = doc.Get()) {
      runner = colleague;
      // Remembered, and saved, so that GiveEndAction asks the same character to end the
      // interaction who began it.
      colleagueRuns = true;
    } else {
      Log::Error(ToString() + ": no colleague doctor is in the scene: the patient [" + NameOf(patient) +
                 "] runs the room's interaction itself");
    }
  }
  // Holds also when a colleague was wanted but none was found; the patient then does the
  // interaction alone.
  if (runner == patient) {
    if (auto* animator = patient->GetComponentInChildren<platform::engine::Animator>())
      animator->SetTrigger(kActionFinishedTrigger);
    if (auto* follower = patient->GetComponent<PathfindingController>()) follower->SetEnabled(true);
  }
  // A loaded trip listens again here.
  Listen();
  // Changes how the trip ends: GiveEndAction now has an interaction to end, and the return job
  // waits for the patient to be back in bed. Set before the keeper is made and before the runner
  // gets its job.
  handedOver = true;
  Keep();
  // The lambda holds a handle and a copy of the id instead of this, so it neither keeps the job
  // alive nor depends on it when it runs.
  const platform::engine::Handle<PatientController> who(patient);
  const std::string runtimeID = RuntimeID;
  auto perform = std::make_shared<LambdaAction>([who, runtimeID] {
    PatientController* p = who.Get();
    IActionManager* manager = p != nullptr ? p->ActionManager() : nullptr;
    if (manager == nullptr) {
      Log::Error("MoveToExternalJob [" + runtimeID + "]: the patient or its action manager is gone: nothing is performed");
      return;
    }
    const Ptr<ActionData> a = manager->GetActionByRuntimeID(runtimeID, true);
    if (a == nullptr) return;
    // The action may have ended while the room's interaction was beginning, so its state is tested
    // again just before it is performed.
    if (a->State() != ActionStates::Pending) {
      Log::Warning("MoveToExternalJob [" + runtimeID + "]: the action is no longer pending: it is not performed");
      return;
    }
    manager->PerformActionOnPatient(a, nullptr);
  });
  // The room's interaction is queued ahead of the action, so the examination starts only after the
  // runner has had its turn at the room.
  runner->SetJobAndCancelCurrent(
      std::make_shared<ChainJob>(true, std::vector<Ptr<NPCAction>>{room->BeginInteraction(patient), perform}));
  return end;
}

// ---- the action-state listener

void MoveToExternalJob::Listen() {
  // ActionStateChanged is used through the concrete ActionManager, so another kind of manager
  // counts as none here.
  auto* manager = dynamic_cast<ActionManager*>(Manager());
  if (manager == nullptr) {
    Log::Error(ToString() + ": the patient has no action manager: the end of the action is not heard");
    return;
  }
  if (!manager->ActionStateChanged) manager->ActionStateChanged = std::make_shared<OldEventManager>();
  auto& listed = manager->ActionStateChanged->listener;
  // The Grab and hand-over states both call Listen, and this keeps one listener between them. The
  // list is searched too, because a manager with a new list would not hold the old listener even
  // if it still exists.
  if (const auto current = m_listener.lock(); current && std::find(listed.begin(), listed.end(), current) != listed.end())
    return;
  auto listener = std::make_shared<ExternalStateListener>(std::static_pointer_cast<MoveToExternalJob>(shared_from_this()));
  manager->ActionStateChanged->Add(listener);
  // Kept weakly, so a listener that the manager drops is released and with it the listener's hold
  // on this job.
  m_listener = listener;
}

void MoveToExternalJob::StopListening() {
  DropKeeper();
  // This local copy keeps the listener, and through it the job, alive while the manager's list
  // lets go of it.
  const auto current = m_listener.lock();
  m_listener.reset();
  if (current == nullptr) return;
  if (auto* manager = dynamic_cast<ActionManager*>(Manager()); manager != nullptr && manager->ActionStateChanged)
    manager->ActionStateChanged->Remove(current.get());
}

EventReturn MoveToExternalJob::ExternalStateChanged(OldKovantEventArgs& args) {
  const auto* changed = dynamic_cast<const ActionManager::EEArgs_ActionStateChanged*>(&args);
  // The manager reports the patient's other actions here as well; only this trip's runtime id
  // counts.
  if (changed == nullptr || changed->Action == nullptr || changed->Action->RuntimeID() != Str(RuntimeID))
    return EventReturn::ContinueListening;
  const ActionStates state = changed->Action->State();
  if (state != ActionStates::Aborted && state != ActionStates::Completed) return EventReturn::ContinueListening;
  // Still on its way: the hand-over step sees the ended action and brings
  // the bed back once it is let go.
  if (!m_bedLetGo) return EventReturn::ContinueListening;
  // The room's interaction is ended before the return is queued, as the patient needs it to get
  // back to the bed.
  GiveEndAction();
  // The RemoveEvent result takes the listener off the list, so StopListening is not needed. The
  // empty pointer also tells the hand-over state that the return has been dealt with.
  m_listener.reset();
  // Before the hand-over the patient is still in the bed, so handedOver == false becomes
  // patientInBed == true and the return does not wait.
  MoveBackFromExternalAction(!handedOver);
  DropKeeper();
  return EventReturn::RemoveEvent;
}

// ---- the keeper

void MoveToExternalJob::RegisterContent() {
  // Keep calls this for each trip; the template is registered the first time only.
  if (platform::engine::TemplateCatalogue::Contains(kKeeperTemplate)) return;
  platform::engine::TemplateCatalogue::Register(kKeeperTemplate,
                                                [](GameObject& root) { root.AddComponent<Keeper>(); });
}

void MoveToExternalJob::Keep() {
  // A trip has one keeper; a resumed trip got its own from Resume.
  if (m_keeper) return;
  UniqueIDManager* registry = UniqueIDManager::Existing();
  if (registry == nullptr) {
    Log::Error(ToString() + ": there is no UniqueIDManager: the trip is not kept in a save game");
    return;
  }
  RegisterContent();
  GameObject* made = registry->Instantiate(kKeeperTemplate);
  auto* keeper = made != nullptr ? made->GetComponent<Keeper>() : nullptr;
  if (keeper == nullptr) {
    Log::Error(ToString() + ": the template [" + kKeeperTemplate + "] made no keeper");
    return;
  }
  // The keeper owns the job, while the job has only a handle to the keeper, so neither holds the
  // other in a cycle.
  keeper->job = std::static_pointer_cast<MoveToExternalJob>(shared_from_this());
  m_keeper = keeper;
}

void MoveToExternalJob::DropKeeper() {
  Keeper* keeper = m_keeper.Get();
  // Cleared before the keeper is destroyed, so a further call finds nothing to drop.
  m_keeper = nullptr;
  if (keeper == nullptr) return;
  // Gives up the keeper's share of this job. During an event the copy held by the listener's Raise
  // still keeps the job alive.
  keeper->job = nullptr;
  if (UniqueIDManager* registry = UniqueIDManager::Existing()) registry->Destroy(keeper);
  else platform::engine::Object::Destroy(keeper->GetGameObject());
}

void MoveToExternalJob::Resume(Keeper* keeper) {
  m_keeper = keeper;
  // Kept only after the hand-over: the bed was let go.
  m_bedLetGo = true;
  Listen();
}

Ptr<SaveGameData> MoveToExternalJob::Keeper::Save() {
  auto data = std::make_shared<SaveGameData>();
  data->BaseData = UniqueID::Save();
  UniqueIDManager* registry = UniqueIDManager::Existing();
  // Without a job or a registry only the base data is saved; a keeper loaded from that finds no
  // trip and is removed.
  if (job == nullptr || registry == nullptr) return data;
  // The job is stored as a reference through the registry, and Load turns that reference back into
  // an object.
  data->XmlData->Add("Job", Str(registry->SaveReference(std::static_pointer_cast<platform::Reflectable>(job))));
  // The manager's listener list is made again by its own load: the trip
  // listens to the loaded one.
  if (const UniqueID* manager = job->Manager()) data->Save_uID_Ref("Manager", manager);
  return data;
}

void MoveToExternalJob::Keeper::Load(const Ptr<LoadGameData>& data) {
  UniqueID::Load(data ? data->BaseData : nullptr);
  UniqueIDManager* registry = UniqueIDManager::Existing();
  const Str saved = data && data->XmlData ? data->XmlData->GetStr("Job") : Str();
  // A missing entry, a missing registry and an object of another class all end as null and take
  // the same way out.
  job = registry != nullptr ? std::dynamic_pointer_cast<MoveToExternalJob>(registry->LoadReference(saved)) : nullptr;
  if (job == nullptr) {
    Log::Error("MoveToExternalJob::Keeper [" + ID + "] holds no trip: it is removed");
    // The keeper destroys itself here, so the return must follow without touching its members.
    if (registry != nullptr) registry->Destroy(this);
    return;
  }
  job->Resume(this);
}

void MoveToExternalJob::GiveEndAction() {
  // Before the hand-over nobody has begun the room's interaction, so there is none to end.
  if (!handedOver) return;
  PatientController* patient = Patient.Get();
  ExternalRoom* room = externalRoom.Get();
  if (patient == nullptr || room == nullptr) {
    Log::Error(ToString() + ": the " + (patient == nullptr ? "patient" : "room") +
               " is gone: the room's end action is not given");
    return;
  }
  if (colleagueRuns) {
    // Cleared before the colleague is looked up, so the flag is spent even if the doctor is gone.
    colleagueRuns = false;
    if (Doctor* colleague = doc.Get()) {
      colleague->SetJobAndCancelCurrent(room->EndInteraction(patient));
      doc = nullptr;
      return;
    }
    Log::Error(ToString() + ": the colleague doctor who began the room's interaction is gone: the patient [" +
               NameOf(patient) + "] ends it itself");
  }
  // Reached when the patient began the interaction, and as the fallback when the colleague is
  // gone.
  patient->SetJobAndCancelCurrent(room->EndInteraction(patient));
}

// ---- the return

void MoveToExternalJob::MoveBackFromExternalAction(bool patientInBed) {
  // The room is freed whether or not this job made the reservation, so the next bed can be brought
  // while this one waits for its way home.
  if (ExternalRoom* room = externalRoom.Get()) room->isUsedBy = nullptr;
  reservedRoom = false;
  ::Bed* b = Bed.Get();
  if (b == nullptr) {
    Log::Error(ToString() + ": the bed is gone: there is nothing to bring back");
    return;
  }
  INurseManagerLogic* pool = PoolFor(Patient.Get());
  if (pool == nullptr) {
    Log::Error(ToString() + ": no pool for the return of the bed [" + BedName() + "]");
    return;
  }
  // The return is a job of its own in the pool, since the nurse who brought the bed has been free
  // from the moment it was let go.
  pool->AddJob(std::make_shared<MoveBackJob>(b, patientInBed));
}

MoveToExternalJob::MoveBackJob::MoveBackJob(::Bed* b, bool inBed) : bed(b), patientInBed(inBed) {
  // A cancelled return would leave the bed away from its spot, with no other job to fetch it.
  allowCancel = false;
  MoveTarget* pusherPlace = b != nullptr ? b->MoveTargetExtern.Get() : nullptr;
  BedParking* home = b != nullptr ? b->RoomTarget.Get() : nullptr;
  if (home == nullptr) Log::Error("MoveToExternalJob: the bed [" + NameOf(b) + "] has no bed spot to go back to");
  // The order matters in two ways: the nurse holds the bed before waiting for the patient and
  // moves only afterwards, and WalkFailed recognises the first walk by the turn and the grab that
  // follow it.
  action_queue = {
      std::make_shared<MoveAction>(pusherPlace, nullptr),
      std::make_shared<TurnToAction>(pusherPlace),
      std::make_shared<GrabBedAction>(),
      std::make_shared<WaitForPatientInBedAction>(b, inBed),
      std::make_shared<MoveBedAction>(b, home != nullptr ? home->Target.Get() : nullptr,
                                      home != nullptr ? home->GetMoveOptions() : nullptr),
      std::make_shared<LooseBedAction>(),
      std::make_shared<ReleaseMTAction>(),
      std::make_shared<EventAction>(std::make_shared<IDEvent>(b, "BedBackInRoom")),
      std::make_shared<CheckCharacterState>(),
  };
}

::Bed* MoveToExternalJob::MoveBackJob::GetBed() const { return bed.Get(); }
void MoveToExternalJob::MoveBackJob::SetBed(::Bed* value) { bed = value; }

bool MoveToExternalJob::MoveBackJob::WalkFailed() const {
  // There is no previous action before the first step, and one that finished normally is no
  // failure.
  if (!PreviousAction || PreviousAction->State() != NPCActionStates::Aborted) return false;
  // After an aborted first walk the queue starts with the turn and the grab, which gives true.
  // After a later step, such as rolling the bed, the queue starts with something else, which gives
  // false.
  if (dynamic_cast<const MoveAction*>(PreviousAction.get()) == nullptr) return false;
  // Only the walk of the chain's start: the turn and the grab are next.
  return action_queue.size() >= 2 && dynamic_cast<const TurnToAction*>(action_queue[0].get()) != nullptr &&
         dynamic_cast<const GrabBedAction*>(action_queue[1].get()) != nullptr;
}

Ptr<NPCAction> MoveToExternalJob::MoveBackJob::OnGetNext() {
  if (WalkFailed()) {
    if (++failedWalks >= kReachAttempts) return GiveUp();
    ::Bed* b = bed.Get();
    // Pushed in reverse: the walk first and then the wait in front of it, so the queue reads wait,
    // walk, turn, grab. When the wait is over it is the previous action and not the walk, so one
    // failure is counted once.
    action_queue.push_front(std::make_shared<MoveAction>(b != nullptr ? b->MoveTargetExtern.Get() : nullptr, nullptr));
    action_queue.push_front(std::make_shared<WaitAction>(kRetrySeconds));
  }
  return ChainJob::OnGetNext();
}

Ptr<NPCAction> MoveToExternalJob::MoveBackJob::GiveUp() {
  ::Bed* b = bed.Get();
  Log::Error("MoveToExternalJob: the character [" + NameOf(agent.Get()) + "] could not reach the pusher place of the bed [" +
             NameOf(b) + "] " + std::to_string(failedWalks) + " times: the bed is not moved, its return is queued again");
  // Replaces what is left of the chain, so that the nurse does not go on to grab a bed out of
  // reach.
  action_queue = {std::make_shared<ReleaseMTAction>(), std::make_shared<CheckCharacterState>()};
  if (b != nullptr) {
    // The new job takes over patientInBed, so it still waits for a patient who is not back yet.
    if (INurseManagerLogic* pool = PoolFor(b->Patient())) pool->AddJob(std::make_shared<MoveBackJob>(b, patientInBed));
  }
  return ChainJob::OnGetNext();
}

// ---- WaitForPatientInBedAction

MoveToExternalJob::WaitForPatientInBedAction::WaitForPatientInBedAction(::Bed* b, bool inBed)
    : bed(b), patientInBed(inBed) {
  if (b != nullptr) m_patient = b->Patient();
  // Subscribes on construction and not in OnStart, because the patient may get into bed while the
  // nurse is still walking there.
  if (!patientInBed) Listen();
}

// The delegate captures this, so it has to leave the bus before the action is gone.
MoveToExternalJob::WaitForPatientInBedAction::~WaitForPatientInBedAction() { StopListening(); }

::Bed* MoveToExternalJob::WaitForPatientInBedAction::GetBed() const { return bed.Get(); }
void MoveToExternalJob::WaitForPatientInBedAction::SetBed(::Bed* value) { bed = value; }

void MoveToExternalJob::WaitForPatientInBedAction::Listen() {
  if (m_listening) return;
  // Stored as a member because the removal has to pass the same delegate that was added.
  m_listener = BWKDelegate([this](BWKEventArgs& e) { OnPatientEnteredBed(e); }, "OnPatientEnteredBed");
  EventManager::AddListener<Brindlewood::KOVANT::Events::KovantEvents::PatientEnteredBed>(m_listener);
  m_listening = true;
}

void MoveToExternalJob::WaitForPatientInBedAction::StopListening() {
  if (!m_listening) return;
  m_listening = false;
  EventManager::RemoveListener<Brindlewood::KOVANT::Events::KovantEvents::PatientEnteredBed>(m_listener);
}

void MoveToExternalJob::WaitForPatientInBedAction::OnPatientEnteredBed(BWKEventArgs& e) {
  const auto* entered = dynamic_cast<const Brindlewood::KOVANT::Events::KovantEvents::KovantEventArgs*>(&e);
  const PatientController* patient = entered != nullptr ? entered->Patient.Get() : nullptr;
  const ::Bed* b = bed.Get();
  // Matched by bed: an event of a patient who belongs to another bed is ignored.
  if (patient == nullptr || b == nullptr || patient->Bed() != b) return;
  // Only noted here; the next OnUpdate finishes the action. If the event comes before the action
  // has started, the flag waits for it.
  patientInBed = true;
  StopListening();
}

void MoveToExternalJob::WaitForPatientInBedAction::OnStart() {
  // Covers a bed that had no patient yet when the chain was built.
  if (m_patient.Get() == nullptr)
    if (::Bed* b = bed.Get()) m_patient = b->Patient();
}

void MoveToExternalJob::WaitForPatientInBedAction::Stop(const std::string& why) {
  Log::Warning("WaitForPatientInBedAction: " + why + ": the bed [" + NameOf(bed.Get()) + "] goes home without waiting");
  StopListening();
  // Finishes and does not abort, so the chain goes on and the bed is taken home without the
  // patient.
  Finish();
}

void MoveToExternalJob::WaitForPatientInBedAction::OnUpdate() {
  // Tested before the bed and the patient, so a return with the patient already in bed finishes at
  // the first update.
  if (patientInBed) {
    StopListening();
    Finish();
    return;
  }
  ::Bed* b = bed.Get();
  if (b == nullptr) {
    Stop("the bed is gone");
    return;
  }
  PatientController* patient = m_patient.Get();
  if (patient == nullptr) {
    Stop("the patient of the bed is gone");
    return;
  }
  const std::string who = "the patient [" + NameOf(patient) + "]";
  if (!patient->Alive()) return Stop(who + " died");
  if (!patient->PatientActive()) return Stop(who + " left the game");
  // The bed may have been given to another patient meanwhile; waiting for the remembered one would
  // then have no end.
  if (b->Patient() != patient) return Stop(who + " no longer belongs to the bed");
  const auto* animator = patient->GetComponentInChildren<platform::engine::Animator>();
  // A second way to notice the patient besides the event: the lying animation state on layer 0
  // ends the wait too.
  if (animator != nullptr && animator->GetCurrentAnimatorStateInfo(0).IsName(kLyingState)) {
    StopListening();
    Finish();
  }
}

void MoveToExternalJob::WaitForPatientInBedAction::Load(const Ptr<XmlData>& data) {
  NPCAction::Load(data);
  // The patient is not saved with this action but taken from the bed again.
  if (::Bed* b = bed.Get()) m_patient = b->Patient();
  // An action saved while still waiting has to subscribe again; one that is done or has its
  // patient must not.
  if (!patientInBed && !Finished()) Listen();
}

// ---- save game

Ptr<XmlData> MoveToExternalJob::Save() {
  auto node = std::make_shared<XmlData>();
  node->Add("Base", Job::Save());
  return node;
}

void MoveToExternalJob::Load(const Ptr<XmlData>& data) {
  // The state functions cannot be saved, so the machine is built before the base class loads the
  // saved data into the job.
  Build();
  Job::Load(data ? data->GetXmlData("Base") : nullptr);
  // Assumes that the bed is not let go yet. For a trip saved after the hand-over, its keeper calls
  // Resume and sets the flag again.
  m_bedLetGo = false;
}

// The texts are the names under which the values are saved, so renaming one breaks the link to
// existing save games. The listener, the keeper handle and m_bedLetGo are not listed, because
// loading sets them up again.
void MoveToExternalJob::Describe(platform::TypeModule& m) {
  m.Class<MoveToExternalJob>("MoveToExternalJob")
      .Base<Job>()
      .Property("Bed", &MoveToExternalJob::GetBed, &MoveToExternalJob::SetBed)
      .Save()
      .Property("Patient", &MoveToExternalJob::GetPatient, &MoveToExternalJob::SetPatient)
      .Save()
      .Field("RuntimeID", &MoveToExternalJob::RuntimeID)
      .Save()
      .Field("jsm", &MoveToExternalJob::jsm)
      .Save()
      .Property("externalRoom", &MoveToExternalJob::GetExternalRoomID, &MoveToExternalJob::SetExternalRoomID)
      .Save()
      .Property("doc", &MoveToExternalJob::GetDoc, &MoveToExternalJob::SetDoc)
      .Save()
      .Field("failedWalks", &MoveToExternalJob::failedWalks)
      .Save()
      .Field("reservedRoom", &MoveToExternalJob::reservedRoom)
      .Save()
      .Field("handedOver", &MoveToExternalJob::handedOver)
      .Save()
      .Field("colleagueRuns", &MoveToExternalJob::colleagueRuns)
      .Save();
  m.Class<MoveBackJob>("MoveBackJob")
      .Base<ChainJob>()
      .Property("bed", &MoveBackJob::GetBed, &MoveBackJob::SetBed)
      .Save()
      .Field("failedWalks", &MoveBackJob::failedWalks)
      .Save()
      .Field("patientInBed", &MoveBackJob::patientInBed)
      .Save();
  m.Class<WaitForPatientInBedAction>("WaitForPatientInBedAction")
      .Base<NPCAction>()
      .Property("bed", &WaitForPatientInBedAction::GetBed, &WaitForPatientInBedAction::SetBed)
      .Save()
      .Field("patientInBed", &WaitForPatientInBedAction::patientInBed)
      .Save();
}
