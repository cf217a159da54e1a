// Building the case engine of a patient, its tick over the main, sub and
// parallel machines, the event wiring and the state listing.

#include "scripting/caseengine/StateLogic.h"

#include <iostream>

#include "casedata/base/KovantException.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/ScoreRecords.h"
#include "casedata/records/StateMachineData.h"
#include "casedata/records/Case.h"
#include "scripting/qsl/Interpreter.h"

namespace {

// The first machine marked as main; a case without one fails.
Ptr<StateMachineData> MainOf(const std::vector<Ptr<StateMachineData>>& machines) {
  for (const Ptr<StateMachineData>& m : machines)
    if (m && m->IsMainData()) return m;
  // "Could not found" is the message's own wording, kept byte for byte.
  throw KovantException("Could not found a main state in the provided case list");
}

}  // namespace

StateLogic::StateLogic(std::shared_ptr<Interpreter> interp, const Case& caseContainer, int ts, bool restore,
                       LogCallback log, std::optional<StateLogicOptions> opts)
    : m_notifications(std::make_shared<NotificationQueue>()),
      interpreter(std::move(interp)),
      options(std::move(opts)),
      logging(std::move(log)) {
  // Checked before Init, because AddHostFunctions reaches into the interpreter straight away.
  if (!interpreter) throw platform::ArgumentNullException("interpreter");
  // A restored main record already lists its sub and parallel machines, so a restore only looks
  // the main machine up; registering the same names again in CreateCaseData would throw.
  Ptr<StateMachineData> mainData =
      restore ? MainOf(caseContainer.StateMachineData()) : CreateCaseData(caseContainer.StateMachineData());
  Init(caseContainer, std::move(mainData), ts, restore);
}

// Writes the registrations into the main machine's own run-time record, so the call is meant to
// run once per case copy: a second run over the same list throws at the first machine that is not
// main. A list without a main machine fails before anything is written.
Ptr<StateMachineData> StateLogic::CreateCaseData(const std::vector<Ptr<StateMachineData>>& machines) {
  Ptr<StateMachineData> main = MainOf(machines);
  SM_RuntimeData& rt = *main->RuntimeData();
  for (const Ptr<StateMachineData>& m : machines) {
    // A second machine marked as main is ignored.
    if (!m || m->IsMainData()) continue;
    const std::string name = platform::TextOf(m->Name());
    // Sub and parallel machines are kept in separate tables, and the duplicate check below looks
    // only at the chosen one. A sub machine and a parallel machine may therefore share a name,
    // while two of the same kind may not.
    auto& target = m->Parallel() ? rt.ParallelStateMachines : rt.SubStateMachines;
    if (target.ContainsKey(name)) throw KovantException("Sub state machine [" + name + "] already exists");
    target.Add(name, m);
  }
  return main;
}

void StateLogic::Init(const Case& caseContainer, Ptr<StateMachineData> mainData, int ts, bool restore) {
  // Without options both switches count as off; the options member itself stays empty, so
  // Options() still tells that none were passed.
  const StateLogicOptions effective = options.value_or(StateLogicOptions{});
  m_case = caseContainer.CaseData();
  // Both ways of finding the main data above refuse a case without one.
  currentSMData = std::move(mainData);
  // Registered before any machine is created, because without a restore Create already enters the
  // start states, and whatever runs on that entry should find the functions in place.
  AddHostFunctions();

  m_main = StateMachine::Create("Main", interpreter, caseContainer, currentSMData, m_notifications, ts, !restore,
                                logging);
  // The tables are filled by CreateCaseData or come with the restored copy, so both paths build
  // their machines from here on in the same way.
  const SM_RuntimeData& rt = *currentSMData->RuntimeData();
  for (const auto& [name, data] : rt.SubStateMachines) {
    stateMachines.emplace_back(name, StateMachine::Create(name, interpreter, caseContainer, data, m_notifications,
                                                          ts, !restore, logging));
  }
  for (const auto& [name, data] : rt.ParallelStateMachines) {
    m_parallel.emplace_back(name, StateMachine::Create(name, interpreter, caseContainer, data, m_notifications, ts,
                                                       !restore, logging));
  }
  // Needs the filled stateMachines list, so it cannot move above the loops.
  if (restore) InferActiveSubMachine();
  enableDebug(effective.Debug);
  CheckDrugAmountForTransitions(effective.CheckDrugAmountForTransitions);
}

