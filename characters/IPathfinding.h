#pragma once

// What a mover asks of whatever makes its object walk, with the arrival test
// and end callback of a walk.

#include <functional>

#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace platform::engine {
class GameObject;
}

// Called with the walking character's object when its path ends.
using EndReached = std::function<void(platform::engine::GameObject*)>;

// The arrival test of a walk: own position and destination on the ground
// plane (x, z); true once the walker counts as arrived.
using TargetReachedCheck = std::function<bool(const platform::engine::Vector2&, const platform::engine::Vector2&)>;

// What a mover asks of whatever makes its object walk.
class IPathfinding {
public:
  virtual ~IPathfinding() = default;
  // Ends the current walk without its callback; with stopMovement the walker
  // also stands still at once.
  virtual void CancelMovement(bool stopMovement) = 0;
  // Walks to point; arrived once the ground distance is below
  // reachTargetDistance.
  virtual void MoveToPoint(const platform::engine::Vector3& point, EndReached callback, float reachTargetDistance) = 0;
  // Walks to point; arrived once targetReachedCheck answers true.
  virtual void MoveToPoint(const platform::engine::Vector3& point, EndReached callback,
                           TargetReachedCheck targetReachedCheck) = 0;
  // True while the walker's animation is in its walking state.
  virtual bool IsInLocomotionState() const = 0;
};
