#pragma once

// TurnToObjectAction: turns a character on the spot toward a scene object.

#include "characters/NPCAction.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"

// Turns the agent on the spot until it faces the target (within 0.1 rad),
// by driving the animator's "Speed" to 0 and "AngularSpeed" toward the
// remaining angle; then it snaps to the exact facing and finishes. A target
// straight behind turns like one on the left of a hair: a zero sign counts
// as +1.
class TurnToObjectAction : public NPCAction {
public:
  static constexpr float kDoneAngle = 0.1f;

  platform::engine::Handle<platform::engine::GameObject> target;
  float angle = 0.0f;
  platform::engine::Handle<platform::engine::Animator> anim;
  platform::engine::Vector3 Forward;
  float speed = 0.0f;
  float speedDampTime = 0.1f;
  float angularSpeedDampTime = 0.3f;
  float angleResponseTime = 0.4f;

  // Without a target (for loading).
  TurnToObjectAction() = default;
  explicit TurnToObjectAction(platform::engine::GameObject* object) : target(object) {}

  // Forward toward the target; without one an error and the action aborts.
  void OnStart() override;
  void OnUpdate() override;

  platform::engine::GameObject* GetTarget() const { return target.Get(); }
  void SetTarget(platform::engine::GameObject* value) { target = value; }
};
