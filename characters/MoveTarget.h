#pragma once

// The places characters walk to and stand at, one character each: the options
// of a move, the lockers that claim places, and the arrival events.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/BWKEventArgs.h"
#include "baselib/OldEvents.h"
#include "baselib/UniqueID.h"
#include "characters/NPCAction.h"
#include "baselib/Connector.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"

namespace platform::engine {
class GameObject;
class Transform;
}  // namespace platform::engine

class Move;
class MoveTarget;
class MoveTargetLocker;

using LockerLink = Connector<MoveTargetLocker*, MoveTarget*>;
using TargetSideLink = Connector<MoveTarget*, MoveTargetLocker*>;

// The walking speed classes of a mover.
enum class MoveSpeed { Slow = 0, Normal = 1, Run = 2 };
// What a mover is doing.
enum class MoveState { MoveToTarget = 0, MoveToPoint = 1, NotMoving = 2 };

// The options of one move; every field is saved (the listener is not: it
// is no registered type; the move action that sets it sets it again after
// a load).
class MoveOptions : public platform::Reflectable, public ISavable {
public:
  bool lock_target = true;
  bool occupy_target = true;
  std::shared_ptr<IKovantEventListener> onTargetReached;
  bool allowSameTarget = true;
  float DestinationReachedDistance = 0.15f;
  float CheckIfFreeDistance = 1.0f;
  bool FollowTargetIfMoving = false;
  MoveSpeed Speed = MoveSpeed::Normal;
  float SlowDownDistance = 0.5f;

  Ptr<MoveOptions> Copy() const { return std::make_shared<MoveOptions>(*this); }
  void Load(const Ptr<XmlData>&) override {}
  Ptr<XmlData> Save() override { return nullptr; }
};

// Anything that locks or occupies targets (every mover).
class MoveTargetLocker : public UniqueID {
public:
  // To the target this locker occupies, and to the one it has locked.
  std::unique_ptr<LockerLink> OccupiedMoveTarget_;
  std::unique_ptr<LockerLink> LockMoveTarget;

  void Initialize() override;
};

// A place where one character at a time may stand.
class MoveTarget : public UniqueID {
public:
  // Told to an arrival listener.
  class TargetReachedEvent : public OldKovantEventArgs {
  public:
    platform::engine::Handle<::MoveTarget> MoveTarget;
    // The occupant's mover when blocked.
    platform::engine::Handle<::Move> Move;
    bool IsBlocked = false;
  };

  Ptr<MoveOptions> moveOptions = std::make_shared<MoveOptions>();
  // Position and facing a character takes; the target's own transform when empty.
  platform::engine::Handle<platform::engine::Transform> Target;
  bool showDebugInfo = false;
  std::unique_ptr<TargetSideLink> Occupant_;
  std::unique_ptr<TargetSideLink> Lock;
  std::vector<std::string> IdleTags;
  // The actions of an arriving and of a leaving character.
  std::function<Ptr<NPCAction>()> Begin;
  std::function<Ptr<NPCAction>()> End;

  // The template of the object that keeps everybody away.
  static constexpr const char* kBlockerTemplate = "Prefabs/MoveTargetBlocker";

  void Initialize() override;
  // "Occupant" and "Lock": the ids of the linked lockers.
  Ptr<SaveGameData> Save() override;
  void Load(const Ptr<LoadGameData>& data) override;
  virtual void OnTargetReached(platform::engine::GameObject* mover, const std::shared_ptr<IKovantEventListener>& listener,
                               bool occupy);

  // The occupying locker's object, else the locking one's, else none.
  platform::engine::GameObject* Occupant() const;
  // Links the object's locker as occupant (null clears the occupant).
  void SetOccupant(platform::engine::GameObject* occupant);
  bool Free() const { return Occupant() == nullptr; }
  MoveTargetLocker* LockedBy() const;
  // Throws when locked already.
  void LockMoveTarget(MoveTargetLocker* locker);
  void Release();
  platform::engine::Transform* GetMoveTarget() const { return Target.Get(); }
  // Each caller gets its own copy.
  Ptr<MoveOptions> Options() const { return moveOptions ? moveOptions->Copy() : std::make_shared<MoveOptions>(); }
  void SetOptions(Ptr<MoveOptions> value) { moveOptions = std::move(value); }

  void Block();
  bool Blocked() const;
  void Unblock();

protected:
  void Start() override;
};

// Raised on every arrival at a target.
class MoveTargetReached : public BWKEventArgs {
public:
  platform::engine::Handle<::Move> Move;
  platform::engine::Handle<::MoveTarget> MoveTarget;
};
// Raised by every target when it starts.
class RegisterIdleTarget : public BWKEventArgs {
public:
  std::string uID;
};
// Declared for listeners; nothing raises it.
class DestinationReached : public BWKEventArgs {
public:
  platform::engine::Vector3 Point;
  platform::engine::Handle<::MoveTarget> Target;
  platform::engine::Handle<::Move> Mover;
};
