// Registration of the external rooms, their providers and device jobs, the
// turn toward an object and the carried props.
#include "hospital/ExternalRoomTypes.h"

#include <mutex>

#include "baselib/AutoSaver.h"
#include "characters/CharactersTypes.h"
#include "hospital/Equipment.h"
#include "hospital/ExternalRoom.h"
#include "hospital/ExternalRoomManager.h"
#include "hospital/ExternalRoomProviders.h"
#include "hospital/TurnToObjectAction.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"

namespace {

// Registers a concrete job with DeviceJob as its base, which is where the saved stateIndex is
// declared. NoFactory is left out, and each job passed here has a default constructor.
template <class J>
void DeviceJobClass(platform::TypeModule& m, const char* name) {
  // The template keyword is required because the type returned by Class depends on J; without it
  // the < would be parsed as a comparison.
  m.Class<J>(name).template Base<DeviceJob>();
}

}  // namespace

void RegisterExternalRoomTypes() {
  // Concurrent callers wait until the first registration is done, and later calls do nothing. If
  // the registration throws, the flag stays unset and the next call tries again.
  static std::once_flag once;
  std::call_once(once, [] {
    // The actions' base classes live in the character framework's module.
    characters::Registry();
    platform::TypeRegistry::Global().AddModule("hospital_external_rooms", [](platform::TypeModule& m) {
      m.Class<ExternalRoom>("ExternalRoom").NoFactory();
      m.Class<ExternalRoomManager>("ExternalRoomManager").NoFactory();
      m.Class<Equipment>("Equipment").NoFactory();
      m.Class<CT_ActionProvider>("CT_ActionProvider").NoFactory();
      m.Class<XRay_ActionProvider>("XRay_ActionProvider").NoFactory();
      m.Class<Lung_ActionProvider>("Lung_ActionProvider").NoFactory();
      m.Class<Öso_ActionProvider>("Öso_ActionProvider").NoFactory();
      m.Class<Ergo_ActionProvider>("Ergo_ActionProvider").NoFactory();
      m.Class<Röntgen_ActionProvider>("Röntgen_ActionProvider").NoFactory();
      // Only the stage is registered for saving. The handles to the patient, its animator and its
      // properties are left out, as OnStart looks them up.
      m.Class<DeviceJob>("DeviceJob")
          .NoFactory()
          .Base<Job>()
          .Field("stateIndex", &DeviceJob::stateIndex)
          .Save();
      // The nested jobs are registered under their bare names, without the provider's, so a new
      // job needs a name that no other provider's job uses.
      DeviceJobClass<CT_ActionProvider::LayOntoCTJob>(m, "LayOntoCTJob");
      DeviceJobClass<XRay_ActionProvider::LayOntoXRayJob>(m, "LayOntoXRayJob");
      DeviceJobClass<Lung_ActionProvider::GoIntoLungcabinJob>(m, "GoIntoLungcabinJob");
      DeviceJobClass<Lung_ActionProvider::LeaveLungcabinJob>(m, "LeaveLungcabinJob");
      DeviceJobClass<Ergo_ActionProvider::UseErgometerJob>(m, "UseErgometerJob");
      // The turn's state (angle, Forward, speed) is its base's.
      m.Class<TurnToObjectAction>("TurnToObjectAction").Base<TurnToAction>();
    });
  });
}
