#pragma once

// The headless programs' action manager on every patient: stands in for the
// staff's action manager until the staff subsystem exists. It carries out
// every order at once (no staff, no countdown) and otherwise does for an
// order what the action manager does: run-time id, result, points, payment,
// the patient's event-log records, the filing in the stay record and the
// state event on the bus; once a game second it steps the stay record's
// script tasks.

#include <cstdint>
#include <string>

#include "hospital/IActionManager.h"

class QSLCode;
class TimeManager;

namespace play {

// Stands in for the action manager on every patient (added through the
// patient template's hook) until the staff subsystem exists.
//
// It gives run-time ids ("<patient id>_<n>", n counting from 1), copies
// catalogue actions, and performs an action at once: DoneBy the performer,
// out of the outstanding list, StartTime the game clock's second, its
// result from the case engine (else the catalogue's default), the points
// once per catalogue id when the player's doctor ordered it (through the
// score ledger, weighted by the patient's mood), the costs once per
// run-time action through the scene's BudgetManager (a purchase it refuses
// leaves the action unpaid), a DE_ActionStarted record and
// PatientActionStateChanged; then it finishes the action as the countdown
// would at its end (Completed, drug doses and drug scripts, result text
// expanded, into the finished list, a DE_ActionFinished record, the end
// script, PatientActionStateChanged again). Actions of a character other
// than the player's doctor score nothing and are not paid. Main thread
// only; nothing is thrown out of it (faults are logged).
class PlayActionManager : public IActionManager {
public:
  // The name of the template hook that adds it.
  static constexpr const char* kHookName = "PlayActionManager";
  // Adds the hook to the patient template (idempotent).
  static void AddToPatientTemplate();

  // A second registration logs "The action.RuntimeID is not null or
  // empty!" and gives the action a new id.
  void Register(const Ptr<ActionData>& action) override;
  // None for a template that has a run-time id (logged as Register logs it).
  Ptr<ActionData> CreateAction(const Ptr<ActionData>& catalogueAction) override;
  Ptr<ActionData> GetActionByRuntimeID(const std::string& runtimeID, bool report) override;
  // Starts the action and finishes it at once (see the class comment).
  void PerformActionOnPatient(const Ptr<ActionData>& action, NPC* performer) override;
  // Resets the countdown, files a running action as aborted and drops a
  // queued one (matched by run-time id), marks it Aborted and raises the
  // state event.
  void AbortAction(const Ptr<ActionData>& action) override;
  // Finishes the action without events: Completed, drug doses and scripts,
  // result text expanded, into the finished list, a DE_ActionFinished
  // record, the end script.
  void AddActionToCaseFile(const Ptr<ActionData>& action) override;

  // Starts the once-a-second script-task tick on the game clock (once);
  // false without clock.
  bool StartTicking();
  bool Ticking() const { return m_timerID != 0; }

protected:
  void Start() override;

private:
  bool Tick();
  // Fixes the action's result, scores its points and pays its costs.
  void GetResultAndAddPatientScore(const Ptr<ActionData>& action);
  // Completes and files the action; with fireEvents raises the state event.
  void ActionFinished(const Ptr<ActionData>& action, bool fireEvents);
  // Runs an action's start or end script through the patient's interpreter;
  // a failure is logged and the caller goes on.
  void RunActionScript(const ActionData& action, const char* which, const Ptr<QSLCode>& code);
  // Raises PatientActionStateChanged for the action of this patient.
  void RaiseStateChanged(const Ptr<ActionData>& action);

  std::int32_t m_nextRuntimeNumber = 0;
  std::int32_t m_timerID = 0;
};

}  // namespace play
