#include "hospital/AmbulanceWaitingRoom.h"

#include "casedata/base/KovantException.h"

bool AmbulanceWaitingRoom::AddCharacter(KOVANT_NPC*) { return false; }
bool AmbulanceWaitingRoom::IsFree() const { return false; }
std::string AmbulanceWaitingRoom::CanAddPatient(PatientController*) { throw KovantException(kNotOffered); }
void AmbulanceWaitingRoom::JobFinished(OldKovantEventArgs&) {}
platform::engine::Routine AmbulanceWaitingRoom::SpawnAmbulanceDoc(PatientController*, BedParking*) { co_return; }
void AmbulanceWaitingRoom::Start() {}
