#pragma once

// PractitionerAction: the step of a staff job that performs a queued case
// action and lasts exactly as long as the case action runs.

#include <memory>
#include <string>
#include <vector>

#include "characters/NPCAction.h"
#include "platform/engine/Handle.h"

class ActionData;
class NurseManagerLogic;
class OldKovantEventArgs;
class IDEvent;
class OldEventManager;
class PatientController;
namespace platform {
class TypeModule;
}

// Performs the patient's queued case action through the patient's action
// manager when it starts (its agent becomes the action's performer) and
// then follows the manager's action-state notification: the case action's
// completion completes it, its abort aborts it. A start the action manager
// refuses (the action does not run) aborts it at once, so the nurse does
// not wait for a countdown that never comes. An action that runs
// indefinitely (it ends only by abort) completes the step once it has
// started: the nurse does not stay with it.
class PractitionerAction : public NPCAction {
public:
  // Free text shown by ToString.
  std::string Info;
  // The pool that queued the action.
  platform::engine::Handle<::NurseManagerLogic> Manager;
  // The queued case action: the patient's copy, with its RuntimeID.
  Ptr<ActionData> Data;

  PractitionerAction() = default;
  PractitionerAction(PatientController* patient, Ptr<ActionData> action, ::NurseManagerLogic* manager);
  ~PractitionerAction() override;

  // The patient the action is performed on; null once destroyed.
  PatientController* Patient() const;
  void SetPatient(PatientController* value);

  // "Info [" + Info + "] Patient [" + full name + "] ActionData [" + name +
  // "]", or "Not ready yet" without patient or action.
  std::string ToString() const override;
  // The case action's Priority (Normal 0, UserPrioritized 1, Critical 2);
  // Normal without an action.
  ActionPriorities GetPriority() const override;
  // Performs the action on a living patient and listens for its end; a
  // dead patient, a missing action or action manager and a refused start
  // are logged and abort the step.
  void OnStart() override;
  // The base's ids plus the patient's ID (the patient is restored first).
  std::vector<std::string> RequiredIDs() const override;

  // Gives the case action back to the pool (NurseManagerLogic::PutBack):
  // it becomes pending again and a fresh job is queued for it. Without a
  // pool, patient or action an error and nothing happens.
  void PutBackInQueue();
  // The action manager's state notification: only for an action with the
  // same RuntimeID as Data that is Completed (finishes this step) or Aborted
  // (aborts it); then the step stops listening.
  void StateChanged(OldKovantEventArgs& args);

  // Registers the class (and its StateChanged listener method).
  static void Describe(platform::TypeModule& m);

private:
  void StopListening();

  platform::engine::Handle<::PatientController> m_patient;
  // The listener added to the action manager, and the list it was added to.
  std::shared_ptr<IDEvent> m_listener;
  std::weak_ptr<OldEventManager> m_listenedTo;
};
