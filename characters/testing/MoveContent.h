#pragma once

// Movers for tests, the course and benchmarks: the inert blocker agent on
// "Prefabs/MoveTargetBlocker" and a walking NPC "Prefabs/Characters/Walker"
// that takes its work from a queue.

#include <deque>
#include <string>

#include "characters/IMovement.h"
#include "characters/IPathfinding.h"
#include "characters/NPC.h"
#include "platform/engine/ScriptBehaviour.h"

namespace chartest {

inline constexpr const char* kWalkerKey = "Prefabs/Characters/Walker";

// An NPC that runs the next queued action whenever it has none.
class WalkerNPC : public NPC {
public:
  std::deque<Ptr<NPCAction>> work;
  int doSomething = 0;
  void DoSomething() override;
};

// Registers the blocker and the walker (Animator with the shipped
// controller, NavMeshAgent, PathfindingController, Move, WalkerNPC) with
// the character content, unless the catalogue has them already.
void RegisterMoveContent();

}  // namespace chartest

// The inert movement agent of a blocker object: every movement call does
// nothing; the speeds read 1.
class MoveTargetBlocker : public platform::engine::ScriptBehaviour, public IPathfinding, public IMovement {
public:
  void CancelMovement(bool) override {}
  void MoveToPoint(const platform::engine::Vector3&, EndReached, float) override {}
  void MoveToPoint(const platform::engine::Vector3&, EndReached, TargetReachedCheck) override {}
  bool IsInLocomotionState() const override { return false; }
  float Speed() const override { return 1.0f; }
  void SetSpeed(float) override {}
  float NormalSpeed() const override { return 1.0f; }
  float RunningSpeed() const override { return 1.0f; }
  float Velocity() const override { return 1.0f; }
  void SetVelocity(float) override {}
};
