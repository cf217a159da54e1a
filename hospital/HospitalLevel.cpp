#include "hospital/HospitalLevel.h"

#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "platform/core/Exception.h"

bool PlainRoom::AddCharacter(KOVANT_NPC*) { return false; }

std::string PlainRoom::CanAddPatient(PatientController*) { return kRefusal; }

Room* HospitalLevel::RoomNamed(std::string_view) const { return nullptr; }
BedParking* HospitalLevel::Spot(std::string_view) const { return nullptr; }
MoveTarget* HospitalLevel::Place(std::string_view) const { return nullptr; }
std::vector<Bed*> HospitalLevel::Beds() const { return {}; }

HospitalLevelInfo ReadHospitalLevel(std::string_view, std::string_view fileName) {
  throw platform::FormatException(std::string(fileName) + ": not read yet");
}

HospitalLevel BuildHospitalLevel(const HospitalLevelInfo&, const platform::nav::NavGeometry&) { return {}; }

HospitalLevel LoadHospitalLevel(const std::string&) {
  throw platform::FormatException(std::string(kHospitalLevelFile) + ": not read yet");
}
