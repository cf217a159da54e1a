// The ambulance crew templates.
#include "hospital/AmbulanceCrewContent.h"

#include <mutex>

#include "hospital/AmbulanceWaitingRoom.h"
#include "hospital/BedTransport.h"
#include "hospital/BedTypes.h"
#include "hospital/PorterTypes.h"
#include "hospital/RoomTypes.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"

using platform::engine::GameObject;

void AmbulanceCrewMember::Start() { StateMaschineRunning = true; }

namespace {

void RegisterCrewType() {
  static std::once_flag once;
  std::call_once(once, [] {
    KOVANT_NPC::RegisterType();
    RegisterBedTransportTypes();
    RegisterRoomTypes();
    platform::TypeRegistry::Global().AddModule("hospital_ambulance_crew", [](platform::TypeModule& m) {
      m.Class<AmbulanceCrewMember>("AmbulanceCrewMember").NoFactory().Base<KOVANT_NPC>();
    });
  });
}

void CrewBody(GameObject& root) {
  AddPusherBody(root);
  root.AddComponent<AmbulanceCrewMember>();
}

}  // namespace

void RegisterAmbulanceContent() {
  using platform::engine::TemplateCatalogue;
  RegisterCrewType();
  RegisterBedContent();
  for (const char* key : {AmbulanceWaitingRoom::kParamedicTemplate, AmbulanceWaitingRoom::kEmergencyDocTemplate}) {
    if (!TemplateCatalogue::Contains(key)) TemplateCatalogue::Register(key, CrewBody);
  }
}
