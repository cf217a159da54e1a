#include "care/CareTypes.h"

#include <mutex>

#include "care/BudgetManager.h"
#include "care/DoctorController.h"
#include "care/DoctorManager.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"

void RegisterCareTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    KOVANT_NPC::RegisterType();
    platform::TypeRegistry::Global().AddModule("care_services", [](platform::TypeModule& m) {
      m.Class<BudgetManager>("BudgetManager").NoFactory();
      m.Class<DoctorManager>("DoctorManager").NoFactory();
      m.Class<DoctorController>("DoctorController").NoFactory().Base<KOVANT_NPC>();
    });
  });
}
