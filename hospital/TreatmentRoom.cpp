#include "hospital/TreatmentRoom.h"

#include "casedata/records/FixedIds.h"
#include "hospital/NurseManager.h"

NurseManagerLogic* TreatmentRoom::NurseManager() const { return ::NurseManager::WardPool(); }

std::vector<Bed*> TreatmentRoom::Beds() const { return {}; }

std::vector<BedParking*> TreatmentRoom::BedSpots() const { return {}; }

std::vector<BedParking*> TreatmentRoom::GetReadyAndEmptyBeds() const { return {}; }

bool TreatmentRoom::AddCharacter(KOVANT_NPC* character) { return AddCharacter(character, std::string()); }

bool TreatmentRoom::AddCharacter(KOVANT_NPC*, const std::string&) { return false; }

std::string TreatmentRoom::CanAddPatient(PatientController*) { return StaticStrings::CanAddPatient; }

void TreatmentRoom::Start() {}
