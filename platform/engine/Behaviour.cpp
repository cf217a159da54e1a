#include "platform/engine/Behaviour.h"

#include "platform/engine/detail/World.h"

namespace platform::engine {

void Behaviour::SetEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  if (IsAlive()) detail::World::Get().EnabledChanged(*this);
}

}  // namespace platform::engine
