#pragma once

// Collider: the physics shape of a scene object, which ray casts and
// trigger volumes meet. Stands in for the engine's physics collider.

#include "platform/engine/Component.h"

namespace platform::engine {

// The base of the physics shapes of a scene object. A collider takes part in
// physics queries and trigger volumes only while it is enabled and its
// object is active in the hierarchy. It has no layer of its own: the queries
// filter by its object's layer. The stand-in runs no physics; it keeps the
// switches that game code reads and sets. Main thread only.
class Collider : public Component {
public:
  // On at start. Switching it takes effect at once and calls no component.
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  // A trigger reports what enters and leaves it and stops no ray or body
  // (false at start).
  bool IsTrigger() const { return m_isTrigger; }
  void SetIsTrigger(bool trigger) { m_isTrigger = trigger; }

  // The layer the physics queries filter by: its object's layer.
  int Layer() const { return GetGameObject()->Layer(); }
  // Enabled and on an object that is active in the hierarchy.
  bool IsActiveAndEnabled() const { return m_enabled && GetGameObject()->ActiveInHierarchy(); }

protected:
  Collider() = default;

private:
  bool m_enabled = true;
  bool m_isTrigger = false;
};

}  // namespace platform::engine
