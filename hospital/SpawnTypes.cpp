#include "hospital/SpawnTypes.h"

#include <mutex>

#include "game/core/ScenarioManager.h"
#include "hospital/PatientSpawnManager.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"

void RegisterSpawnTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::TypeRegistry::Global().AddModule("hospital_spawning", [](platform::TypeModule& m) {
      m.Class<PatientSpawnManager>("PatientSpawnManager").NoFactory();
      m.Class<ScenarioManager>("ScenarioManager").NoFactory();
    });
  });
}
