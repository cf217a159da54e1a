// The care library's ambulance crew and its templates.
#include "care/AmbulanceCrewContent.h"

#include <iterator>
#include <string>
#include <vector>

#include "care/AmbulanceDocJob.h"
#include "care/CareContent.h"
#include "care/CareTypes.h"
#include "care/ERDoc.h"
#include "care/NurseManagerLogic.h"
#include "hospital/AmbulanceWaitingRoom.h"
#include "hospital/Bed.h"
#include "hospital/GrabObject.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"

using platform::engine::GameObject;

std::shared_ptr<Job> CareAmbulanceCrew::MakeAmbulanceDocJob(PatientController* patient, BedParking* parkingPlace) {
  return std::make_shared<AmbulanceDocJob>(patient, parkingPlace);
}

NPC* CareAmbulanceCrew::CrewMemberBelow(Bed& stretcher) { return stretcher.GetComponentInChildren<ERDoc>(); }

CareAmbulanceCrew& CareAmbulanceCrew::Instance() {
  // Built at the first call and kept until the program ends, so the pointer that
  // RegisterAmbulanceCrewContent hands to AmbulanceCrew stays valid.
  static CareAmbulanceCrew crew;
  return crew;
}

namespace {

// N is deduced from the array, so the two model lists may differ in length.
template <std::size_t N>
void RegisterCrewTemplate(const char* key, const char* const (&models)[N]) {
  using platform::engine::TemplateCatalogue;
  if (TemplateCatalogue::Contains(key)) return;
  // The maker keeps a reference to the array, not a copy, and reads it whenever a crew member is
  // made. Pass only arrays that live as long as the catalogue, never a local one.
  TemplateCatalogue::Register(key, [&models](GameObject& root) {
    AddStaffBody(root);
    // The staff body has all of a pusher's parts but the hands' hold.
    root.AddComponent<GrabObject>();
    root.AddComponent<ERDoc>()->Models = std::vector<std::string>(std::begin(models), std::end(models));
  });
}

}  // namespace

// Templates already in the catalogue are kept, so a second call adds none and replaces none. The
// crew itself is registered without such a check.
void RegisterAmbulanceCrewContent() {
  using platform::engine::TemplateCatalogue;
  RegisterCareTypes();
  RegisterCrewTemplate(AmbulanceWaitingRoom::kParamedicTemplate, kNurseModels);
  RegisterCrewTemplate(AmbulanceWaitingRoom::kEmergencyDocTemplate, kSpecialistModels);
  if (!TemplateCatalogue::Contains(AmbulanceDocJob::kFreePoolTemplate)) {
    TemplateCatalogue::Register(AmbulanceDocJob::kFreePoolTemplate,
                                [](GameObject& root) { root.AddComponent<NurseManagerLogic>(); });
  }
  AmbulanceCrew::Register(&CareAmbulanceCrew::Instance());
}
