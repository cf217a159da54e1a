/*
 * Finds the current event system by a fresh scan on each call, caching nothing.
 */
#include "platform/engine/EventSystem.h"

namespace platform::engine {

EventSystem* EventSystem::Current() {
  for (EventSystem* system : Object::FindObjectsOfType<EventSystem>()) {
    if (system->Enabled()) return system;
  }
  return nullptr;
}

}  // namespace platform::engine
