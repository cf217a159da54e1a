#include "hospital/PatientController.h"

#include <utility>

#include "casedata/records/ActionData.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateMachineData.h"
#include "hospital/Bed.h"
#include "hospital/IActionManager.h"
#include "hospital/PatientManager.h"
#include "hospital/PatientTypes.h"
#include "platform/core/Log.h"

using platform::Log;

void PatientController::Awake() {
  RegisterPatientTypes();
  m_actionManager = GetComponent<IActionManager>();
  KOVANT_NPC::Awake();
}

void PatientController::Initialize() {
  bed = std::make_shared<PatientBedLink>(this);
  KOVANT_NPC::Initialize();
}

void PatientController::OnDestroy() {
  // The bed must not keep naming a patient that is gone, and the registry
  // must not keep its bed assigned.
  if (bed) bed->Disconnect();
  if (PatientManager* registry = PatientManager::Current()) registry->ForgetPatient(this);
  KOVANT_NPC::OnDestroy();
}

IActionManager* PatientController::ActionManager() const {
  if (IActionManager* found = m_actionManager.Get()) return found;
  // A manager added after the patient's creation is found on first use.
  auto* self = const_cast<PatientController*>(this);
  self->m_actionManager = GetComponent<IActionManager>();
  return m_actionManager.Get();
}

// ---- The case ------------------------------------------------------------------------

void PatientController::SetCase(Ptr<::Case> c) {
  cas = std::move(c);
  m_patientActive = true;
  if (PatientManager* registry = PatientManager::Current()) registry->ActivePatients.Add(this);
  if (IActionManager* manager = ActionManager()) manager->SetPatient(this);
}

Ptr<::CaseData> PatientController::CaseData() const { return cas ? cas->CaseData() : nullptr; }

Ptr<PatientData> PatientController::Patient_Data() const {
  Ptr<::CaseData> data = CaseData();
  return data ? data->Patient() : nullptr;
}

Ptr<ERHistory> PatientController::GetERHistroy() const {
  Ptr<PatientData> patient = Patient_Data();
  return patient ? patient->History() : nullptr;
}

Ptr<::StateMachineData> PatientController::StateMachineData() const {
  if (!cas) return nullptr;
  for (const auto& machine : cas->StateMachineData())
    if (machine && machine->IsMainData()) return machine;
  return nullptr;
}

Str PatientController::PatientID() const {
  Ptr<PatientData> patient = Patient_Data();
  return patient ? patient->PatientID() : Str{};
}

std::string PatientController::GetFullName() const {
  Ptr<PatientData> patient = Patient_Data();
  if (!patient) return " ";
  return patient->FirstName().value_or("") + " " + patient->LastName().value_or("");
}

void PatientController::SetNPCName(std::string) { Log::Error(kNameNotSettable); }

std::string PatientController::ToString() const {
  Ptr<::CaseData> data = CaseData();
  const std::string caseName = data ? data->Name().value_or("") : std::string();
  // The case engine comes with the case play; until then the state is empty.
  return UniqueID::ToString() + "\nCase: " + caseName + "\n State: ";
}

// ---- Living state and treatment ------------------------------------------------------

bool PatientController::Alive() const {
  Ptr<PatientData> patient = Patient_Data();
  return patient && patient->Alive() == PatientData::AliveState::Alive;
}

bool PatientController::IsInTreatment() const {
  Ptr<ERHistory> history = GetERHistroy();
  if (!history) return false;
  for (const auto* list : {&history->OutstandingActions, &history->OngoingActions})
    for (const auto& action : *list)
      if (action && !action->Concurrent()) return true;
  return false;
}

// ---- The bed link --------------------------------------------------------------------

::Bed* PatientController::Bed() const { return bed ? bed->Get() : nullptr; }

void PatientController::SetBed(::Bed* value) {
  if (!bed) {
    Log::Error("The patient " + ToString() + " has no bed link yet; it is not initialized");
    return;
  }
  if (value == nullptr) {
    bed->Disconnect();
    return;
  }
  if (!value->CurrentPatient) {
    Log::Error("The bed " + value->ToString() + " has no patient link yet; " + ID + " stays without bed");
    bed->Disconnect();
    return;
  }
  bed->Set(value->CurrentPatient.get());
}
