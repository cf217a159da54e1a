// PatientController: what the game asks of a patient while its case is
// played (situations, questions, diagnoses, results), death with
// resuscitation, and the delayed medical history.

#include <string>
#include <vector>

#include "casedata/records/ActionResult.h"
#include "hospital/PatientController.h"
#include "platform/core/Log.h"

using platform::Log;

const char* PatientStatesName(PatientStates state) {
  switch (state) {
    case PatientStates::InWaitingRoom: return "InWaitingRoom";
    case PatientStates::IsInHospital: return "IsInHospital";
    case PatientStates::ReadyForTreatment: return "ReadyForTreatment";
    case PatientStates::Extern: return "Extern";
    case PatientStates::WaitingForTreatment: return "WaitingForTreatment";
    case PatientStates::PractitionerOnBed: return "PractitionerOnBed";
    case PatientStates::ReadyForTransfer: return "ReadyForTransfer";
    case PatientStates::ReadyForTransfer_IgnoreDocTarget: return "ReadyForTransfer_IgnoreDocTarget";
    case PatientStates::ReadyForExtern: return "ReadyForExtern";
    case PatientStates::UnadmittedPatient: return "UnadmittedPatient";
    case PatientStates::UnadmittedEmergencyPatient: return "UnadmittedEmergencyPatient";
  }
  return "";
}

bool PatientController::IsInState(const std::vector<PatientStates>& States) const {
  for (PatientStates state : States)
    if (!HoldsState(state)) return false;
  return true;
}

bool PatientController::HoldsState(PatientStates) const { return false; }

std::string PatientController::AskQuestion(const std::string& questionID, NPC*) { return questionID; }

void PatientController::SetDiagnosis(const std::string&, DE_Diagnosis::DiagnosisState, NPC*) {}

bool PatientController::ActionRunning(const std::string&, bool, bool, bool) const { return false; }

bool PatientController::AllowTransfer() const { return false; }

bool PatientController::SharesRoomWithOppositGender() const { return false; }

Ptr<ActionResult> PatientController::GetActionResult(const std::string&) const { return nullptr; }

void PatientController::Kill() { Log::Info("The patient " + Info() + " dies"); }

void PatientController::StartResuscitation() {}

void PatientController::DoKill() {}

void PatientController::ResuscitationFinished(bool) {}

void PatientController::SendToStation(const std::string&) {}

bool PatientController::MedicalHistoryTick() { return false; }

void PatientController::RequestMedicalHistory() { MedicalHistoryRequested = true; }
