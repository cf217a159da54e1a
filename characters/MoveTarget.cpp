/*
 * Keeps track of who stands on a move target and who has reserved it. Each side owns link objects:
 * a target's Occupant_ is joined to a locker's OccupiedMoveTarget_, and its Lock to the locker's
 * LockMoveTarget. A mover normally locks the target first; on arrival OnTargetReached turns the
 * lock into occupancy or reports that the place is blocked. Initialize must have made the links on
 * both sides before they can be joined.
 */
#include "characters/MoveTarget.h"

#include "baselib/EventManager.h"
#include "baselib/UniqueIDManager.h"
#include "characters/Move.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

using platform::Log;
using platform::engine::GameObject;

void MoveTargetLocker::Initialize() {
  // Creating a link only when it is missing lets a repeated call keep existing connections.
  if (!OccupiedMoveTarget_) OccupiedMoveTarget_ = std::make_unique<LockerLink>(this);
  if (!LockMoveTarget) LockMoveTarget = std::make_unique<LockerLink>(this);
  UniqueID::Initialize();
}

void MoveTarget::Initialize() {
  if (!Occupant_) Occupant_ = std::make_unique<TargetSideLink>(this);
  if (!Lock) Lock = std::make_unique<TargetSideLink>(this);
  UniqueID::Initialize();
}

void MoveTarget::Start() {
  if (!Target) {
    Log::Warning("MoveTarget [" + ID + "] is empty! Setting the default Target");
    Target = GetTransform();
  }
  RegisterIdleTarget e;
  e.uID = ID;
  EventManager::Raise(e);
}

namespace {

GameObject* ObjectOf(const MoveTargetLocker* locker) { return locker != nullptr ? locker->GetGameObject() : nullptr; }

MoveTargetLocker* LockerOf(const std::unique_ptr<TargetSideLink>& link) { return link ? link->Get() : nullptr; }

}  // namespace

// The one standing here comes before the one holding the lock, so a reserved target counts as
// taken too.
GameObject* MoveTarget::Occupant() const {
  if (GameObject* occupant = ObjectOf(LockerOf(Occupant_))) return occupant;
  return ObjectOf(LockerOf(Lock));
}

MoveTargetLocker* MoveTarget::LockedBy() const { return LockerOf(Lock); }

// Throws for any present holder, even the same locker, so a mover has to release its lock before
// taking it again.
void MoveTarget::LockMoveTarget(MoveTargetLocker* locker) {
  if (MoveTargetLocker* holder = LockedBy()) {
    throw platform::InvalidOperationException("Move Target is already locked by [" + holder->Name() + "]");
  }
  if (locker != nullptr && locker->LockMoveTarget) Lock->Set(locker->LockMoveTarget.get());
}

// Null ends the occupancy but leaves the lock; Release drops both. An existing occupant is logged
// and then replaced.
void MoveTarget::SetOccupant(GameObject* occupant) {
  if (occupant == nullptr) {
    Occupant_->Disconnect();
    return;
  }
  auto* locker = occupant->GetComponent<MoveTargetLocker>();
  if (locker == nullptr || !locker->OccupiedMoveTarget_) {
    // Not linked: an object without a locker could never give the place up.
    Log::Error("The object " + occupant->Name() + " has no MoveTargetLocker: it cannot occupy the movetarget " +
               Name());
    return;
  }
  if (MoveTargetLocker* old = LockerOf(Occupant_)) {
    Log::Error("Setting the movetarget to " + occupant->Name() + " even though it is allready occupied by: " +
               old->Name());
  }
  Occupant_->Set(locker->OccupiedMoveTarget_.get());
}

void MoveTarget::Release() {
  SetOccupant(nullptr);
  Lock->Disconnect();
}

void MoveTarget::OnTargetReached(GameObject* mover, const std::shared_ptr<IKovantEventListener>& listener,
                                 bool occupy) {
  TargetReachedEvent e;
  e.MoveTarget = this;
  GameObject* occupant = Occupant();
  // A place reserved by another mover is blocked as well. The event then carries the Move of
  // whoever is in the way, which is null if that object has none.
  if (occupant != nullptr && occupant != mover) {
    e.IsBlocked = true;
    e.Move = occupant->GetComponent<::Move>();
  } else {
    // Occupying before the lock is dropped leaves no moment in which the place looks free.
    if (occupy) SetOccupant(mover);
    e.IsBlocked = false;
    Lock->Disconnect();
  }
  // Told last, so the listener sees the final state of the target.
  if (listener) listener->Raise(e);
}

void MoveTarget::Block() {
  GameObject* blocker = UniqueIDManager::Instance()->Instantiate(kBlockerTemplate);
  // Checked before the blocker is parented: one that cannot occupy the
  // place stays where it was made instead of hanging under the target.
  if (blocker->GetComponent<::Move>() == nullptr) {
    throw platform::InvalidOperationException("Could not find a free MoveTargetBlocker!");
  }
  blocker->GetTransform()->SetParent(GetTransform(), false);
  SetOccupant(blocker);
}

bool MoveTarget::Blocked() const {
  GameObject* occupant = Occupant();
  if (occupant == nullptr) return false;
  // Tests for a prefix: "MoveTargetBlocker 2" matches, "Old MoveTargetBlocker" does not.
  if (occupant->Name().rfind("MoveTargetBlocker", 0) == 0) return true;
  const auto* move = occupant->GetComponent<::Move>();
  return move != nullptr && move->GetGameObject()->Tag() == "MoveTargetBlocker";
}

void MoveTarget::Unblock() {
  if (!Blocked()) return;
  // Fetched before the occupancy is cleared, since Occupant would no longer return it afterwards.
  GameObject* blocker = Occupant();
  SetOccupant(nullptr);
  if (auto* id = blocker->GetComponent<UniqueID>()) UniqueIDManager::Instance()->Destroy(id);
  else platform::engine::Object::Destroy(blocker);
}

Ptr<SaveGameData> MoveTarget::Save() {
  auto data = std::make_shared<SaveGameData>();
  data->BaseData = UniqueID::Save();
  // Only references to the lockers are stored; Load joins the links again under the same two keys.
  if (MoveTargetLocker* occupant = LockerOf(Occupant_)) data->Save_uID_Ref("Occupant", occupant, false);
  if (MoveTargetLocker* holder = LockedBy()) data->Save_uID_Ref("Lock", holder, false);
  return data;
}

void MoveTarget::Load(const Ptr<LoadGameData>& data) {
  UniqueID::Load(data ? data->BaseData : nullptr);
  if (!data) return;
  data->Load_uID_Ref("Occupant", [this](UniqueID* found) {
    // The found object may be of another type or have no link yet, in which case the place stays
    // unlinked.
    if (auto* locker = dynamic_cast<MoveTargetLocker*>(found); locker != nullptr && locker->OccupiedMoveTarget_) {
      Occupant_->Set(locker->OccupiedMoveTarget_.get());
    }
  });
  data->Load_uID_Ref("Lock", [this](UniqueID* found) {
    if (auto* locker = dynamic_cast<MoveTargetLocker*>(found); locker != nullptr && locker->LockMoveTarget) {
      Lock->Set(locker->LockMoveTarget.get());
    }
  });
}
