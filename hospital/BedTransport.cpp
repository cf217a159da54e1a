// The bed transport actions.
#include "hospital/BedTransport.h"

#include <cmath>
#include <memory>
#include <utility>

#include "baselib/AutoSaver.h"
#include "baselib/OldEvents.h"
#include "baselib/UniqueIDManager.h"
#include "characters/CharactersTypes.h"
#include "characters/Move.h"
#include "characters/NPC.h"
#include "characters/PathfindingController.h"
#include "characters/StockActions.h"
#include "game/core/Clickable.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/BedTypes.h"
#include "hospital/GrabObject.h"
#include "hospital/PatientManager.h"
#include "hospital/Room.h"
#include "hospital/TransferBedJob.h"
#include "platform/core/Log.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"

using platform::Log;
using platform::engine::Animator;
using platform::engine::GameObject;
using platform::engine::Quaternion;
using platform::engine::Transform;
using platform::engine::Vector3;

namespace {

// Carries out a pusher's bed work as chained actions, where the action's agent is the pusher.
// Grabbing and letting go find the bed by walking up from the move target the pusher currently
// holds, while moving, pulling and destroying use a bed handle given to them. The grab leaves the
// pusher's former parent id in its ActionVariables and letting go takes it out again, so the two
// work as a pair. Moving is a state machine stepped by OnGetNext, with callbacks that only advance
// the state; pulling is checked at each update. The destination stored in the bed's RoomTarget by
// a move is the spot the next pull backs away from.
NPC* Pusher(const NPCAction& action) { return action.agent.Get(); }

std::string PusherID(const NPCAction& action) {
  const NPC* npc = Pusher(action);
  return npc != nullptr ? npc->ID : std::string("-");
}

Animator* PusherAnimator(const NPCAction& action) {
  NPC* npc = Pusher(action);
  return npc != nullptr ? npc->GetComponent<Animator>() : nullptr;
}

GrabObject* PusherHands(const NPCAction& action) {
  NPC* npc = Pusher(action);
  return npc != nullptr ? npc->GetComponentInChildren<GrabObject>() : nullptr;
}

// Ground-plane distance.
float Across(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

Bed* HeldBed(const NPCAction& action) {
  const Move* mover = AgentMove(action);
  const MoveTarget* place = mover != nullptr ? mover->CurrentTarget() : nullptr;
  return place != nullptr ? place->GetComponentInParent<Bed>() : nullptr;
}

namespace {

// The bed of the place the pusher holds; "XX" logged when it holds none.
Bed* FindHeldBed(const NPCAction& action) {
  const Move* mover = AgentMove(action);
  const MoveTarget* place = mover != nullptr ? mover->CurrentTarget() : nullptr;
  if (place == nullptr) {
    Log::Error(GrabBedAction::kNoPlace);
    return nullptr;
  }
  // The place is known to exist here, so a null bed can only mean that no Bed sits above it, which
  // gets its own message.
  Bed* bed = HeldBed(action);
  if (bed == nullptr)
    Log::Error("Actor [" + PusherID(action) + "] holds the place [" + place->Name() + "], which belongs to no bed");
  return bed;
}

}  // namespace

// ---- MoveBedAction ---------------------------------------------------------------------

MoveBedAction::MoveBedAction(::Bed* bed, ::MoveTarget* target, Ptr<::MoveOptions> options)
    : Target(target), Bed(bed), MoveOptions(std::move(options)) {
  // Only options made here get lock_target false. Options passed in are shared, not copied, so
  // ListenForArrival later writes its listener into the caller's object.
  if (!MoveOptions) {
    MoveOptions = std::make_shared<::MoveOptions>();
    MoveOptions->lock_target = false;
  }
}

// Needs the action to be owned by a shared_ptr already, so it cannot be called from a constructor.
// The string "TargetReached" must match the method name registered at the end of the module.
void MoveBedAction::ListenForArrival() {
  auto listener = std::make_shared<IDEvent>(std::static_pointer_cast<platform::Reflectable>(shared_from_this()),
                                            "TargetReached", nullptr, EventReturn::RemoveEvent);
  if (!MoveOptions) MoveOptions = std::make_shared<::MoveOptions>();
  MoveOptions->onTargetReached = listener;
  // After a load the bed's mover resumes with options of its own.
  if (::Bed* bed = Bed.Get()) {
    // The bed's mover is touched only if it runs on other options and heads for this same target,
    // so an unrelated order of the bed never reports its arrival here.
    if (Move* mover = bed->GetComponent<Move>();
        mover != nullptr && mover->currentOptions && mover->currentOptions != MoveOptions &&
        mover->CurrentTarget() == Target.Get())
      mover->currentOptions->onTargetReached = listener;
  }
  m_listening = true;
}

void MoveBedAction::OnStart() {
  ::Bed* bed = Bed.Get();
  ::MoveTarget* target = Target.Get();
  if (bed == nullptr || target == nullptr) {
    Log::Error("MoveBedAction of [" + PusherID(*this) + "] has " + (bed == nullptr ? "no bed" : "no target"));
    // Set before Finish so that a further OnGetNext would take the closing branch instead of
    // ordering a move without a bed or target.
    state = kDone;
    Finish();
    return;
  }
  // Stays null for a target that is no bed spot; the kArrived step reads this to choose between
  // turning the bed and ending at once.
  parking = target->GetComponent<BedParking>();
  // The listener is in place before OnGetNext orders the drive, so the order already carries it.
  ListenForArrival();
  if (BedParking* spot = parking.Get()) {
    bed->RoomTarget = spot;
    spot->SetBedIsOnTheWay(bed);
    if (const Room* room = target->GetComponentInParent<Room>()) bed->GetTransform()->SetParent(room->GetTransform());
  }
  if (Animator* anim = PusherAnimator(*this)) {
    anim->SetTrigger("PushBed");
    anim->SetBool("AnimatePush", true);
  }
  bed->SetBedMovement(true);
  BlockPusherTaps();
}

void MoveBedAction::BlockPusherTaps() {
  if (NPC* npc = Pusher(*this)) {
    // The lambda captures nothing and so does not depend on this action's lifetime, but it stays
    // on the pusher until RemovePusherPredicate runs.
    if (auto* clickable = npc->GetComponent<Clickable>()) clickable->SetAllowInteractionFunc([] { return false; });
  }
}

// Each call handles one state and the callbacks advance it between calls. With a spot: the first
// call goes 0 to 1, the second orders the drive and goes to 2, TargetReached sets 3, the next call
// parks the bed and sets 4, TurnFinished sets 5, and the call after that returns FINISH.
Ptr<NPCAction> MoveBedAction::OnGetNext() {
  ::Bed* bed = Bed.Get();
  // The ordering step uses the bed without a check, so a lost bed must be sent to kDone before the
  // switch. Testing the state as well keeps the error from being logged again.
  if (bed == nullptr && state != kDone) {
    Log::Error("MoveBedAction of [" + PusherID(*this) + "]: the bed is gone");
    state = kDone;
  }
  if (m_loaded) {
    // The tap rule is not saved with the pusher.
    m_loaded = false;
    if (state != kDone) BlockPusherTaps();
  }
  switch (state) {
    case kIdleStep: state = kOrdering; return std::make_shared<NopAction>();
    case kOrdering: {
      Move* mover = bed->GetComponent<Move>();
      if (mover != nullptr && mover->MoveToTarget(Target.Get(), MoveOptions)) state = kDriving;
      return WAIT();
    }
    case kDriving:
      // False here only after a load, since OnStart has already attached the listener in a normal
      // run.
      if (!m_listening) ListenForArrival();
      return WAIT();
    case kArrived: {
      BedParking* spot = parking.Get();
      if (spot == nullptr) {
        state = kDone;
        return WAIT();
      }
      spot->ReachedTarget(bed);
      // Must come before StartTurn, which sets kDone when the bed cannot turn; set afterwards, it
      // would overwrite that and the job would wait for a turn that never began.
      state = kTurning;
      StartTurn();
      return WAIT();
    }
    case kTurning:
      if (!m_turning) StartTurn();
      return WAIT();
    default:
      if (Animator* anim = PusherAnimator(*this)) {
        anim->SetBool("AnimatePush", false);
        anim->SetTrigger("ActionFinished");
      }
      if (bed != nullptr) bed->SetBedMovement(false);
      return FINISH;
  }
}

// Failure is not fatal to the chain: the state goes to kDone and the next step finishes the job
// with the bed left at its present heading.
void MoveBedAction::StartTurn() {
  ::Bed* bed = Bed.Get();
  const BedParking* spot = parking.Get();
  const GameObject* turn = spot != nullptr ? spot->TurnPos.Get() : nullptr;
  PathfindingController* path = bed != nullptr ? bed->pathController.Get() : nullptr;
  if (turn == nullptr || path == nullptr) {
    Log::Error("MoveBedAction: the bed cannot turn on the spot [" + (spot != nullptr ? spot->ID : std::string("-")) +
               "]: " + (turn == nullptr ? "it has no TurnPos" : "the bed has no path follower"));
    state = kDone;
    return;
  }
  m_turning = true;
  // The callback holds the action weakly, so a turn that outlives the action does nothing when it
  // ends and does not keep the action alive.
  std::weak_ptr<NPCAction> self = weak_from_this();
  path->TurnToTarget_DONOTUSE(turn->GetTransform()->Forward(), [self](GameObject*) {
    if (auto action = std::static_pointer_cast<MoveBedAction>(self.lock())) action->TurnFinished();
  });
}

void MoveBedAction::TargetReached(OldKovantEventArgs&) {
  // An arrival reported again while the bed turns leaves state 4 alone, so the spot is not told
  // twice that the bed has arrived.
  if (state == kDriving) state = kArrived;
}

void MoveBedAction::TurnFinished() {
  if (state == kTurning) state = kDone;
}

// Shared by finish, abort and cancel, so a pusher does not stay untappable whichever way the push
// ends. It sets null and does not bring back a predicate from before the push.
void MoveBedAction::RemovePusherPredicate() {
  if (NPC* npc = Pusher(*this)) {
    if (auto* clickable = npc->GetComponent<Clickable>()) clickable->SetAllowInteractionFunc(nullptr);
  }
}

void MoveBedAction::OnFinish() { RemovePusherPredicate(); }

void MoveBedAction::OnAbort() { RemovePusherPredicate(); }

void MoveBedAction::OnCancel() {
  RemovePusherPredicate();
  Job::OnCancel();
}

std::string MoveBedAction::ToString() const {
  const ::Bed* bed = Bed.Get();
  const ::MoveTarget* target = Target.Get();
  return "Bed=" + (bed != nullptr ? bed->Name() : std::string("-")) +
         " Target=" + (target != nullptr ? target->Name() : std::string("-")) + " State=" + std::to_string(state);
}

Ptr<XmlData> MoveBedAction::Save() {
  auto node = std::make_shared<XmlData>();
  node->Add("Base", NPCAction::Save());
  return node;
}

void MoveBedAction::Load(const Ptr<XmlData>& data) {
  NPCAction::Load(data ? data->GetXmlData("Base") : nullptr);
  // The listener, the turn and the tap rule are made again by the next step.
  m_listening = false;
  m_turning = false;
  // Read after the base Load, because it depends on the restored action state. An action that has
  // not started yet gets its tap block from OnStart.
  m_loaded = State() == NPCActionStates::InProgress;
}

// ---- PullBedAction ---------------------------------------------------------------------

PullBedAction::PullBedAction(::Bed* bed) : Bed(bed) {}

// Exact comparison works because kUnset is assigned and never computed. One differing component is
// enough to count as set.
bool PullBedAction::BackupPosSet() const {
  return !(backupPos.x == kUnset && backupPos.y == kUnset && backupPos.z == kUnset);
}

// Height affects only the length, not the angle. With the backup at the origin, a bed at (0, 0, 2)
// gives atan2(1, 0) = 90 degrees and heading 0; a bed at (2, 0, 0) gives 0 degrees and heading 90.
// Equal points skip the division and give 90.
float PullBedAction::Heading(const Vector3& bedPos, const Vector3& backup) {
  Vector3 d = bedPos - backup;
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (length > 0.0f) d = d / length;
  return 90.0f - std::atan2(d.z, d.x) * 57.29578f;
}

void PullBedAction::OnStart() {
  ::Bed* bed = Bed.Get();
  if (bed == nullptr) {
    Log::Error("PullBedAction of [" + PusherID(*this) + "] has no bed");
    Finish();
    return;
  }
  BedParking* home = bed->RoomTarget.Get();
  if (home == nullptr) {
    Log::Error("PullBedAction: the bed [" + bed->ID + "] has no home spot to back away from");
    Finish();
    return;
  }
  bed->SetBedMovement(true);
  if (Animator* anim = PusherAnimator(*this)) anim->SetTrigger("PullBed");
  home->SetEmpty();
  // A position that is already set is kept; only an unset one is taken from the spot.
  if (!BackupPosSet()) {
    if (const GameObject* backUp = home->BackUpPos.Get()) backupPos = backUp->GetTransform()->Position();
    else {
      Log::Error("PullBedAction: the spot [" + home->ID + "] has no BackUpPos; the bed is not backed");
      // With the bed's own position as the goal the distance is 0, so the first update already
      // meets any stop distance of 0 or more.
      backupPos = bed->GetTransform()->Position();
    }
  }
  Transform* t = bed->GetTransform();
  // The bed is made to face away from backupPos in one step, so that moving backwards brings it
  // closer to that point.
  t->SetRotation(Quaternion::Euler(0.0f, Heading(t->Position(), backupPos), 0.0f));
  // Starting from the largest float keeps the first update from being taken for a distance that
  // has grown.
  distance = std::numeric_limits<float>::max();
  if (Animator* anim = bed->anim.Get()) anim->SetBool(kMoveBack, true);
}

void PullBedAction::OnUpdate() {
  ::Bed* bed = Bed.Get();
  Animator* anim = bed != nullptr ? bed->anim.Get() : nullptr;
  if (bed == nullptr || anim == nullptr) {
    if (bed == nullptr) Log::Error("PullBedAction of [" + PusherID(*this) + "]: the bed is gone");
    Stop();
    return;
  }
  // Must precede the flag test below: without it, a loaded pull whose animator has MoveBack false
  // would stop at its first update.
  if (m_resume) {
    // The bed's animator is not saved: a loaded pull backs on.
    m_resume = false;
    bed->SetBedMovement(true);
    anim->SetBool(kMoveBack, true);
  }
  // MoveBack doubles as the running flag. The update that reaches the goal only clears it, and the
  // next one gets here and finishes; clearing it from elsewhere ends the pull too.
  if (!anim->GetBool(kMoveBack)) {
    Stop();
    return;
  }
  const BedParking* home = bed->RoomTarget.Get();
  const float stopAt = home != nullptr ? home->StopBackupDistance : 0.0f;
  // Height is left out, so a backup point above or below the bed's origin can still come within
  // the stop distance.
  const float now = Across(bed->GetTransform()->Position(), backupPos);
  // Growing again means the bed has passed its closest point.
  const bool passed = now > distance;
  distance = now;
  // With a stop distance of 0.3 and readings of 0.9, 0.4 and 0.6, none is within 0.3, but 0.6 is
  // more than the previous 0.4, so the third reading ends the backing. An unchanged distance does
  // not count as passed.
  if (now <= stopAt || passed) anim->SetBool(kMoveBack, false);
}

// Ends a pull that has begun, also when the bed is gone. The early exits of OnStart call Finish
// directly, since nothing has been set moving there.
void PullBedAction::Stop() {
  if (::Bed* bed = Bed.Get()) bed->SetBedMovement(false);
  if (Animator* anim = PusherAnimator(*this)) anim->SetTrigger("ActionFinished");
  Finish();
}

Ptr<XmlData> PullBedAction::Save() {
  auto node = std::make_shared<XmlData>();
  node->Add("Base", NPCAction::Save());
  return node;
}

void PullBedAction::Load(const Ptr<XmlData>& data) {
  NPCAction::Load(data ? data->GetXmlData("Base") : nullptr);
  m_resume = State() == NPCActionStates::InProgress;
}

// ---- GrabBedAction, LooseBedAction --------------------------------------------------------

void GrabBedAction::OnStart() {
  ::Bed* bed = FindHeldBed(*this);
  NPC* pusher = Pusher(*this);
  // Returning without Finish is enough, because OnUpdate finishes the action whether or not the
  // grab took place.
  if (bed == nullptr || pusher == nullptr) return;
  // This check and the next only log; the grab goes ahead regardless, so the chain has to make
  // sure beforehand that the staff have left.
  if (!bed->Staff().empty()) Log::Error(kNurseAtBed);
  if (const MoveTarget* doc = bed->MoveTargetDoc.Get(); doc != nullptr && doc->Occupant_ && doc->Occupant_->Get())
    Log::Error(kDocAtBed);
  bed->PusherAnim = pusher->GetComponent<Animator>();
  bed->SetIsMoving(true);
  bed->BlockForMovement();

  Transform* own = pusher->GetTransform();
  // Read before the SetParent below, or the stored id would belong to the bed's place. A pusher
  // with no parent stores no key, and LooseBedAction then leaves it without a parent.
  if (Transform* parent = own->Parent()) {
    if (const auto* id = parent->GetGameObject()->GetComponent<UniqueID>())
      pusher->ActionVariables.Set(std::string(kParentKey), id->ID);
    else Log::Error("Actor " + pusher->ID + " has a parent, which is not a UniqueID");
  }
  if (MoveTarget* place = bed->MoveTargetExtern.Get()) own->SetParent(place->GetTransform());
  if (GrabObject* hands = PusherHands(*this)) {
    hands->LeftHandObj = bed->LeftHandGrabTarget;
    hands->RightHandObj = bed->RightHandGrabTarget;
  }
  if (Animator* anim = pusher->GetComponent<Animator>()) anim->SetBool("ApplyRootMotion", false);

  if (PatientManager* registry = PatientManager::Current()) {
    if (PatientController* patient = bed->Patient(); patient != nullptr && registry->PatientIsExtern(patient))
      registry->PatientLeavesExtern(patient);
  }
}

void GrabBedAction::OnUpdate() { Finish(); }

// Undoes the grab. The bed is found through the held move target and not through the pusher's
// transform parent, so the pusher must still hold that place when this starts.
void LooseBedAction::OnStart() {
  ::Bed* bed = FindHeldBed(*this);
  NPC* pusher = Pusher(*this);
  if (bed == nullptr || pusher == nullptr) return;
  bed->PusherAnim = nullptr;
  bed->SetIsMoving(false);
  bed->UnblockFromMovement();

  Transform* parent = nullptr;
  const std::string key = GrabBedAction::kParentKey;
  if (const std::string* kept = pusher->ActionVariables.Find(key)) {
    // Copied because kept points at the stored value, which the Remove on the next line takes away
    // while the id is still needed.
    const std::string id = *kept;
    pusher->ActionVariables.Remove(key);
    const UniqueIDManager* registry = UniqueIDManager::Existing();
    const UniqueID* owner = registry != nullptr ? registry->GetObjectByUniqueID(id) : nullptr;
    if (owner != nullptr) parent = owner->GetTransform();
    else Log::Error("Actor " + pusher->ID + ": the parent [" + id + "] it had before the grab is gone");
  }
  // Runs even when parent is null: the pusher must come off the bed's place in every case, or it
  // would go on moving with the bed.
  pusher->GetTransform()->SetParent(parent);
  if (Animator* anim = pusher->GetComponent<Animator>()) anim->SetBool("ApplyRootMotion", true);
  if (GrabObject* hands = PusherHands(*this)) {
    hands->LeftHandObj = nullptr;
    hands->RightHandObj = nullptr;
  }
}

void LooseBedAction::OnUpdate() { Finish(); }

// ---- CreateBedAction, DestroyBed ----------------------------------------------------------

CreateBedAction::CreateBedAction(BedParking* spot) : parking(spot) {}

DestroyBed::DestroyBed(::Bed* b) : bed(b) {}

void CreateBedAction::OnStart() {
  if (BedParking* spot = parking.Get()) spot->StartRequestANewBed();
  else Log::Error("CreateBedAction of [" + PusherID(*this) + "] has no bed spot");
  Finish();
}

void DestroyBed::OnStart() {
  if (::Bed* b = bed.Get()) {
    // The registry is used only if one exists already; otherwise the bed's whole GameObject is
    // destroyed directly. A missing bed is logged, and the chain goes on in all cases.
    if (UniqueIDManager* registry = UniqueIDManager::Existing()) registry->Destroy(b);
    else platform::engine::Object::Destroy(b->GetGameObject());
  } else {
    Log::Error("DestroyBed of [" + PusherID(*this) + "] has no bed");
  }
  Finish();
}

// ---- Registration --------------------------------------------------------------------------

void RegisterBedTransportTypes() { RegisterBedTypes(); }

// Has no guard of its own against a second call; the call_once in RegisterBedTypes provides it, so
// callers should go through RegisterBedTransportTypes.
void AddBedTransportModule() {
  {
    // The strings are the names used for saved data and for calling TargetReached, so they must
    // stay stable even if the C++ members are renamed. The m_ flags are left out because Load sets
    // them.
    platform::TypeRegistry::Global().AddModule("hospital_bed_transport", [](platform::TypeModule& m) {
      m.Class<MoveBedAction>("MoveBedAction")
          .Base<Job>()
          .Property(
              "Target", [](const MoveBedAction& a) { return a.Target.Get(); },
              [](MoveBedAction& a, MoveTarget* target) { a.Target = target; })
          .Save()
          .Property(
              "Bed", [](const MoveBedAction& a) { return a.Bed.Get(); },
              [](MoveBedAction& a, Bed* bed) { a.Bed = bed; })
          .Save()
          .Field("MoveOptions", &MoveBedAction::MoveOptions)
          .Save()
          .Property(
              "parking", [](const MoveBedAction& a) { return a.parking.Get(); },
              [](MoveBedAction& a, BedParking* spot) { a.parking = spot; })
          .Save()
          .Field("state", &MoveBedAction::state)
          .Save()
          .Method("TargetReached", &MoveBedAction::TargetReached);
      m.Class<PullBedAction>("PullBedAction")
          .Base<NPCAction>()
          .Property(
              "Bed", [](const PullBedAction& a) { return a.Bed.Get(); },
              [](PullBedAction& a, Bed* bed) { a.Bed = bed; })
          .Save()
          .Field("backupPos", &PullBedAction::backupPos)
          .Save()
          .Field("distance", &PullBedAction::distance)
          .Save();
      m.Class<GrabBedAction>("GrabBedAction").Base<NPCAction>();
      m.Class<LooseBedAction>("LooseBedAction").Base<NPCAction>();
      m.Class<CreateBedAction>("CreateBedAction")
          .Base<NPCAction>()
          .Property(
              "parking", [](const CreateBedAction& a) { return a.parking.Get(); },
              [](CreateBedAction& a, BedParking* spot) { a.parking = spot; })
          .Save();
      m.Class<DestroyBed>("DestroyBed")
          .Base<NPCAction>()
          .Property(
              "bed", [](const DestroyBed& a) { return a.bed.Get(); }, [](DestroyBed& a, Bed* b) { a.bed = b; })
          .Save();
      m.Class<TransferBedJob>("TransferBedJob")
          .Base<Job>()
          .Property(
              "bed", [](const TransferBedJob& j) { return j.bed.Get(); }, [](TransferBedJob& j, Bed* b) { j.bed = b; })
          .Save()
          .Property(
              "src_bed_parking", [](const TransferBedJob& j) { return j.src_bed_parking.Get(); },
              [](TransferBedJob& j, BedParking* spot) { j.src_bed_parking = spot; })
          .Save()
          .Property(
              "dst_bed_parking", [](const TransferBedJob& j) { return j.dst_bed_parking.Get(); },
              [](TransferBedJob& j, BedParking* spot) { j.dst_bed_parking = spot; })
          .Save()
          .Field("finished", &TransferBedJob::finished)
          .Save();
    });
    // MoveBedAction saves its Target as a reference to a MoveTarget component, a type that
    // RegisterBedTypes does not allow in its own list.
    AutoSaver::AllowComponentReference<MoveTarget>();
  }
}
