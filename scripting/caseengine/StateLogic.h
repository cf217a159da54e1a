#pragma once

// StateLogic: a patient's case engine, with its main, sub and parallel
// machines stepped once per game second.

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "casedata/base/Record.h"
#include "scripting/caseengine/StateMachine.h"

class ActionResult;
class Case;
class CaseData;
class Interpreter;
class QuestionData;
class ResuscitationData;
class StateData;
class StateMachineData;

// The case engine of one patient: one StateMachine for the case's main
// machine, one for every sub machine and one for every parallel machine,
// advanced once per game second in a fixed order, with the patient's
// interpreter extended by the host functions "Notify", "SM_Info", "SM_Debug"
// and "SM_Transitions", and the queries the game asks about the case.
//
// The sub and parallel machines are registered by name in the main
// machine's run-time record, so the patient's case copy carries them: all
// run-time state lives in the machines' records, except the choice of the
// active sub machine, which a restore infers from the histories.
//
// Per tick: every parallel machine (an end state with rewind starts it
// again); then the active sub machine, or the sub machines in order until
// one moves (it becomes active); a sub machine that reaches an end state
// hands back to the main machine in the same tick; the main machine moves
// only while no sub machine is active, and its end state ends the case
// play. Nothing is ticked while the patient needs resuscitation, is not
// alive or its machines are switched off.
//
// Errors raised by the machines during Update (guard scripts, conditions,
// states that cannot be found) are not caught here. Main thread only.
class StateLogic {
public:
  // The options of the engine as the game passes them.
  struct StateLogicOptions {
    // Debug mode of every machine.
    bool Debug = false;
    // Drug requirements count administrations.
    bool CheckDrugAmountForTransitions = false;
  };
  using LogCallback = std::function<void(const std::string&)>;
  using StateChangedCallback = StateMachine::StateChangedCallback;
  using PatientEventCallback = std::function<void(SM_PatientState)>;
  // A machine registered under its name, in registration order.
  using NamedMachine = std::pair<std::string, std::shared_ptr<StateMachine>>;

  // Builds the engine of the patient's case copy. Without restore the main
  // machine data comes from CreateCaseData and every machine enters its
  // start state at ts; with restore the machines resume from the copy (the
  // first machine marked as main) and nothing is entered. Fails with
  // KovantException "Could not found a main state in the provided case
  // list" (a case without main machine data) or "Sub state machine [<name>]
  // already exists", and with the machines' errors.
  StateLogic(std::shared_ptr<Interpreter> interpreter, const Case& caseContainer, int ts, bool restore,
             LogCallback logging, std::optional<StateLogicOptions> options);
  // The host functions stay registered in the interpreter; after the
  // engine is gone they fail with a KovantException instead of reaching it,
  // until a new engine is built over the same interpreter and takes them
  // over.
  ~StateLogic();
  StateLogic(const StateLogic&) = delete;
  StateLogic& operator=(const StateLogic&) = delete;

  // The main machine of the list (the first marked as main); every other
  // machine is registered under its Name in the main machine's run-time
  // record, as parallel machine when Parallel is set, else as sub machine.
  static Ptr<StateMachineData> CreateCaseData(const std::vector<Ptr<StateMachineData>>& machines);

  // One tick of all machines at game second ts.
  void Update(int ts);

  // Debug mode of every machine (main, parallel, sub machines).
  void enableDebug(bool debug);
  // The drug-amount switch of every machine.
  void CheckDrugAmountForTransitions(bool check);

  // Raised for every state entry of any machine once set.
  const StateChangedCallback& StateChanged() const { return stateChanged; }
  void SetStateChanged(StateChangedCallback callback);
  // Patient events (death, consciousness, skin colour) of any machine.
  const PatientEventCallback& PatientEvent() const { return patientEvent; }
  void SetPatientEvent(PatientEventCallback callback);
  // The log sink; may be empty.
  const LogCallback& Logging() const { return logging; }

  // Sub machines, then parallel machines, then Main.
  std::vector<std::shared_ptr<StateMachine>> StateMachines() const;
  // "Main" while no sub machine is active, else the active one's name.
  std::string CurrentStateMachine() const;
  // The listing of every machine's current state and the waiting
  // notifications (which it dequeues); also written to standard output.
  std::string PrintState();
  // The same listing without writing it anywhere (it dequeues too).
  std::string StateListing();
  // The text "SM_Transitions" answers: the debug text of the active machine
  // and of every parallel machine.
  std::string TransitionsText() const;

  // ---- queries -------------------------------------------------------------

