/*
 * Walks a character to a move target or a bare point and tells others when it gets there.
 * MoveToTarget validates the request, gives up the previous target, stores the new one with its
 * options and may lock it; PerformMove then hands the walk to the path follower, which calls back
 * into ReachCheck and OnArrival. These callbacks work on currentTarget, currentOptions and
 * reached, so those must be set before PerformMove runs. FollowRoutine repeats PerformMove while a
 * target moves, and a loaded move goes on when GameRunning is raised.
 */
#include "characters/Move.h"

#include "baselib/EventManager.h"
#include "baselib/RunLevelEvents.h"
#include "characters/IMovement.h"
#include "characters/IPathfinding.h"
#include "characters/ModelPropertiesBase.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/YieldInstruction.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshPath.h"

using platform::Log;
using platform::engine::GameObject;
using platform::engine::Vector2;
using platform::engine::Vector3;

// The speed of the model's properties wins over that of the movement component; with neither,
// NormalSpeed keeps its value.
void Move::Start() {
  pathfinding = GetComponent<IPathfinding>();
  if (const auto* properties = GetComponentInChildren<ModelPropertiesBase>()) NormalSpeed = properties->Speed();
  else if (const IMovement* movement = Movement()) NormalSpeed = movement->NormalSpeed();
}

void Move::OnDestroy() {
  // The listener is bound to this object, so it must be gone from the event manager before the
  // object is.
  DropResumeListener();
  MoveTargetLocker::OnDestroy();
}

IMovement* Move::Movement() const { return GetComponent<IMovement>(); }

bool Move::MoveToTarget(MoveTarget* target, bool lock_target, std::shared_ptr<IKovantEventListener> onTargetReached,
                        bool allowSameTarget) {
  auto options = std::make_shared<MoveOptions>();
  options->lock_target = lock_target;
  options->onTargetReached = std::move(onTargetReached);
  options->allowSameTarget = allowSameTarget;
  return MoveToTarget(target, options);
}

// The checks up to the path test return before Disconnect, so a request refused there leaves the
// current walk and its locks as they were. A target held by someone else is noticed later, when
// the old walk has already been given up. True means that the walk was requested, not that the
// target was reached.
bool Move::MoveToTarget(MoveTarget* target, Ptr<MoveOptions> options) {
  if (target == nullptr) {
    Log::Error("MoveTarget is null! This is not allowed");
    return false;
  }
  if (!options) options = std::make_shared<MoveOptions>();
  if (!options->allowSameTarget && target == CurrentTarget()) {
    Log::Warning("New and current Movetarget are the same: " + target->Name() + " -> Skipping");
    return false;
  }
  if (pathfinding == nullptr) pathfinding = GetComponent<IPathfinding>();
  if (pathfinding == nullptr) {
    Log::Error("No Pathfinding controller found in " + Name());
    return false;
  }
  platform::engine::Transform* destination = target->GetMoveTarget();
  if (destination == nullptr) {
    Log::Error("Movetarget for " + target->Name() + " is not properly set!");
    return false;
  }
  platform::nav::NavMeshPath path;
  const bool found = platform::nav::NavMesh::CalculatePath(GetTransform()->Position(), destination->Position(),
                                                           platform::nav::NavMesh::AllAreas, path);
  if (!found || path.corners.empty() || path.status == platform::nav::NavMeshPathStatus::PathInvalid) {
    Log::Error("Path to Movetarget " + destination->Name() + " could be found. Corners: " +
               std::to_string(path.corners.size()) + "Status: " + platform::nav::ToString(path.status));
    return false;
  }
  if (path.status == platform::nav::NavMeshPathStatus::PathPartial) {
    Log::Warning("Path is partial: Still trying to reach the destiantion");
  }
  // Must come before the assignments below, because it clears the target, the options and reached.
  // The options parameter is held by value and so survives this even if the caller passed
  // currentOptions itself.
  Disconnect(false);
  State = MoveState::MoveToTarget;
  MovePoint = Vector3::Zero();
  currentTarget = target;
  currentOptions = options;
  // Starting from the target's present position keeps the first pass of FollowRoutine from taking
  // a resting target for a moving one.
  LastPosition = target->GetTransform()->Position();
  if (options->lock_target) {
    // Occupant also reports a lock holder, so a target merely reserved by another mover is refused
    // here, before LockMoveTarget would throw.
    GameObject* occupant = target->Occupant();
    if (occupant != nullptr && occupant != GetGameObject()) {
      const auto* occupantMove = occupant->GetComponent<Move>();
      Log::Warning(Name() + " [" + ID + "] cannot move to the target, because it is alreday occupied by [" +
                   occupant->Name() + "] ID: [" + (occupantMove != nullptr ? occupantMove->ID : "") + "]");
      // Nothing is left to walk to: neither the follow routine nor a load
      // may take the mover to a place it could not lock.
      ResetMoveParams();
      State = MoveState::NotMoving;
      return false;
    }
    target->LockMoveTarget(this);
  }
  PerformMove();
  return true;
}

