#pragma once

// StateMachine: runs one authored state machine of one patient, with the
// events and messages it raises.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "casedata/base/Group.h"
#include "casedata/base/Record.h"
#include "platform/core/Random.h"

class ActionResult;
class CaseData;
class DrugCondition;
class Interpreter;
class NotificationData;
class PatientData;
class SM_RuntimeData;
class StateData;
class StateMachineData;
class TransitionData;
class TransitionHistoryEntry;
class Case;

// The patient events a machine raises while it enters a state.
enum class SM_PatientState { Dead = 0, Consciousness = 1, SkinColor = 2 };

// The text of an event: "Dead", "Consciousness", "SkinColor".
const char* SM_PatientStateName(SM_PatientState state);

// The messages waiting for the player, shared by every machine of a patient
// and its case engine; the oldest first.
using NotificationQueue = std::deque<Ptr<NotificationData>>;

// The addresses of the records a patient's tick is going to read, kept from
// the last tick so that the next one can ask for all of them at once: a
// patient's records lie apart in memory, and once many patients tick in
// turn each of them is far from the cache again; asked for together, the
// reads overlap instead of waiting one after another. Only a hint: nothing
// is read through these addresses, and one that no longer names a live
// record costs a wasted request, never a fault.
class TickMemory {
public:
  static constexpr std::size_t kCapacity = 64;
  // The size of the memory's lines, which is what is asked for.
  static constexpr std::uintptr_t kLine = 64;
  // Notes an address (null is skipped, so is one in the line of the address
  // noted just before; past the capacity nothing is kept).
  void Add(const void* address) {
    if (!address || m_count == kCapacity) return;
    if (m_count > 0 && LineOf(m_at[m_count - 1]) == LineOf(address)) return;
    m_at[m_count++] = address;
  }
  static std::uintptr_t LineOf(const void* address) { return reinterpret_cast<std::uintptr_t>(address) / kLine; }
  void Clear() { m_count = 0; }
  std::size_t Count() const { return m_count; }
  const void* At(std::size_t i) const { return m_at[i]; }
  // Asks for every noted address's cache line.
  void Prefetch() const {
    for (std::size_t i = 0; i < m_count; ++i) __builtin_prefetch(m_at[i]);
  }

private:
  std::size_t m_count = 0;
  const void* m_at[kCapacity] = {};
};

// Runs one authored state machine of one patient: the case's main machine, a
// sub machine or a parallel machine.
//
// Once per game second the case engine calls Update: the main machine
// derives triggers from the patient's stay record, then the current state's
// transitions are tested against what has been done to the patient, and the
// best valid one fires. Entering a state copies the state's results into the
// machine's run-time record, runs its value modifiers and script, queues its
// message, changes the patient's consciousness and skin colour, announces
// death and appends a history entry.
//
// Every run-time value lives in the RuntimeData of the machine's
// StateMachineData, inside the patient's case copy; a machine built over
// restored data carries on where the saved one stood. The class holds only
// references, switches and scratch texts.
//
// Errors of guard scripts, conditions and state look-ups leave Update
// unchanged; a failing value modifier or state script is logged and the
// entry completes (it is not retried). Main thread only.
class StateMachine : public std::enable_shared_from_this<StateMachine> {
public:
  using LogCallback = std::function<void(const std::string&)>;
  // (state entered, transition that fired or null).
  using StateChangedCallback = std::function<void(const Ptr<StateData>&, const Ptr<TransitionData>&)>;
  using PatientEventCallback = std::function<void(StateMachine&, SM_PatientState)>;

  // Builds the machine over `data` (a machine of the case copy). Fails with
  // KovantException "No states in this Case. This should not happen. Check
  // the case File for errors!" when the data has no state list. With
  // changeState it enters the start state at ts, without a transition and
  // without events (the callbacks are attached later). Make machines through
  // Create, so that the interpreter's log hook can reach them safely.
  static std::shared_ptr<StateMachine> Create(std::string id, std::shared_ptr<Interpreter> interpreter,
                                              const Case& caseContainer, Ptr<::StateMachineData> data,
                                              std::shared_ptr<NotificationQueue> notifications, int ts,
                                              bool changeState, LogCallback logging);

  StateMachine(const StateMachine&) = delete;
  StateMachine& operator=(const StateMachine&) = delete;