  // The main machine's current state.
  Ptr<StateData> GetCurrentStateMain() const;
  // The active sub machine's current state, else the main machine's.
  Ptr<StateData> CurrentState() const;
  // The main machine's data.
  const Ptr<StateMachineData>& SMData() const { return currentSMData; }
  // The state with that id of the machine whose data Name is machineName:
  // the main machine, then (withSubStateMachines) the sub machines and the
  // parallel machines in order; or null.
  Ptr<StateData> GetStateByID(const Str& machineName, const Str& stateId, bool withSubStateMachines) const;
  // The visited states of the main machine (and, with the switch, of every
  // other machine) sorted by time stamp, oldest first, stable; null where
  // an entry names no state.
  std::vector<Ptr<StateData>> GetStateHistory(bool withSubStateMachines) const;
  // The diagnosis result of the newest visited state that has one for the
  // id (main diagnoses only, or main then differential). A differential
  // match gets 50 points in place. The state's own record, or null.
  Ptr<ActionResult> CheckDiagnosis(const Str& actionId, bool mainDiagnosis);
  // The main diagnosis with the fewest points of the newest visited state
  // that lists any; the state's own record, or null.
  Ptr<ActionResult> GetCorrectDiagnosis() const;
  // What the action yields now: the result of the newest visited state that
  // defines it (a copy), with the patient's current value as text when the
  // id is a patient value; null when neither exists.
  Ptr<ActionResult> GetActionResult(const Str& actionId) const;
  // The parallel machines, the active sub machine, the main machine.
  std::vector<std::shared_ptr<StateMachine>> PriorityList() const;
  // The resuscitation setting of the first machine of PriorityList that has
  // one, or null.
  Ptr<ResuscitationData> GetRescuscitationData() const;
  // The question with that id in the run-time anamnesis of the first
  // machine of PriorityList that holds one (the authored record), or null.
  Ptr<QuestionData> GetCaseSpecificQuestion(const Str& questionId) const;

  // ---- members -------------------------------------------------------------

  // The notification queue shared with every machine.
  const std::shared_ptr<NotificationQueue>& OpenNotifications() const { return m_notifications; }
  // The main machine (ID "Main").
  const std::shared_ptr<StateMachine>& Main() const { return m_main; }
  // The active sub machine, or null.
  const std::shared_ptr<StateMachine>& CurrentSubStateMachine() const { return m_currentSub; }
  // The patient's case copy.
  const Ptr<::CaseData>& CaseCopy() const { return m_case; }
  const std::vector<NamedMachine>& SubStateMachines() const { return stateMachines; }
  const std::vector<NamedMachine>& ParallelStateMachines() const { return m_parallel; }
  const std::shared_ptr<Interpreter>& GetInterpreter() const { return interpreter; }
  // The addresses noted for the next ticks to ask for early: Update notes
  // them after its first tick and then after every kNoteEvery-th.
  const TickMemory& NotedTickMemory() const { return m_tickMemory; }
  // Notes now what the next tick reads.
  void NoteTickMemory();
  static constexpr int kNoteEvery = 16;
  // The engine whose Update came right after this one's the last time, or
  // null. The game's clock ticks its patients in one fixed order every
  // game second, so each tick asks for the noted memory of the engine
  // that follows (and for the note of the one after it), and that memory
  // has arrived by the time its turn comes. Every engine follows at most
  // one other; a destroyed engine leaves the chain. Main thread only.
  const StateLogic* NextTicked() const { return m_nextTicked; }
  // The engine whose Update came last, or null.
  static const StateLogic* LastTicked() { return s_lastTicked; }
  // Addresses the engine's owner reads on every tick besides the engine's
  // own records (its fields, its case container); noted first, so that a
  // tick ahead asks for them too. Up to kOwnerMemory; null is skipped.
  static constexpr std::size_t kOwnerMemory = 4;
  void SetOwnerMemory(std::initializer_list<const void*> addresses);
  // The options as passed (none when none were).
  const std::optional<StateLogicOptions>& Options() const { return options; }

  // How the script functions reach their engine (internal).
  struct Binding;

private:
  void Init(const Case& caseContainer, Ptr<StateMachineData> mainData, int ts, bool restore);
  // The tick itself (Update asks for its memory first and notes it after).
  void Tick(int ts);

  void AddHostFunctions();
  // After a restore: the first sub machine whose last history entry came
  // through a transition and whose current state is no end state.
  void InferActiveSubMachine();
  void LogLine(const std::string& text) const {
    if (logging) logging(text);
  }
  // The history entries of the machines, sorted as GetStateHistory sorts.
  template <class Visit>
  void WalkHistoryNewestFirst(Visit&& visit) const;
  std::string NameOf(const std::shared_ptr<StateMachine>& machine) const;

  std::shared_ptr<NotificationQueue> m_notifications;
  std::shared_ptr<StateMachine> m_main;
  std::shared_ptr<StateMachine> m_currentSub;
  Ptr<::CaseData> m_case;
  std::vector<NamedMachine> stateMachines;
  std::vector<NamedMachine> m_parallel;
  // What the next tick reads, noted again every kNoteEvery ticks: what a
  // tick reads moves seldom, and an address gone stale only costs a wasted
  // request.
  int m_ticksToNote = 0;
  // The chain of the tick order (see NextTicked), beside the note that a
  // tick ahead reads.
  StateLogic* m_nextTicked = nullptr;
  StateLogic* m_prevTicked = nullptr;
  TickMemory m_tickMemory;
  const void* m_ownerMemory[kOwnerMemory] = {};
  static inline StateLogic* s_lastTicked = nullptr;
  // Links this engine after the one that ticked just before it.
  void FollowInTickOrder(StateLogic& before);
  // Asks for the lines of the note itself.
  void PrefetchNote() const;
  std::shared_ptr<Interpreter> interpreter;
  std::optional<StateLogicOptions> options;
  LogCallback logging;
  StateChangedCallback stateChanged;
  PatientEventCallback patientEvent;
  Ptr<StateMachineData> currentSMData;
  std::shared_ptr<Binding> m_binding;
};
