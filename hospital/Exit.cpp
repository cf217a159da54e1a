// The exit: departures, their scores and the debrief of a case.
#include "hospital/Exit.h"

#include "casedata/records/ActionData.h"
#include "hospital/KOVANT_NPC.h"
#include "hospital/PatientController.h"
#include "platform/engine/GameObject.h"

Exit* Exit::Find() { return nullptr; }

bool Exit::AddCharacter(KOVANT_NPC*) { return false; }

bool Exit::AddPatient(PatientController*) { return false; }

std::string Exit::CanAddPatient(PatientController*) { return kNoBedRefusal; }

void Exit::CalculatReleaseScore(PatientController*) {}

void Exit::TransferPatient(PatientController*) {}

std::vector<std::shared_ptr<ActionData>> Exit::GetCorrectProcedure(PatientController*) { return {}; }

std::string Exit::DisplayCorrectActions(PatientController*) { return {}; }

void RegisterExitTypes() {}