void Move::PerformMove() {
  if (!currentOptions) {
    Log::Error("ID " + ID + "] Name: " + Name() + " -> You cannot move without currentOptions");
    return;
  }
  MoveTarget* target = CurrentTarget();
  if (target == nullptr) {
    Log::Error("ID " + ID + "] Name: " + Name() + " -> You cannot move without a currentTarget");
    return;
  }
  if (pathfinding == nullptr) pathfinding = GetComponent<IPathfinding>();
  if (pathfinding == nullptr || target->GetMoveTarget() == nullptr) return;
  // With a NormalSpeed of 1.8, Slow gives 0.9 and Run 3.6. The speed is set again on each call,
  // which also undoes an earlier slowing down in ReachCheck.
  if (IMovement* movement = Movement()) {
    switch (currentOptions->Speed) {
      case MoveSpeed::Slow: movement->SetSpeed(NormalSpeed * 0.5f); break;
      case MoveSpeed::Normal: movement->SetSpeed(NormalSpeed); break;
      case MoveSpeed::Run: movement->SetSpeed(NormalSpeed * 2.0f); break;
    }
  }
  // The position is read once here, so a target that moves afterwards needs another call.
  pathfinding->MoveToPoint(
      target->GetMoveTarget()->Position(), [this](GameObject* mover) { OnArrival(mover); },
      [this](const Vector2& own, const Vector2& destination) { return ReachCheck(own, destination); });
}

// Once set, reached stays true until the move parameters are reset, so repeated calls keep
// answering true.
bool Move::ReachCheck(const Vector2& own, const Vector2& destination) {
  if (!currentOptions) {
    Log::Error("currentOptions is null! ID: " + ID);
    return false;
  }
  MoveTarget* target = CurrentTarget();
  if (target == nullptr) {
    Log::Error("CurrentTarget is null! ID: " + ID);
    return false;
  }
  const float d = std::hypot(own.x - destination.x, own.y - destination.y);
  // The slow speed is half of NormalSpeed whatever the options ask for: a runner at 3.6 with
  // NormalSpeed 1.8 drops to 0.9.
  if (d < currentOptions->SlowDownDistance) {
    if (IMovement* movement = Movement()) movement->SetSpeed(NormalSpeed * 0.5f);
  }
  // While a followed target is moving, being near it does not count as arrival. Otherwise there
  // are two ways to end the walk: close enough to see that another holds the place, or at the
  // destination. With distances of 2 and 0.5, a mover 1.5 away stops if the target is taken and
  // walks on if it is free.
  if (!(currentOptions->FollowTargetIfMoving && CurrentTargetIsMoving)) {
    GameObject* occupant = target->Occupant();
    if (d < currentOptions->CheckIfFreeDistance && occupant != nullptr && occupant != GetGameObject()) reached = true;
    if (d < currentOptions->DestinationReachedDistance) reached = true;
  }
  if (reached) State = MoveState::NotMoving;
  return reached;
}

void Move::OnArrival(GameObject*) {
  // Taken before the listeners run: one of them may send the mover on.
  const platform::engine::Handle<MoveTarget> arrived = currentTarget;
  const Ptr<MoveOptions> options = currentOptions;
  // The target may be gone by now, yet the event below is still raised. Without options the mover
  // occupies the place.
  if (MoveTarget* target = arrived.Get()) {
    target->OnTargetReached(GetGameObject(), options ? options->onTargetReached : nullptr,
                            options ? options->occupy_target : true);
  }
  MoveTargetReached e;
  e.Move = this;
  e.MoveTarget = arrived;
  EventManager::Raise(e);
}

