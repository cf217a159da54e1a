#pragma once

// The patient's action manager as the hospital sees it: the component base
// that the staff subsystem's action manager derives from, and the lookup of
// it on a patient's object.

#include <string>

#include "baselib/UniqueID.h"
#include "platform/core/Ptr.h"

class ActionData;
class NPC;
class PatientController;
namespace platform::engine {
class GameObject;
}

using platform::Ptr;

// What the hospital asks of the action manager that sits on every patient's
// object. The staff subsystem's action manager derives from it and provides
// the behaviour (run-time ids, the action lists, the staff jobs, the case
// file); the hospital only forwards to it.
class IActionManager : public UniqueID {
public:
  // Gives the action the patient's next run-time id.
  virtual void Register(const Ptr<ActionData>& action) = 0;
  // A registered deep copy of the catalogue action on this patient; none
  // when the manager refuses it. A template that already has a run-time id
  // is a fault the manager logs (it may refuse it or copy it anew).
  virtual Ptr<ActionData> CreateAction(const Ptr<ActionData>& catalogueAction) = 0;
  // The outstanding, ongoing, finished or aborted action (searched in that
  // order) with this run-time id; none when there is none, and with report
  // the manager logs that the id is unknown.
  virtual Ptr<ActionData> GetActionByRuntimeID(const std::string& runtimeID, bool report) = 0;
  // Starts the action at once; performer may be null (no performing character).
  virtual void PerformActionOnPatient(const Ptr<ActionData>& action, NPC* performer) = 0;
  // Takes the action off the ongoing or outstanding list, marks it aborted
  // and removes its staff job.
  virtual void AbortAction(const Ptr<ActionData>& action) = 0;
  // Completes the action and files it in the case file without raising events.
  virtual void AddActionToCaseFile(const Ptr<ActionData>& action) = 0;

  // The patient served; set by the patient it belongs to (null until then).
  PatientController* Patient() const { return m_patient; }
  void SetPatient(PatientController* patient) { m_patient = patient; }

private:
  PatientController* m_patient = nullptr;
};

// The action manager on a patient's object. Each call finds the manager on
// the object itself; when the object (or the manager on it) is missing it
// logs one error naming the service, the object and the call, and answers
// none or does nothing. Main thread only.
class ActionManagerAccess {
public:
  // The manager on the object; null with one error when it has none.
  static IActionManager* Find(const platform::engine::GameObject* object);

  static void Register(const platform::engine::GameObject* object, const Ptr<ActionData>& action);
  static Ptr<ActionData> CreateAction(const platform::engine::GameObject* object,
                                      const Ptr<ActionData>& catalogueAction);
  static Ptr<ActionData> GetActionByRuntimeID(const platform::engine::GameObject* object,
                                              const std::string& runtimeID, bool report);
  static void PerformActionOnPatient(const platform::engine::GameObject* object, const Ptr<ActionData>& action,
                                     NPC* performer);
  static void AbortAction(const platform::engine::GameObject* object, const Ptr<ActionData>& action);
  static void AddActionToCaseFile(const platform::engine::GameObject* object, const Ptr<ActionData>& action);
};
