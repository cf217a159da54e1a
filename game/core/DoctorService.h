#pragma once

// The player's doctor as the game core sees it, and where the doctor
// registry registers itself.

#include <string>

#include "game/core/ServiceSlot.h"

class NPC;
namespace platform::engine {
class GameObject;
}

// What the game core asks of the doctor registry: the player's doctor, the
// character whose ID marks the actions the player ordered and the patients
// the player attends. The registry implements it and registers itself while
// it lives; with none registered each question logs one error and answers
// none, false or an empty ID.
class IDoctorManager {
public:
  virtual ~IDoctorManager() = default;
  // The registered player's doctor; null until it registers.
  virtual NPC* GetPlayer() const = 0;
};

// The registered doctor registry. Main thread only.
class DoctorService : public ServiceSlot<IDoctorManager> {
public:
  // The player's doctor; null (with an error when no registry is registered).
  static NPC* doc();
  // True when the character is the registered player's doctor; a null
  // character never is.
  static bool IsPlayerDoctor(const NPC* character);
  // True when the object carries the registered player's doctor; a null
  // object never does.
  static bool IsPlayerDoctor(const platform::engine::GameObject* object);
  // The player's doctor's persistent ID; empty while there is none.
  static std::string PlayerID();
};
