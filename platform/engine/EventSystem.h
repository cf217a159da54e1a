#pragma once

// EventSystem: the marker of the object that dispatches user-interface input.

#include "platform/engine/Behaviour.h"

namespace platform::engine {

// Marks the object that dispatches user-interface input. It does nothing
// yet; code that must wait for the user interface looks for one in the
// scene.
class EventSystem final : public Behaviour {
public:
  EventSystem() = default;

  // The first enabled event system on an object that is active in the
  // hierarchy, in creation order; null when the scene has none.
  static EventSystem* Current();
};

}  // namespace platform::engine
