#pragma once

#include "platform/engine/Behaviour.h"

namespace platform::engine {

// A navigation agent on a character. This stand-in has only its enabled
// flag (the base library switches agents off while a save game loads); the
// navigation system replaces it with the real agent.
class NavMeshAgent final : public Behaviour {
public:
  NavMeshAgent() = default;
};

}  // namespace platform::engine
