#pragma once

// Move: the mover of every character, walking it to locked move targets or
// bare points and reporting arrival.

#include <memory>
#include <string>

#include "baselib/BWKDelegate.h"
#include "characters/MoveTarget.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector2.h"

class IPathfinding;
class IMovement;

// The mover of every character: checks that a path exists, locks the
// target, drives the path follower with a speed and an arrival test, and
// reports the arrival to the target, to the options' listener and on the
// event bus. It can also walk to a bare point.
class Move : public MoveTargetLocker {
public:
  using MoveSpeed = ::MoveSpeed;
  using MoveState = ::MoveState;

  // Saved.
  float NormalSpeed = 1.3f;
  platform::engine::Handle<MoveTarget> currentTarget;
  Ptr<MoveOptions> currentOptions;
  bool reached = false;
  MoveState State = MoveState::NotMoving;
  platform::engine::Vector3 MovePoint;

  IPathfinding* pathfinding = nullptr;
  platform::engine::Vector3 LastPosition;
  bool CurrentTargetIsMoving = false;

  // The marked members plus the base record.
  Ptr<SaveGameData> Save() override;
  // Resumes the saved move once the game runs again.
  void Load(const Ptr<LoadGameData>& data) override;

  bool MoveToTarget(MoveTarget* target, bool lock_target, std::shared_ptr<IKovantEventListener> onTargetReached,
                    bool allowSameTarget);
  bool MoveToTarget(MoveTarget* target, Ptr<MoveOptions> options);
  void MoveToPoint(const platform::engine::Vector3& point);
  // Gives up the occupied and locked targets and the walk.
  void Disconnect(bool stop);
  void ResetMoveParams();

  MoveTarget* CurrentTarget() const { return currentTarget.Get(); }
  void SetCurrentTarget(MoveTarget* value) { currentTarget = value; }
  MoveTarget* OccupiedMoveTarget() const;
  void SetOccupiedMoveTarget(MoveTarget* target);
  bool FollowMovingTarget() const { return followMovingTarget; }
  void SetFollowMovingTarget(bool value);
  std::string DEBUG_CurrentTarget() const;

  // The arrival test the path follower calls every physics step.
  bool ReachCheck(const platform::engine::Vector2& own, const platform::engine::Vector2& destination);
  // Walks again towards the current target (after a load and when it moved).
  void PerformMove();

protected:
  void Start() override;
  void OnDestroy() override;

private:
  void OnArrival(platform::engine::GameObject* mover);
  IMovement* Movement() const;
  platform::engine::Routine FollowRoutine();
  void OnGameRunning(BWKEventArgs& e);
  void DropResumeListener();

  platform::engine::Coroutine followMovingTargetCoroutine;
  bool followMovingTarget = false;
  BWKDelegate m_resume;
};
