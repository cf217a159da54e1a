#pragma once

// TurnToObjectAction: turns a character on the spot toward a scene object.

#include "characters/StockActions.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

// Turns the agent on the spot until it faces the target (within 0.1 rad):
// the turn of TurnToAction (its angle, animator, Forward, speed and damping
// times), aimed at the direction from the agent to the target's position
// instead of a place's facing. A target straight behind is turned to: the
// angle's zero sign counts as +1.
class TurnToObjectAction : public TurnToAction {
public:
  static constexpr float kDoneAngle = 0.1f;

  platform::engine::Handle<platform::engine::GameObject> target;

  // Without a target (for loading).
  TurnToObjectAction() = default;
  explicit TurnToObjectAction(platform::engine::GameObject* object) : target(object) {}

  // Forward toward the target, the animator and its "Speed"; without a
  // target an error and the action aborts.
  void OnStart() override;

  platform::engine::GameObject* GetTarget() const { return target.Get(); }
  void SetTarget(platform::engine::GameObject* value) { target = value; }
};