void StateLogic::InferActiveSubMachine() {
  // The choice of the active sub machine is not saved. A sub machine that
  // left its start state through a transition and stands in no end state
  // was running when the game was saved.
  for (const auto& [name, machine] : stateMachines) {
    const auto& history = machine->StateMachineData()->RuntimeData()->TransitionHistory;
    // Only the last history entry is judged. One without a TransitionID did not come from a
    // transition, so the machine is still waiting to start and is passed over.
    if (history.empty() || !history.back() || !history.back()->TransitionID) continue;
    const Ptr<StateData> current = machine->CurrentState();
    if (current && !current->IsEndState) {
      m_currentSub = machine;
      return;
    }
  }
}

void StateLogic::Update(int ts) {
  StateLogic* before = s_lastTicked;
  // The engine that ticked just before asked for this one's memory at the
  // start of its tick when it was already followed by this one.
  if (!before || before->m_nextTicked != this) {
    m_tickMemory.Prefetch();
    // Links are learned from the order in which Update is called. An engine that ticks alone finds
    // itself as the last one and is not linked to itself.
    if (before && before != this) FollowInTickOrder(*before);
  }
  // Set before Tick, so the order stays right even when a machine's error leaves Tick early.
  s_lastTicked = this;
  // With engines ticking in the order A, B, C, the tick of A asks for the memory B will read and
  // for the lines of C's note. When B ticks, it can then read C's note without waiting and ask for
  // the memory listed there.
  if (const StateLogic* next = m_nextTicked) {
    next->m_tickMemory.Prefetch();
    if (const StateLogic* after = next->m_nextTicked) after->PrefetchNote();
  }
  Tick(ts);
  // The counter starts at 0, so the first tick brings it to -1 and notes at once. It is then set
  // to 16, and the next notes follow after ticks 17 and 33. A tick that throws does not count.
  if (--m_ticksToNote > 0) return;
  m_ticksToNote = kNoteEvery;
  NoteTickMemory();
}

// Both old neighbours are released before the new link is set. If A was followed by B and C came
// after D, linking C after A clears B's predecessor and D's successor, so no engine keeps a
// one-sided link. The destructor relies on links matching in both directions.
void StateLogic::FollowInTickOrder(StateLogic& before) {
  // Every engine follows at most one other and is followed by at most one.
  if (before.m_nextTicked) before.m_nextTicked->m_prevTicked = nullptr;
  if (m_prevTicked) m_prevTicked->m_nextTicked = nullptr;
  before.m_nextTicked = this;
  m_prevTicked = &before;
}

// Covers the members from m_nextTicked to the end of m_ownerMemory, so it depends on their order
// in the class: a field moved out of that run is no longer fetched ahead.
void StateLogic::PrefetchNote() const {
  const char* from = reinterpret_cast<const char*>(&m_nextTicked);
  const char* to = reinterpret_cast<const char*>(&m_ownerMemory[kOwnerMemory]);
  for (const char* at = from; at < to; at += TickMemory::kLine) __builtin_prefetch(at);
  // The range need not start on a line boundary, so whole-line steps can stop short of its last
  // line; this request covers the last byte.
  __builtin_prefetch(to - 1);
}

// Packs the addresses to the front: a, null, b is stored as a, b, null, null. Addresses beyond the
// fourth are dropped, and clearing the rest removes those of an earlier call. The change reaches
// the ticks ahead with the next NoteTickMemory.
void StateLogic::SetOwnerMemory(std::initializer_list<const void*> addresses) {
  std::size_t i = 0;
  for (const void* address : addresses)
    if (address && i < kOwnerMemory) m_ownerMemory[i++] = address;
  for (; i < kOwnerMemory; ++i) m_ownerMemory[i] = nullptr;
}

