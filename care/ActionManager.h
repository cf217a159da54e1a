#pragma once

// ActionManager: the life of every case action on one patient, from its
// run-time id to its filing in the stay record.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "baselib/OldEvents.h"
#include "baselib/SerializableDictionary.h"
#include "game/core/GameEvents.h"
#include "hospital/IActionManager.h"
#include "platform/engine/Routine.h"

class ERHistory;
class NPC;
namespace qsl {
class Value;
}
class QSLCode;
class Task;
namespace platform {
class TypeModule;
}

// The component on every patient's object that owns the actions ordered for
// the patient. It gives an action its run-time id (the decimal text of a
// per-patient counter: "0", "1", ...), decides whether it is allowed, queues
// staff actions as jobs of the staff pools, starts actions, fixes their
// result, scores the points (once per catalogue id) and pays the costs (once
// per run-time id) of what the player's doctor ordered, counts running
// actions down once per game second, files them and aborts them. The lists
// themselves are the patient's stay record (ERHistory); actions are matched
// by RuntimeID, never by identity.
//
// Once the run level is Running it ticks on a one-second game-clock timer:
// without a Ready patient the tick waits, once the patient is no longer
// active the timer ends; otherwise it steps the script tasks, the parallel
// scripts and the running actions. Scripts that fail are logged and the
// work goes on. Saved: ActionStateChanged, KnownActions, BlockedActions and
// IDCounter (the lists are saved with the stay record). Main thread only;
// nothing is thrown out of it.
class ActionManager : public IActionManager {
public:
  // The old-style event of an action's state change.
  class EEArgs_ActionStateChanged : public OldKovantEventArgs {
  public:
    Ptr<ActionData> Action;
  };

  using ActionEventArgs = Brindlewood::KOVANT::Events::KovantEvents::ActionEventArgs;
  // Handlers told of finished or aborted actions: (sender, arguments).
  using ActionHandler = std::function<void(ActionManager* sender, ActionEventArgs& e)>;
  // A multicast list of handlers: Add answers a token that Remove takes.
  // Invoke calls the handlers of a copy of the list, in the order added.
  class HandlerList {
  public:
    int Add(ActionHandler handler);
    void Remove(int token);
    void Invoke(ActionManager* sender, ActionEventArgs& e) const;
    std::size_t Count() const { return m_handlers.size(); }

  private:
    std::vector<std::pair<int, ActionHandler>> m_handlers;
    int m_next = 1;
  };

  // The player's text of a refused external action.
  static constexpr const char* kExternBlocked = "Das halte ich zum jetzigen Zeitpunkt nicht für angebracht";
  // The whole physical examination gathers the results of the "KU_" ones.
  static constexpr const char* kWholeExaminationID = "Exa_1";
  static constexpr const char* kBodyExaminationPrefix = "KU_";
  // The localization key of the notice that a resuscitation comes first.
  static constexpr const char* kResuscitationFirstKey = "Code_ResuscitationFirst";

  HandlerList OnActionFinished;
  HandlerList OnActionAborted;
  // Raised with an EEArgs_ActionStateChanged when an action starts,
  // finishes with events or is aborted (saved).
  Ptr<OldEventManager> ActionStateChanged;
  // Searched last by GetActionByRuntimeID (saved).
  std::vector<Ptr<ActionData>> KnownActions;
  // Action id -> localization key of actions the player may not order now
  // (saved).
  Serialization::SerializableDictionary<std::string, std::string> BlockedActions;
  // When true, QueueAction skips its room check.
  bool debug = false;
  // When true, actions of the practitioner Extern are refused.
  bool BlockExternalActions = false;
  // The next run-time id (saved).
  std::int32_t IDCounter = 0;
  // Work lists of the tick and of UpdateActionList.
  std::vector<Ptr<QSLCode>> running;
  std::vector<Ptr<Task>> tasks_with_exceptions;
  std::vector<Ptr<ActionData>> tempList;

