#include "hospital/TreatmentRoom.h"

#include <memory>

#include "casedata/records/FixedIds.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/KOVANT_NPC.h"
#include "hospital/NurseManager.h"
#include "hospital/PatientBedJobs.h"
#include "hospital/PatientController.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

using platform::Log;

void TreatmentRoom::Start() {
  if (BedSpots().empty()) Log::Error(std::string(kNoBedSpotPrefix) + Name() + kNoBedSpotSuffix);
  if (NurseManager() == nullptr) Log::Error(kNoNurseManager);
}

NurseManagerLogic* TreatmentRoom::NurseManager() const { return ::NurseManager::WardPool(); }

std::vector<Bed*> TreatmentRoom::Beds() const { return GetComponentsInChildren<Bed>(); }

std::vector<BedParking*> TreatmentRoom::BedSpots() const { return GetComponentsInChildren<BedParking>(); }

BedParking* TreatmentRoom::BedSpot(std::string_view bedName) const {
  for (BedParking* spot : BedSpots())
    if (spot != nullptr && spot->BedName == bedName) return spot;
  return nullptr;
}

std::vector<BedParking*> TreatmentRoom::GetReadyAndEmptyBeds() const {
  std::vector<BedParking*> ready;
  for (BedParking* spot : BedSpots()) {
    if (spot->State() != BedParkingState::Ready) continue;
    if (Bed* bed = spot->Bed(); bed != nullptr && bed->Empty()) ready.push_back(spot);
  }
  return ready;
}

bool TreatmentRoom::AddCharacter(KOVANT_NPC* character) { return AddCharacter(character, std::string()); }

bool TreatmentRoom::AddCharacter(KOVANT_NPC* character, const std::string& bedName) {
  if (bedName.empty()) Log::Error(kNoBedName);
  auto* patient = dynamic_cast<PatientController*>(character);
  if (patient == nullptr) return false;

  BedParking* spot = BedSpot(bedName);
  // Nothing could ever be placed at a spot that does not exist: the walk-in
  // would wait for it for ever, the stretcher would read through none.
  if (spot == nullptr) {
    Log::Error("TreatmentRoom [" + Name() + "] has no bed spot named [" + bedName + "]");
    return false;
  }

  ::Bed* own = patient->Bed();
  if (own == nullptr) {
    // A walk-in: it waits until the spot holds a ready bed, then lies down.
    patient->SetJobAndCancelCurrent(std::make_shared<AssignPatientToRoom>(this, spot));
    return true;
  }
  if (spot->State() != BedParkingState::Ready) {
    Log::Error(kSpotNotReady);
    return false;
  }
  ::Bed* spotBed = spot->Bed();
  // The patient lies in the spot's bed already: it must not lose it.
  if (spotBed == own) return true;
  // The stretcher becomes the spot's bed under its name; the crew wheels it
  // onto the spot, which stands empty meanwhile.
  own->GetGameObject()->SetName(spotBed->GetGameObject()->Name());
  spot->DestroyBed();
  return true;
}

std::string TreatmentRoom::CanAddPatient(PatientController* patient) {
  // Death is asked first: a dead patient may still have actions running.
  // No patient counts as no living one.
  if (patient == nullptr || !patient->Alive()) return kDeadRefusal;
  if (patient->IsInTreatment()) return kInTreatmentRefusal;
  return StaticStrings::CanAddPatient;
}
