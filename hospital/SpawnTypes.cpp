#include "hospital/SpawnTypes.h"

#include <mutex>

#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/ScenarioData.h"
#include "game/core/ScenarioManager.h"
#include "hospital/PatientSpawnManager.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"

void RegisterSpawnTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The running scenario is saved as its record (ScenarioData and the
    // records below it), so their classes come first.
    casedata::EnsureCaseRecordTypesRegistered();
    platform::TypeRegistry::Global().AddModule("hospital_spawning", [](platform::TypeModule& m) {
      m.Class<PatientSpawnManager>("PatientSpawnManager").NoFactory();
      // The running scenario goes into the save game: a loaded game goes on
      // with its pairs, processed flags and objectives as they were saved.
      m.Class<ScenarioManager>("ScenarioManager")
          .NoFactory()
          .Field("scenario", &ScenarioManager::scenario)
          .Save();
    });
  });
}