// Follows the same path through the records as Tick, so a change to what Tick reads belongs here
// too.
void StateLogic::NoteTickMemory() {
  TickMemory& out = m_tickMemory;
  out.Clear();
  for (const void* address : m_ownerMemory) out.Add(address);
  out.Add(m_case.get());
  const PatientData* patient = m_case ? m_case->Patient().get() : nullptr;
  if (!patient) return;
  out.Add(patient);
  out.Add(&patient->History());
  out.Add(&patient->Stats());
  out.Add(patient->History().get());
  out.Add(patient->Stats().data());
  // The value the conditions looked up last, which they look up again.
  for (const void* address : patient->LookupMemory()) out.Add(address);
  out.Add(interpreter.get());
  out.Add(stateMachines.data());
  out.Add(m_parallel.data());
  for (const auto& [name, machine] : m_parallel) {
    out.Add(machine.get());
    machine->NoteTickMemory(out);
  }
  // Tick updates just the active sub machine while there is one, and otherwise may ask each of
  // them, so the note makes the same distinction.
  if (m_currentSub) {
    out.Add(m_currentSub.get());
    m_currentSub->NoteTickMemory(out);
  } else {
    for (const auto& [name, machine] : stateMachines) {
      out.Add(machine.get());
      machine->NoteTickMemory(out);
    }
  }
  // Noted even while a sub machine is active, since that sub machine may reach its end state and
  // let the main machine move in the same tick.
  out.Add(m_main.get());
  m_main->NoteTickMemory(out);
}

void StateLogic::Tick(int ts) {
  // A plain pointer: a shared one would write the patient's reference count
  // twice per tick.
  PatientData* patient = m_case ? m_case->Patient().get() : nullptr;
  if (!patient || !patient->StateMachinesActive() || patient->NeedsResuscitation() ||
      patient->Alive() != PatientData::AliveState::Alive)
    return;

  // Parallel machines run whether or not a sub machine is active, and each one is updated on its
  // own. One that enters an end state without rewind is left standing there.
  for (const auto& [name, machine] : m_parallel) {
    const Ptr<StateData> entered = machine->Update(ts);
    if (!entered) continue;
    const std::string stateName = platform::TextOf(entered->Name());
    LogLine("A parallel state machine triggert a transition to state " + stateName);
    if (entered->IsEndState && entered->RewindToStartState()) {
      LogLine("The new state " + stateName + " is an end state and is the case is rewinded to the start state");
      machine->RewindToStart(ts);
    }
  }

  Ptr<StateData> subEntered;
  if (m_currentSub) {
    subEntered = m_currentSub->Update(ts);
  } else {
    // The first sub machine that moves wins, and those after it are not updated in this tick. If X
    // stays put and Y moves, Y becomes active, and later ticks update Y alone until it enters an
    // end state.
    for (const auto& [name, machine] : stateMachines) {
      subEntered = machine->Update(ts);
      if (subEntered) {
        // Set before the end state is examined, because the rewind below works on m_currentSub. A
        // sub machine whose very first transition leads to an end state is thus chosen and
        // released within one tick.
        m_currentSub = machine;
        break;
      }
    }
  }
  if (subEntered) {
    const std::string stateName = platform::TextOf(subEntered->Name());
    LogLine("A substate triggert a transition to state " + stateName);
    if (subEntered->IsEndState) {
      if (subEntered->RewindToStartState()) {
        LogLine("The new state " + stateName + " is an end state and is the case is rewinded to the start state");
        m_currentSub->RewindToStart(ts);
      }
      // Released with or without a rewind. The check that follows then lets the main machine move
      // at the same ts.
      m_currentSub.reset();
    }
  }
  // The main machine stands still while a sub machine runs.
  if (m_currentSub) return;

  const Ptr<StateData> entered = m_main->Update(ts);
  if (!entered) return;
  // From the next tick on, the guard at the top returns early while this flag is off, which stops
  // the parallel and sub machines as well as the main one.
  if (entered->IsEndState) patient->SetStateMachinesActive(false);
  LogLine("The main state triggert a transition to state " + platform::TextOf(entered->Name()));
}

// Also called by the script function "SM_Debug" during play. The stored options are left alone, so
// Options() keeps the values given at construction.
void StateLogic::enableDebug(bool debug) {
  m_main->SetDebug(debug);
  for (const auto& [name, machine] : m_parallel) machine->SetDebug(debug);
  for (const auto& [name, machine] : stateMachines) machine->SetDebug(debug);
}

void StateLogic::CheckDrugAmountForTransitions(bool check) {
  for (const auto& machine : StateMachines()) machine->CheckDrugAmountForTransitions = check;
}