  // "Main" for the main machine, the machine's Name for the others.
  const std::string ID;
  // The log sink of the case engine; may be empty.
  LogCallback Logging;
  // Raised after every state entry; may be empty.
  StateChangedCallback StateChanged;
  // Drug requirements count administrations (true) or look for one (false).
  bool CheckDrugAmountForTransitions = true;

  // One tick: the state entered in it, or null.
  Ptr<StateData> Update(int ts);
  // Replaces the run-time record by a new one and enters the start state at
  // ts (history, rolls and results of the old record are gone).
  void RewindToStart(int ts);
  // The current state: the start state when its ID is CurrentStateID; else
  // the first state of States with that ID.
  // None: KovantStateMachineException "Could not determine the current
  // state id [<id>]" naming the machine (and no state).
  Ptr<StateData> CurrentState() const;
  // The authored machine; never null (the constructor refuses a machine
  // without data).
  const Ptr<::StateMachineData>& StateMachineData() const { return SMData; }
  // The first state of States, then the start state, with that ID; or null.
  Ptr<StateData> GetStateByID(const Str& id) const;
  // The state of every history entry, oldest first (null where an entry
  // names no state; a state entered twice is listed twice).
  std::vector<Ptr<StateData>> GetStateHistory() const;
  // Switches debug mode and appends "Debug SM: enabled\n" or "Debug SM:
  // disabled\n" to the debug text.
  void SetDebug(bool debug);
  bool DebugMode() const { return _debug; }

  // The derived triggers (main machine only): drug groups of visited
  // states, the diagnosis triggers, the anamnesis shares.
  void CheckTrigger(int ts);
  // Sets the first stay-record trigger with that id, or appends a new one.
  void SetTrigger(const std::string& id, const Str& name, bool set);
  // Tests the current state's transitions and fires the best valid one;
  // the state entered, or null.
  Ptr<StateData> CheckForTransitions(int ts);
  // True when the group has no entries or one of its conditions is met.
  bool CheckDrugGroup(const Group<Ptr<DrugCondition>>& group) const;
  // True when every examination and treatment the transition requires has
  // been done (finished, or running at an external practitioner, or running
  // indefinitely).
  bool CheckIfActionsMet(const TransitionData& transition);
  // Queues the transition's message and enters its end state.
  Ptr<StateData> TriggerTransition(const Ptr<TransitionData>& transition, int ts);
  // Enters a state (transition may be null).
  void ChangeState(const Ptr<StateData>& state, int ts, const Ptr<TransitionData>& transition);
  // Copies the state's results, questions, triggers, ECG, resuscitation and
  // (main machine) possible diagnoses into the run-time record.
  void TransferStateData(const StateData& state);
  // "[" + ID + "]: " + message through Logging.
  void Log(const std::string& message) const;
  // The state of this machine to write in place of `state`: while the
  // machine data shares its authored states with other patients' machines,
  // a shared state is first replaced by a copy of its own
  // (StateMachineData::OwnState) and the caches forget it; else the state
  // itself. Null when the state is not one of this machine's.
  Ptr<StateData> OwnState(const Ptr<StateData>& state);

  // The debug text of the last tick.
  const std::string& Debug() const { return m_debug; }
  void SetDebugText(std::string text) { m_debug = std::move(text); }
  // Patient events; may be empty.
  const PatientEventCallback& PatientEvent() const { return m_patientEvent; }
  void SetPatientEvent(PatientEventCallback callback) { m_patientEvent = std::move(callback); }

  // Notes the addresses of what the next tick of this machine reads: the
  // machine, its data and run-time record, the current state's rolls and
  // history, and for the main machine the stay record's lists and entries
  // that its derived triggers and requirements walk.
  void NoteTickMemory(TickMemory& out) const;

  // The machine's random source (rolls of the transitions); tests seed it.
  platform::Random& Random() { return random; }