  ActionManager();

  // Gives the action the next run-time id; one that has an id already logs
  // "The action.RuntimeID is not null or empty!" and gets a new one.
  void Register(const Ptr<ActionData>& action) override;
  // A registered deep copy of the template (never changed).
  Ptr<ActionData> CreateAction(const Ptr<ActionData>& catalogueAction) override;
  // False, with the player's message, for an external action while they are
  // blocked and for an id of BlockedActions.
  bool ActionAllowed(const Ptr<ActionData>& action);
  // Queues the action for staff (orderer: who ordered it; null keeps
  // OrderedBy). A nurse or external action needs a room (unless debug) and
  // the ward pool, a specialist action the specialists' pool: without them
  // the action is refused before anything is scored, paid or listed.
  bool QueueAction(const Ptr<ActionData>& action, NPC* orderer);
  // Starts the action (performer may be null). Refused with an error: an
  // action without RuntimeID or one already InProgress, Completed or Aborted.
  void PerformActionOnPatient(const Ptr<ActionData>& action, NPC* performer) override;
  // Fixes the action's result, scores its points and pays its costs.
  void GetResultAndAddPatientScore(const Ptr<ActionData>& action);
  // One game second of the running actions of the list (walked over a copy);
  // an action that reaches TimeLeft 0 or below and does not run
  // indefinitely is filed with events.
  void UpdateActionList(const std::vector<Ptr<ActionData>>& list);
  // Completes and files the action; with fireEvents tells the handlers and
  // raises the state events.
  void ActionFinished(const Ptr<ActionData>& action, bool fireEvents);
  // Takes the action out of the outstanding and running lists and files it
  // without events.
  void AddActionToCaseFile(const Ptr<ActionData>& action) override;
  // Resets the countdown; a running action is filed as aborted, a queued one
  // dropped; its staff job is withdrawn. An action in neither list logs an
  // error and changes nothing.
  void AbortAction(const Ptr<ActionData>& action) override;
  // The first action with the run-time id in the outstanding, running,
  // finished and aborted lists, then KnownActions; none (with report:
  // "Unknown RuntimeID " + id) when none has it.
  Ptr<ActionData> GetActionByRuntimeID(const std::string& runtimeID, bool report) override;

  // The per-second step of the game-clock timer; answers TimeManager::QUIT
  // once the patient is no longer active.
  bool Tick(std::int32_t timeStamp);
  // The id of the game-clock timer; 0 until it is registered.
  std::int32_t TimerID() const { return m_timerID; }

  std::string ToString() const override { return std::string(); }
  std::string GetInfo() const { return std::string(); }
  Ptr<SaveGameData> Save() override;
  void Load(const Ptr<LoadGameData>& data) override;

  // Registers the class and its saved members.
  static void Describe(platform::TypeModule& m);

protected:
  void Start() override;
  // F8 under the global Debug flag: every running action finishes at the
  // next tick.
  void Update() override;

private:
  platform::engine::Routine WaitForRunning();
  // Logs a refusal for want of a patient or a stay record; true when both
  // exist.
  bool HasStay(const char* operation, const Ptr<ActionData>& action) const;
  void RaiseStateChanged(const Ptr<ActionData>& action);
  // Runs an action's script through the patient's interpreter; a failure is
  // logged with label ("action.QSL_Update" ...) and the caller goes on.
  // Answers false when the script failed.
  bool RunGuarded(const char* label, const Ptr<QSLCode>& code, qsl::Value* result = nullptr);
  // UpdateActionList over the stay record the tick has looked up (held by
  // the walk before anything can replace it).
  void UpdateActionList(const Ptr<ERHistory>& stay, const std::vector<Ptr<ActionData>>& list);
  void StepTasks(ERHistory& stay);
  void StepParallelScripts(ERHistory& stay);

  std::int32_t m_timerID = 0;
};