// Each machine gets its own copy, so a new callback has to be set through here to reach them all.
// Start states entered during construction come before this call and are not reported to it.
void StateLogic::SetStateChanged(StateChangedCallback callback) {
  stateChanged = std::move(callback);
  m_main->StateChanged = stateChanged;
  for (const auto& [name, machine] : stateMachines) machine->StateChanged = stateChanged;
  for (const auto& [name, machine] : m_parallel) machine->StateChanged = stateChanged;
}

// Differs from SetStateChanged in that the machines hold a forwarder, not the callback itself. An
// empty callback simply makes the forwarder do nothing.
void StateLogic::SetPatientEvent(PatientEventCallback callback) {
  // Every machine forwards to whatever callback the engine holds when the
  // event happens.
  const auto forward = [this](StateMachine&, SM_PatientState state) {
    if (patientEvent) patientEvent(state);
  };
  m_main->SetPatientEvent(forward);
  for (const auto& [name, machine] : stateMachines) machine->SetPatientEvent(forward);
  for (const auto& [name, machine] : m_parallel) machine->SetPatientEvent(forward);
  patientEvent = std::move(callback);
}

std::vector<std::shared_ptr<StateMachine>> StateLogic::StateMachines() const {
  std::vector<std::shared_ptr<StateMachine>> out;
  out.reserve(stateMachines.size() + m_parallel.size() + 1);
  for (const auto& [name, machine] : stateMachines) out.push_back(machine);
  for (const auto& [name, machine] : m_parallel) out.push_back(machine);
  out.push_back(m_main);
  return out;
}

// Sub machines answer with their registered name, any other machine with its ID, and null with an
// empty text.
std::string StateLogic::NameOf(const std::shared_ptr<StateMachine>& machine) const {
  for (const auto& [name, m] : stateMachines)
    if (m == machine) return name;
  return machine ? machine->ID : std::string();
}

std::string StateLogic::CurrentStateMachine() const { return m_currentSub ? NameOf(m_currentSub) : "Main"; }

namespace {

// A machine without a current state gives an empty name, which the listing shows as "[Main.]".
std::string StateName(const StateMachine& machine) {
  const Ptr<StateData> state = machine.CurrentState();
  return state ? platform::TextOf(state->Name()) : std::string();
}

}  // namespace

std::string StateLogic::PrintState() {
  // Built once and kept, because building it empties the notification queue: a second call for the
  // return value would lack the notifications just printed.
  std::string out = StateListing();
  std::cout << out;
  return out;
}

std::string StateLogic::StateListing() {
  const std::string active = CurrentStateMachine();
  std::string out = "----------------------------------------------------\n";
  out += "CURRENT STATES: \n";
  // The arrow marks the machine whose turn it is. With sub machine X active in state S, the
  // listing has "    [Main.T]" and " -> [X.S]", while parallel machines are marked with a star
  // instead.
  out += (active == "Main" ? " -> " : "    ");
  out += "[Main." + StateName(*m_main) + "]\n";
  for (const auto& [name, machine] : stateMachines) {
    out += (active == name ? " -> " : "    ");
    out += "[" + name + "." + StateName(*machine) + "]\n";
  }
  for (const auto& [name, machine] : m_parallel) out += "  * [" + name + "." + StateName(*machine) + "]\n";
  if (!m_notifications->empty()) {
    out += "\nNotifications: ";
    // The queue is shared with the machines, so notifications listed here are gone for every other
    // reader of it.
    while (!m_notifications->empty()) {
      const Ptr<NotificationData> note = std::move(m_notifications->front());
      m_notifications->pop_front();
      out += " - " + platform::TextOf(note ? note->Text() : Str()) + "\n";
    }
  }
  out += "----------------------------------------------------\n";
  return out;
}

// Leaves the notifications untouched, unlike StateListing. Sub machines that are not active do not
// appear in the text.
std::string StateLogic::TransitionsText() const {
  const std::shared_ptr<StateMachine>& active = m_currentSub ? m_currentSub : m_main;
  std::string out = (m_currentSub ? "Sub [" : "Main [") + active->ID + " State: " + StateName(*active) + "]: \n" +
                    active->Debug();
  for (const auto& [name, machine] : m_parallel) {
    out += "---------------------------------------------------------";
    out += "\n";
    out += "Parallel SM[" + name + "]: \n" + machine->Debug();
  }
  return out;
}
