/*
 * Starts the random model load for a bystander after the base start, on a first run only, and
 * registers the class without a factory.
 */
#include "care/GeneralCharacter.h"

#include "baselib/UniqueIDManager.h"
#include "hospital/Staff.h"
#include "platform/core/TypeModule.h"

void GeneralCharacter::Start() {
  KOVANT_NPC::Start();
  // A restored game restores the model.
  if (UniqueIDManager::FirstRun()) StartCoroutine(LoadRandomModel(*this));
}

void GeneralCharacter::Describe(platform::TypeModule& m) {
  m.Class<GeneralCharacter>("GeneralCharacter").NoFactory().Base<KOVANT_NPC>();
}
