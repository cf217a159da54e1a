#include "care/PractitionerAction.h"

#include <utility>

#include "baselib/OldEvents.h"
#include "care/ActionManager.h"
#include "care/NurseManagerLogic.h"
#include "casedata/records/ActionData.h"
#include "characters/NPC.h"
#include "hospital/PatientController.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"

using platform::TextOf;

PractitionerAction::PractitionerAction(PatientController* patient, Ptr<ActionData> action,
                                       ::NurseManagerLogic* manager)
    : Manager(manager), Data(std::move(action)), m_patient(patient) {}

PractitionerAction::~PractitionerAction() {
  // A step that is dropped while its case action still runs leaves no
  // listener behind at the action manager.
  if (auto list = m_listenedTo.lock(); list && m_listener) list->Remove(m_listener.get());
}

PatientController* PractitionerAction::Patient() const { return m_patient.Get(); }

void PractitionerAction::SetPatient(PatientController* value) { m_patient = value; }

std::string PractitionerAction::ToString() const {
  const PatientController* patient = Patient();
  if (patient == nullptr || !Data) return "Not ready yet";
  return "Info [" + Info + "] Patient [" + patient->GetFullName() + "] ActionData [" + TextOf(Data->Name()) + "]";
}

ActionPriorities PractitionerAction::GetPriority() const {
  if (!Data) return ActionPriorities::Normal;
  return static_cast<ActionPriorities>(Data->Priority());
}

void PractitionerAction::OnStart() {
  PatientController* patient = Patient();
  if (!Data) {
    platform::Log::Error("PractitionerAction [" + Info + "] has no action to perform. Skipping it.");
    Abort();
    return;
  }
  const std::string id = TextOf(Data->ID());
  if (patient == nullptr || !patient->Alive()) {
    platform::Log::Error("Patient is not alive anymore. Skipping the Action [" + id + "]");
    Abort();
    return;
  }
  auto* manager = dynamic_cast<::ActionManager*>(patient->ActionManager());
  if (manager == nullptr) {
    platform::Log::Error("PractitionerAction: the patient [" + patient->ID + "] has no action manager. Skipping the Action [" +
                         id + "]");
    Abort();
    return;
  }
  const ActionStates before = Data->State();
  manager->PerformActionOnPatient(Data, agent.Get());
  // The manager refuses a start with an error (an unregistered action, one
  // already running or done, one not allowed now) and leaves the state as
  // it was; the end the nurse would wait for then never comes.
  if (before == ActionStates::InProgress || Data->State() != ActionStates::InProgress) {
    platform::Log::Error("PractitionerAction: the Action [" + id + "] RuntimeID [" + TextOf(Data->RuntimeID()) +
                         "] could not be started. Aborting it.");
    Abort();
    return;
  }
  // An action that runs indefinitely (a drug given continuously) ends only
  // by abort: waiting for its end would keep the nurse at the bed for good,
  // holding her place there (so the patient could never be moved). Once it
  // runs, it runs on without her; an abort no longer looks for her job.
  if (Data->RunsIndefinitely()) {
    Finish();
    return;
  }
  if (!manager->ActionStateChanged) manager->ActionStateChanged = std::make_shared<OldEventManager>();
  m_listener = std::make_shared<IDEvent>(std::static_pointer_cast<platform::Reflectable>(shared_from_this()),
                                         "StateChanged", nullptr, EventReturn::ContinueListening);
  m_listenedTo = manager->ActionStateChanged;
  manager->ActionStateChanged->Add(m_listener);
}

std::vector<std::string> PractitionerAction::RequiredIDs() const {
  std::vector<std::string> ids = NPCAction::RequiredIDs();
  if (const PatientController* patient = Patient()) ids.push_back(patient->ID);
  return ids;
}

void PractitionerAction::PutBackInQueue() {
  ::NurseManagerLogic* pool = Manager.Get();
  PatientController* patient = Patient();
  if (pool == nullptr || patient == nullptr || !Data) {
    platform::Log::Error("PractitionerAction: cannot put the action [" + ToString() + "] back, it has no " +
                         (pool == nullptr ? "pool" : patient == nullptr ? "patient" : "action"));
    return;
  }
  pool->PutBack(patient, Data);
}

void PractitionerAction::StateChanged(OldKovantEventArgs& args) {
  auto* changed = dynamic_cast<::ActionManager::EEArgs_ActionStateChanged*>(&args);
  if (changed == nullptr || !changed->Action || !Data) return;
  if (changed->Action->RuntimeID() != Data->RuntimeID()) return;
  const ActionStates s = changed->Action->State();
  if (s != ActionStates::Completed && s != ActionStates::Aborted) return;
  // The listener leaves before the step ends: ending it may free it.
  auto keep = shared_from_this();
  StopListening();
  if (State() != NPCActionStates::InProgress) return;
  if (s == ActionStates::Completed)
    Finish();
  else
    Abort();
}

void PractitionerAction::StopListening() {
  if (auto list = m_listenedTo.lock(); list && m_listener) list->Remove(m_listener.get());
  m_listener.reset();
  m_listenedTo.reset();
}

void PractitionerAction::Describe(platform::TypeModule& m) {
  m.Class<PractitionerAction>("PractitionerAction")
      .Base<NPCAction>()
      .Field("Info", &PractitionerAction::Info)
      .Method("StateChanged", &PractitionerAction::StateChanged);
}
