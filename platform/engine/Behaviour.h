#pragma once

// Behaviour: a component that can be switched on and off.

#include "platform/engine/Component.h"

namespace platform::engine {

// A component that can be switched on and off. A disabled behaviour gets no
// frame callbacks; a script behaviour that is disabled also loses its
// running routines.
class Behaviour : public Component {
public:
  bool Enabled() const { return m_enabled; }
  // Switching on a script behaviour whose object is active runs OnEnable;
  // switching it off runs OnDisable and stops its routines.
  void SetEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy. Inline: many
  // components ask it every frame.
  bool IsActiveAndEnabled() const { return m_enabled && GetGameObject()->ActiveInHierarchy(); }

protected:
  Behaviour() = default;

private:
  friend class detail::World;
  bool m_enabled = true;
};

}  // namespace platform::engine
