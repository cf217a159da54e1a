#include "app/play/PlayActionManager.h"

#include "hospital/PatientScriptFunctions.h"
#include "baselib/Manager.h"
#include "baselib/TimeManager.h"
#include "casedata/base/ObjectCopier.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/PatientData.h"
#include "hospital/PatientController.h"
#include "hospital/PatientTypes.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

namespace play {

namespace {

// The stay record of the manager's patient; none before the case is bound.
ERHistory* StayOf(const PatientController* patient) {
  if (patient == nullptr) return nullptr;
  const Ptr<ERHistory> stay = patient->GetERHistroy();
  return stay.get();
}

}  // namespace

void PlayActionManager::AddToPatientTemplate() {
  PatientTemplateHooks::Add(kHookName,
                            [](platform::engine::GameObject& root) { root.AddComponent<PlayActionManager>(); });
}

void PlayActionManager::Register(const Ptr<ActionData>& action) {
  if (!action) return;
  const PatientController* patient = Patient();
  const std::string owner = patient != nullptr ? platform::TextOf(patient->PatientID()) : std::string("Patient");
  action->SetRuntimeID(owner + "_" + std::to_string(++m_nextRuntimeNumber));
}

Ptr<ActionData> PlayActionManager::CreateAction(const Ptr<ActionData>& catalogueAction) {
  if (!catalogueAction || !platform::IsNullOrEmpty(catalogueAction->RuntimeID())) return nullptr;
  Ptr<ActionData> action = ObjectCopier::XmlClone<ActionData>(catalogueAction);
  Register(action);
  return action;
}

Ptr<ActionData> PlayActionManager::GetActionByRuntimeID(const std::string& runtimeID, bool report) {
  if (ERHistory* stay = StayOf(Patient())) {
    for (const auto* list : {&stay->OutstandingActions, &stay->OngoingActions, &stay->FinishedActions,
                             &stay->AbortedActions}) {
      for (const Ptr<ActionData>& action : *list)
        if (action && action->RuntimeID() == runtimeID) return action;
    }
  }
  if (report) platform::Log::Error("ActionManager: there is no action with the runtime id [" + runtimeID + "]");
  return nullptr;
}

void PlayActionManager::PerformActionOnPatient(const Ptr<ActionData>& action, NPC*) { AddActionToCaseFile(action); }

void PlayActionManager::AbortAction(const Ptr<ActionData>& action) {
  ERHistory* stay = StayOf(Patient());
  if (!action || stay == nullptr) return;
  std::erase(stay->OutstandingActions, action);
  std::erase(stay->OngoingActions, action);
  action->SetState(ActionStates::Aborted);
  stay->AbortedActions.push_back(action);
}

void PlayActionManager::AddActionToCaseFile(const Ptr<ActionData>& action) {
  ERHistory* stay = StayOf(Patient());
  if (!action || stay == nullptr) return;
  std::erase(stay->OutstandingActions, action);
  std::erase(stay->OngoingActions, action);
  action->SetTimeLeft(0);
  action->SetState(ActionStates::Completed);
  stay->FinishedActions.push_back(action);
}

void PlayActionManager::Start() {
  IActionManager::Start();
  StartTicking();
}

bool PlayActionManager::StartTicking() {
  if (m_timerID != 0) return true;
  auto* clock = Manager::GetManager<TimeManager>();
  if (clock == nullptr) return false;
  m_timerID = clock->AddTimer(GetGameObject(), 0, 1, [this](std::int32_t) { return Tick(); });
  return true;
}

bool PlayActionManager::Tick() {
  PatientController* patient = Patient();
  if (patient == nullptr) return TimeManager::CONTINUE;
  if (const Ptr<PatientData> data = patient->Patient_Data(); data && data->History())
    ::TickScriptTasks(patient->Interpreter(), *data);
  return TimeManager::CONTINUE;
}

}  // namespace play