  // The machine data, the patient and the case copy.
  const Ptr<PatientData>& Patient() const { return m_patient; }
  const Ptr<CaseData>& CaseRecord() const { return m_case; }
  // The shared notification queue.
  const std::shared_ptr<NotificationQueue>& OpenNotifications() const { return m_notifications; }

private:
  struct Token {};

public:
  StateMachine(Token, std::string id, std::shared_ptr<Interpreter> interpreter, const Case& caseContainer,
               Ptr<::StateMachineData> data, std::shared_ptr<NotificationQueue> notifications, LogCallback logging);

private:
  // CheckForTransitions over the current state.
  Ptr<StateData> TestTransitions(const Ptr<StateData>& current, int ts);
  // One transition's test; true when it may fire.
  bool TestTransition(const Ptr<TransitionData>& transition, int ts);
  bool CheckRoll(const TransitionData& transition);
  bool CheckAutoTrigger(const TransitionData& transition, int ts);
  bool CheckTriggerConditions(const TransitionData& transition);
  bool CheckQuestions(const TransitionData& transition) const;
  bool CheckLabs(const TransitionData& transition) const;
  bool CheckConditions(const TransitionData& transition);
  bool CheckDrugs(const TransitionData& transition);
  bool CheckGuard(const TransitionData& transition);
  // "transition [T] in state [S] of state machine [M]": where a script of a
  // transition belongs, for the errors that reach a case author.
  std::string TransitionPlace(const TransitionData& transition) const;
  // The error of a transition whose end state does not exist.
  KovantStateMachineException MissingEndState(const TransitionData& transition) const;
  // Runs a value modifier or the state script; a failure is logged as the
  // wrapped error and the entry goes on.
  void RunEntryScript(const std::string& code);
  // The state with that id (States, then the start state), or null.
  const StateData* FindState(const Str& id) const;
  // The patient's text form for log lines.
  std::string PatientText() const;
  void RaisePatientEvent(SM_PatientState state);
  void DebugAppend(std::string_view text) {
    if (_debug) m_debug.append(text);
  }

  // The current state as last resolved, with what it was resolved from:
  // it stands while the run-time record, its CurrentStateID, the state list
  // and the start state are those, so that a tick does not walk the states
  // comparing their ids (each of them a separate heap text).
  struct ResolvedState {
    const SM_RuntimeData* runtime = nullptr;
    std::string id;
    const Ptr<StateData>* states = nullptr;
    std::size_t count = 0;
    Ptr<StateData> start;
    Ptr<StateData> state;
  };
  // The rolls of the transitions tested since the roll table last changed
  // (its Version): the transition and its entry in the table (null when it
  // has none), found once per state rather than hashed every tick.
  // The first few sit inside the machine, so that a tick reads no list of
  // its own for them.
  struct KnownRolls {
    using Known = std::pair<const TransitionData*, const int*>;
    static constexpr std::size_t kInline = 4;
    const SM_RuntimeData* runtime = nullptr;
    std::uint64_t version = 0;
    std::size_t count = 0;
    Known first[kInline] = {};
    std::vector<Known> more;
  };
  // The roll of a transition with an id (null when the table has none).
  const int* RollOf(const TransitionData& transition);

  // What a tick reads comes first, side by side.
  Ptr<::StateMachineData> SMData;
  Ptr<PatientData> m_patient;
  bool _debug = false;
  mutable ResolvedState m_resolved;
  KnownRolls m_rolls;
  Ptr<CaseData> m_case;
  std::shared_ptr<Interpreter> interpreter;
  std::shared_ptr<NotificationQueue> m_notifications;
  platform::Random random;
  std::vector<Ptr<TransitionData>> valid_transitions;
  // The visited states of CheckTrigger, one per history entry, and what
  // they were found from: they stand while the run-time record, the state
  // list, the start state and the history entries are those and every
  // entry still names its state, so that a tick does not search the states
  // for every entry.
  // An entry and its state lie side by side, so that the check reads one
  // list.
  struct Visit {
    const TransitionHistoryEntry* entry = nullptr;
    const StateData* state = nullptr;
  };
  struct VisitedStates {
    const SM_RuntimeData* runtime = nullptr;
    const Ptr<StateData>* states = nullptr;
    std::size_t count = 0;
    Ptr<StateData> start;
    std::vector<Visit> visits;
    std::vector<Ptr<StateData>> found;
  };
  // The visited states of the run-time record's history with their entries
  // (the state null where an entry names none).
  const std::vector<Visit>& VisitedStatesNow();
  VisitedStates m_visitedFrom;
  std::vector<const std::string*> m_asked;  // scratch of CheckTrigger
  std::string m_triggerId;                  // scratch of CheckTrigger
  std::string dbg;
  std::string m_debug = "Debug SM: disabled\n";
  PatientEventCallback m_patientEvent;
};
