/*
 * Brings a patient to a named bed, keeps the patient there and gets the patient up again.
 * AssignPatientToRoom waits until the named spot is ready and answers with a GoToBedJob, which
 * steps through iState: walk, begin the bed's place, lie until cancelled, then end and release the
 * place. GetIntoBed and GetOutOfBed do the physical part: they link patient and bed, switch
 * collider and path follower, and trigger the animator. Each of those two finishes only when the
 * animator or the path follower reports the expected state.
 */
#include "hospital/PatientBedJobs.h"

#include <memory>
#include <typeinfo>
#include <utility>

#include "baselib/EventManager.h"
#include "characters/IPathfinding.h"
#include "characters/Move.h"
#include "characters/MoveTarget.h"
#include "characters/PathfindingController.h"
#include "characters/PatientProperties.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "game/core/GameEvents.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/BedParkingState.h"
#include "hospital/PatientController.h"
#include "hospital/Room.h"
#include "hospital/TreatmentRoom.h"
#include "platform/core/Log.h"
#include "platform/engine/Collider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMeshAgent.h"

using platform::Log;
using platform::engine::Animator;
using platform::engine::Transform;

namespace {

std::string AgentName(const NPCAction& action) {
  const NPC* npc = action.agent.Get();
  return npc != nullptr ? npc->GetGameObject()->Name() : std::string("none");
}

std::string ObjectName(const platform::engine::Component* component) {
  return component != nullptr ? component->GetGameObject()->Name() : std::string("-");
}

// The patient on the bed, else the action's agent as a patient.
PatientController* PatientOf(const Bed* bed, const NPCAction& action) {
  if (bed != nullptr)
    if (PatientController* lying = bed->Patient()) return lying;
  return dynamic_cast<PatientController*>(action.agent.Get());
}

// Switches a patient's tap volume, its navigation agent and its path
// follower; each may be absent.
void SetCollider(PatientController& patient, bool on) {
  if (auto* collider = patient.GetComponent<platform::engine::Collider>()) collider->SetEnabled(on);
}
void SetPathFollower(PatientController& patient, bool on) {
  if (auto* follower = patient.GetComponent<PathfindingController>()) follower->SetEnabled(on);
}

}  // namespace

// ---- GoToBedJob ----------------------------------------------------------------------

GoToBedJob::GoToBedJob(::Bed* bed) : dst_bed(bed) {}

Ptr<NPCAction> GoToBedJob::OnGetNext() {
  ::Bed* bed = dst_bed.Get();
  // In kDone the bed is no longer needed, so losing it then is no error and the switch below
  // simply finishes.
  if (bed == nullptr && iState != kDone) {
    Log::Error("GoToBedJob of [" + AgentName(*this) + "]: the bed is gone; the job ends");
    iState = kDone;
    return FINISH;
  }
  MoveTarget* place = bed != nullptr ? bed->MoveTargetPatient.Get() : nullptr;
  switch (iState) {
    case kWalking: {
      if (IsCanceled()) {
        Log::Error(kNeverHappens);
        return FINISH;
      }
      auto options = std::make_shared<MoveOptions>();
      options->FollowTargetIfMoving = true;
      options->lock_target = true;
      options->allowSameTarget = false;
      // The state names what comes after the returned action, so it is advanced before the walk is
      // handed out; otherwise the next round would start the same walk again.
      iState = kArrived;
      return std::make_shared<MoveAction>(place, std::move(options));
    }
    case kArrived:
      if (IsCanceled()) {
        // Still on the way: the place is released without getting up.
        iState = kDone;
        return std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{std::make_shared<ReleaseMTAction>(),
                                                                      std::make_shared<CheckCharacterState>()});
      }
      iState = kLying;
      return std::make_shared<MTBeginJob>(place);
    // This state hands out pauses round after round. OnCancel leads out of it through kGettingUp,
    // and a vanished bed ends the job above.
    case kLying:
      if (PatientController* patient = AgentAsPatient()) patient->AllowReceptionDragDrop = true;
      return WAIT();
    case kGettingUp:
      // The chain puts MTEndJob ahead of the release, so the place stays taken until the patient
      // has left it.
      iState = kDone;
      return std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{
          std::make_shared<MTEndJob>(place), std::make_shared<ReleaseMTAction>(),
          std::make_shared<CheckCharacterState>()});
    default: return FINISH;
  }
}

void GoToBedJob::OnUpdate() {
  if (!KeepLying()) Job::OnUpdate();
}

