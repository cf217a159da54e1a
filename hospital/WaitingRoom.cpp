#include "hospital/WaitingRoom.h"

#include "casedata/records/FixedIds.h"

std::vector<PatientController*> WaitingRoom::WaitingPatients() const { return {}; }

MoveTarget* WaitingRoom::GetFreeSeat() const { return nullptr; }

bool WaitingRoom::IsFull() const { return true; }

bool WaitingRoom::AddCharacter(KOVANT_NPC*) { return false; }

std::string WaitingRoom::CanAddPatient(PatientController*) {
  return IsFull() ? kFullRefusal : StaticStrings::CanAddPatient;
}

void WaitingRoom::Start() {}
