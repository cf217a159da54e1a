#pragma once

// GeneralCharacter: a character that stands where the scene put it.

#include "hospital/KOVANT_NPC.h"

namespace platform {
class TypeModule;
}

// A bystander: dressed in a random model on a first run, it does nothing.
class GeneralCharacter : public KOVANT_NPC {
public:
  // Nothing: the character stands where the scene put it.
  void DoSomething() override {}

  // Registers the class.
  static void Describe(platform::TypeModule& m);

protected:
  // A random model on a first run.
  void Start() override;
};