// A shortcut for a patient who just lies there. Each test confirms a part of the state that a full
// round would leave as it is, and one failed test sends OnUpdate to the full round. A needless
// false therefore costs only time, while a wrong true would skip real work; any new step in the
// kLying round has to be mirrored here.
bool GoToBedJob::KeepLying() {
  // The round it stands for (Job's fast update): the pause counts to its
  // end and finishes; it is retired (no clean-up action, the previous action
  // is the pause); OnGetNext (kLying, a live bed) marks the agent and hands
  // out the pause reset; it takes the agent, starts (a live agent: no
  // error) and counts once. What is left: the pause in progress at count 1
  // with the agent, sub-action and previous action the pause, the mark set.
  if (iState != kLying || !EnableFastUpdate) return false;
  NopAction* pause = wait.get();
  if (pause == nullptr || SubAction.get() != pause || PreviousAction.get() != pause) return false;
  // Classes of their own may do more in any of the round's steps.
  if (typeid(*this) != typeid(GoToBedJob) || typeid(*pause) != typeid(NopAction)) return false;
  if (pause->c != 1 || pause->NPCAction::State() != NPCActionStates::InProgress) return false;
  if (dst_bed.Get() == nullptr) return false;
  NPC* npc = agent.Get();
  if (npc == nullptr || pause->agent.Get() != npc) return false;
  // The full round sets this mark each time, so the shortcut has to set it too, in case something
  // cleared it in between.
  if (PatientController* patient = AgentAsPatient()) patient->AllowReceptionDragDrop = true;
  return true;
}

PatientController* GoToBedJob::AgentAsPatient() {
  NPC* npc = agent.Get();
  // The cast is repeated only when the agent changes. The null test is needed as well: with no
  // agent now and the remembered one destroyed, both sides would be null and equal, and the old
  // patient would be returned.
  if (npc == nullptr || npc != m_castAgent.Get()) {
    m_castAgent = npc;
    m_castPatient = dynamic_cast<PatientController*>(npc);
  }
  return m_castPatient;
}

// The state changes before the base handles the cancel, so the next round finds kGettingUp. A job
// in kArrived keeps its state, and OnGetNext notices the cancel there and releases the place.
void GoToBedJob::OnCancel() {
  // A lying patient gets up before the job ends; a walking one only stops.
  if (iState == kLying) iState = kGettingUp;
  Job::OnCancel();
}

// The room is reached through the bed's parking spot. A missing link at any point shows as "-", so
// a vanished bed reads " Room: - Bed: -".
std::string GoToBedJob::ToString() const {
  const ::Bed* bed = dst_bed.Get();
  const BedParking* home = bed != nullptr ? bed->RoomTarget.Get() : nullptr;
  const Room* room = home != nullptr ? home->Room.Get() : nullptr;
  return NPCAction::ToString() + " Room: " + ObjectName(room) + " Bed: " + ObjectName(bed);
}

// ---- AssignPatientToRoom -------------------------------------------------------------

AssignPatientToRoom::AssignPatientToRoom(TreatmentRoom* r, BedParking* spot)
    : room(r), bedname(spot != nullptr ? spot->BedName : std::string()) {}

AssignPatientToRoom::AssignPatientToRoom(TreatmentRoom* r, std::string bedName) : room(r), bedname(std::move(bedName)) {}

Ptr<NPCAction> AssignPatientToRoom::OnGetNext() {
  if (IsCanceled()) return FINISH;
  TreatmentRoom* treatmentRoom = room.Get();
  if (treatmentRoom == nullptr) {
    Log::Error("AssignPatientToRoom of [" + AgentName(*this) + "]: the room of bed [" + bedname +
               "] is gone; the job ends");
    return FINISH;
  }
  // Only the name is kept, so the spot is looked up again each round and the job holds no pointer
  // to it while waiting.
  BedParking* spot = treatmentRoom->BedSpot(bedname);
  if (spot == nullptr) {
    // No spot will ever carry the name: waiting would last for ever.
    Log::Error("AssignPatientToRoom of [" + AgentName(*this) + "]: room [" + treatmentRoom->GetGameObject()->Name() +
               "] has no bed spot named [" + bedname + "]; the job ends");
    return FINISH;
  }
  if (spot->State() != BedParkingState::Ready) return WAIT();
  ::Bed* bed = spot->Bed();
  // An occupied bed is logged, but the job goes on.
  if (bed != nullptr)
    if (PatientController* lying = bed->Patient())
      Log::Error("BedSpot [" + spot->ID + kOccupiedMiddle + lying->ID + "]");
  // A ready spot may have no bed. The new job then gets null, logs that the bed is gone and ends
  // on its first round.
  return std::make_shared<GoToBedJob>(bed);
}

std::string AssignPatientToRoom::ToString() const {
  return NPCAction::ToString() + "Room: " + ObjectName(room.Get()) + " Bed: " + bedname;
}

// ---- GetIntoBed ----------------------------------------------------------------------