// Clearing currentTarget makes FollowRoutine skip this walk, and the speed comes from the movement
// component instead of NormalSpeed here.
void Move::MoveToPoint(const Vector3& point) {
  Disconnect(false);
  reached = false;
  MovePoint = point;
  currentOptions = nullptr;
  currentTarget = nullptr;
  State = MoveState::MoveToPoint;
  if (pathfinding == nullptr) pathfinding = GetComponent<IPathfinding>();
  if (pathfinding == nullptr) {
    Log::Error("No Pathfinding controller found in " + Name());
    return;
  }
  if (IMovement* movement = Movement()) movement->SetSpeed(movement->NormalSpeed());
  // Arrival at a bare point only sets the two fields; no listener is told and no MoveTargetReached
  // is raised.
  pathfinding->MoveToPoint(
      point,
      [this](GameObject*) {
        reached = true;
        State = MoveState::NotMoving;
      },
      0.15f);
}

// The links are tested because they exist only after Initialize. State and MovePoint are left
// alone, so a caller that starts a new walk sets them itself.
void Move::Disconnect(bool stop) {
  if (OccupiedMoveTarget_) OccupiedMoveTarget_->Disconnect();
  if (LockMoveTarget) LockMoveTarget->Disconnect();
  if (pathfinding == nullptr) pathfinding = GetComponent<IPathfinding>();
  if (pathfinding != nullptr) pathfinding->CancelMovement(stop);
  ResetMoveParams();
}

void Move::ResetMoveParams() {
  currentTarget = nullptr;
  currentOptions = nullptr;
  reached = false;
}

MoveTarget* Move::OccupiedMoveTarget() const { return OccupiedMoveTarget_ ? OccupiedMoveTarget_->Get() : nullptr; }

void Move::SetOccupiedMoveTarget(MoveTarget* target) {
  // Frees the previous place first; with a null target that is all that happens.
  Disconnect(true);
  if (target != nullptr && OccupiedMoveTarget_ && target->Occupant_) OccupiedMoveTarget_->Set(target->Occupant_.get());
}

void Move::SetFollowMovingTarget(bool value) {
  // Acting only on a change keeps a second routine from being started beside a running one.
  if (value != followMovingTarget) {
    if (value) followMovingTargetCoroutine = StartCoroutine(FollowRoutine());
    else if (followMovingTargetCoroutine.IsValid()) StopCoroutine(followMovingTargetCoroutine);
  }
  followMovingTarget = value;
}

std::string Move::DEBUG_CurrentTarget() const {
  const MoveTarget* target = CurrentTarget();
  return target != nullptr ? target->ID : std::string();
}

platform::engine::Routine Move::FollowRoutine() {
  while (true) {
    co_yield platform::engine::WaitForSeconds(0.1);
    MoveTarget* target = CurrentTarget();
    if (target == nullptr || reached) continue;
    const Vector3 position = target->GetTransform()->Position();
    // The comparison is exact, so the smallest shift counts as movement and sends the mover to the
    // new position. The first pass without a shift clears the flag, and ReachCheck can then report
    // arrival again.
    CurrentTargetIsMoving = !(position == LastPosition);
    LastPosition = position;
    if (CurrentTargetIsMoving) PerformMove();
  }
}

Ptr<SaveGameData> Move::Save() {
  auto data = std::make_shared<SaveGameData>();
  data->BaseData = MoveTargetLocker::Save();
  return data;
}

void Move::Load(const Ptr<LoadGameData>& data) {
  MoveTargetLocker::Load(data ? data->BaseData : nullptr);
  // A second load would otherwise leave the earlier listener registered as well.
  DropResumeListener();
  m_resume = BWKDelegate(this, &Move::OnGameRunning, "OnGameRunning");
  EventManager::AddListener<GameRunning>(m_resume);
}

void Move::DropResumeListener() {
  if (!m_resume) return;
  EventManager::RemoveListener<GameRunning>(m_resume);
  m_resume = BWKDelegate();
}

void Move::OnGameRunning(BWKEventArgs& e) {
  // Once only: a later run-level change must not send the mover again.
  e.RemoveFromEventManager();
  m_resume = BWKDelegate();
  // The saved State picks what to resume. PerformMove uses the stored target and options directly,
  // without the path check or the locking of MoveToTarget.
  switch (State) {
    case MoveState::MoveToPoint:
      Log::Error("MoveToPointLoaded");
      // The argument refers to the member that MoveToPoint assigns, which works because Disconnect
      // does not touch MovePoint.
      MoveToPoint(MovePoint);
      break;
    case MoveState::MoveToTarget: PerformMove(); break;
    case MoveState::NotMoving: break;
  }
}