void GetIntoBed::OnStart() {
  ::Bed* b = bed.Get();
  PatientController* p = dynamic_cast<PatientController*>(agent.Get());
  if (b == nullptr || p == nullptr) {
    Log::Error("GetIntoBed of [" + AgentName(*this) + "]: " + (b == nullptr ? "no bed" : "the agent is no patient") +
               "; nobody lies down");
    Finish();
    return;
  }
  patient = p;
  anim = p->GetComponentInChildren<Animator>();
  // An already known component is kept. Finding none only costs a warning, and the patient still
  // lies down.
  if (!props) {
    props = p->GetComponentInChildren<PatientProperties>();
    if (!props) Log::Warning("Could not find a PatientProperties component on " + p->GetGameObject()->Name() + ".");
  }
  // From here on the bed can name its patient, which the end of OnUpdate relies on.
  p->SetBed(b);
  SetCollider(*p, false);
  // Switched off before the patient is attached to the bed's place, because an active navigation
  // agent steers the object's position itself. Being a child of that place, the patient then moves
  // along with the bed.
  if (auto* navAgent = p->GetComponent<platform::nav::NavMeshAgent>()) navAgent->SetEnabled(false);
  if (MoveTarget* place = b->MoveTargetPatient.Get()) p->GetTransform()->SetParent(place->GetTransform());
  if (Animator* a = anim.Get()) a->SetTrigger(kLayDownTrigger);
}

void GetIntoBed::OnUpdate() {
  ::Bed* b = bed.Get();
  if (b == nullptr) {
    Log::Error("GetIntoBed of [" + AgentName(*this) + "]: the bed is gone");
    Finish();
    return;
  }
  if (!anim) {
    // A loaded action knows its patient but not the animator.
    if (PatientController* p = patient.Get()) anim = p->GetComponentInChildren<Animator>();
  }
  Animator* a = anim.Get();
  // Without an animator the action stays open and the next update looks for one again.
  if (a == nullptr) return;
  const auto info = a->GetCurrentAnimatorStateInfo(0);
  // Repeated on each update while the lying-down animation plays: the body's root is drawn onto
  // the bed's target point with full weight for position and rotation, between kMatchStart and
  // kMatchEnd of the animation. A bed without that point skips the matching.
  if (info.IsName(kLyingDownState)) {
    if (const Transform* target = b->GetTransform()->Find(kLayDownTarget)) {
      platform::engine::MatchTargetWeightMask mask;
      mask.positionXYZWeight = platform::engine::Vector3::One();
      mask.rotationWeight = 1.0f;
      a->MatchTarget(target->Position(), target->Rotation(), platform::engine::AvatarTarget::Root, mask, kMatchStart,
                     kMatchEnd);
    }
    return;
  }
  // Any other state, such as the one before the trigger takes effect, means waiting for a later
  // update.
  if (!info.IsName(kLyingState)) return;
  PatientController* p = patient.Get();
  Brindlewood::KOVANT::Events::KovantEvents::PatientEnteredBed entered;
  entered.Patient = p;
  // Raised once, since Finish follows in the same update. Listeners run while the path follower
  // has not yet been switched off here.
  EventManager::Raise(entered);
  if (PatientController* lying = b->Patient()) SetPathFollower(*lying, false);
  Finish();
}

// ---- GetOutOfBed ---------------------------------------------------------------------

void GetOutOfBed::OnStart() {
  ::Bed* b = bed.Get();
  // The bed's occupant is preferred to the agent, and p is held locally, so clearing the bed link
  // below does not lose the patient.
  PatientController* p = PatientOf(b, *this);
  if (p == nullptr) {
    Log::Error("GetOutOfBed of [" + AgentName(*this) + "]: nobody lies in the bed");
    Finish();
    return;
  }
  if (auto* a = p->GetComponentInChildren<Animator>()) a->SetTrigger(kGetUpTrigger);
  SetCollider(*p, true);
  // Switched off when the patient had lain down. OnUpdate asks the follower whether the patient is
  // back in locomotion, so it is turned on before the waiting begins.
  SetPathFollower(*p, true);
  p->SetBed(nullptr);
}

void GetOutOfBed::OnUpdate() {
  const NPC* npc = agent.Get();
  if (npc == nullptr) {
    Finish();
    return;
  }
  IPathfinding* follower = nullptr;
  // The follower that the agent's Move uses comes first; the component on the agent's object is
  // the fallback.
  if (const Move* mover = AgentMove(*this)) follower = mover->pathfinding;
  if (follower == nullptr) follower = npc->GetComponent<PathfindingController>();
  // Without a path follower nothing can report the end of getting up.
  if (follower == nullptr || follower->IsInLocomotionState()) Finish();
}
