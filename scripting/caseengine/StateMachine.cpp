// Building a machine, its tick, the derived triggers and the state look-ups.
// The transition test lives in StateMachineChecks.cpp, entering a state in
// StateMachineEntry.cpp.

#include "scripting/caseengine/StateMachine.h"

#include "casedata/base/KovantException.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateMachineData.h"
#include "platform/core/Numbers.h"
#include "casedata/records/Case.h"
#include "scripting/caseengine/EngineText.h"
#include "scripting/qsl/Interpreter.h"

using casedata_engine::BoolText;

// The switch has no default. A value cast from outside the three enumerators falls through to the
// "?" below.
const char* SM_PatientStateName(SM_PatientState state) {
  switch (state) {
    case SM_PatientState::Dead: return "Dead";
    case SM_PatientState::Consciousness: return "Consciousness";
    case SM_PatientState::SkinColor: return "SkinColor";
  }
  return "?";
}

// Builds the machine first and enters the start state second: shared_from_this works only once a
// shared_ptr owns the object, so the entry cannot be moved into the constructor.
std::shared_ptr<StateMachine> StateMachine::Create(std::string id, std::shared_ptr<Interpreter> interpreter,
                                                   const Case& caseContainer, Ptr<::StateMachineData> data,
                                                   std::shared_ptr<NotificationQueue> notifications, int ts,
                                                   bool changeState, LogCallback logging) {
  // Entering a state copies records through their XML form.
  casedata::EnsureCaseRecordTypesRegistered();
  // make_shared needs a public constructor. The private Token type, which outside code cannot
  // name, steers callers to Create.
  auto machine = std::make_shared<StateMachine>(Token{}, std::move(id), std::move(interpreter), caseContainer,
                                                std::move(data), std::move(notifications), std::move(logging));
  // With changeState false the data keeps its CurrentStateID, so a machine over restored data
  // resumes in the saved state and its entry effects do not run again.
  if (changeState) machine->ChangeState(machine->SMData->StartState(), ts, nullptr);
  return machine;
}

StateMachine::StateMachine(Token, std::string id, std::shared_ptr<Interpreter> interp, const Case& caseContainer,
                           Ptr<::StateMachineData> data, std::shared_ptr<NotificationQueue> notifications,
                           LogCallback logging)
    : ID(std::move(id)),
      Logging(std::move(logging)),
      SMData(std::move(data)),
      m_case(caseContainer.CaseData()),
      interpreter(std::move(interp)),
      m_notifications(std::move(notifications)) {
  // A missing interpreter or missing machine data is refused, while a missing queue is replaced by
  // a private one that no other machine sees.
  if (!interpreter) throw platform::ArgumentNullException("interpreter");
  if (!m_notifications) m_notifications = std::make_shared<NotificationQueue>();
  // m_patient stays null when the case has no record; CheckTrigger and NoteTickMemory test for
  // that before they touch the stay record.
  if (m_case) m_patient = m_case->Patient();
  if (!SMData) throw KovantException("No states in this Case. This should not happen. Check the case File for errors!");
  // An existing record is kept, since it carries the saved progress. From here on the methods
  // dereference RuntimeData without a test, so it must not be set to null.
  if (!SMData->RuntimeData()) SMData->SetRuntimeData(std::make_shared<SM_RuntimeData>());
}

void StateMachine::Log(const std::string& message) const {
  if (Logging) Logging("[" + ID + "]: " + message);
}

// A result that differs from the argument means that a copy has just taken the shared state's
// place. Callers must go on with the returned pointer, because the old one no longer belongs to
// this machine.
Ptr<StateData> StateMachine::OwnState(const Ptr<StateData>& state) {
  if (!state) return nullptr;
  Ptr<StateData> own = SMData->OwnState(state.get());
  if (own && own != state) {
    // The caches hold the shared state and its transitions.
    m_resolved = ResolvedState{};
    // Rolls are looked up by the address of a TransitionData, and the copied state brings
    // transitions at other addresses.
    m_rolls = KnownRolls{};
    m_visitedFrom = VisitedStates{};
  }
  return own;
}

void StateMachine::SetDebug(bool debug) {
  _debug = debug;
  m_debug.append(debug ? "Debug SM: enabled\n" : "Debug SM: disabled\n");
}

// The order matters: the state is resolved first, so an unknown id throws before any trigger
// changes, and the triggers are derived before the transitions are tested, so one set in this tick
// can already count in it.
Ptr<StateData> StateMachine::Update(int ts) {
  if (_debug) {
    const SM_RuntimeData* rt = SMData ? SMData->RuntimeData().get() : nullptr;
    const int enter = rt ? rt->EnterTime() : 0;
    // Cleared at the start of each debug tick, so the text covers one tick only; with debug off
    // the old text stays.
    m_debug.clear();
    m_debug += "TimeStamp: " + std::to_string(ts) + "\n";
    m_debug += "Enter time: " + std::to_string(enter) + "\n";
    m_debug += "Time in state: " + std::to_string(casedata_engine::Elapsed(ts, enter)) + "\n";
    m_debug += "\n";
  }
  const Ptr<StateData> current = CurrentState();
  if (!current) return nullptr;
  CheckTrigger(ts);
  return TestTransitions(current, ts);
}

// The new record must be in place before ChangeState, which writes the entry's results and history
// into whichever record the data holds at that moment.
void StateMachine::RewindToStart(int ts) {
  SMData->SetRuntimeData(std::make_shared<SM_RuntimeData>());
  ChangeState(SMData->StartState(), ts, nullptr);
}

// Answers from m_resolved while everything it was resolved from is unchanged. The id is compared
// as text because the same record can move to another CurrentStateID, and the state's own ID is
// compared again in case it was changed in place.
Ptr<StateData> StateMachine::CurrentState() const {
  const SM_RuntimeData* rt = SMData->RuntimeData().get();
  const std::string& id = rt->CurrentStateID;
  const Ptr<StateData>& start = SMData->StartState();
  const std::vector<Ptr<StateData>>& states = SMData->States();
  ResolvedState& known = m_resolved;
  if (known.state && known.runtime == rt && known.states == states.data() && known.count == states.size() &&
      known.start == start && known.id == id && known.state->ID() == id)
    return known.state;
  // Called on success only: a failed look-up leaves the cache as it was, so the next call searches
  // again and throws again.
  const auto resolved = [&](const Ptr<StateData>& state) {
    known.runtime = rt;
    known.id = id;
    known.states = states.data();
    known.count = states.size();
    known.start = start;
    known.state = state;
    return state;
  };
  // The start state wins over the list here, whereas GetStateByID and FindState search the list
  // first. With a duplicate id the two orders can give different states.
  if (start && start->ID() == id) return resolved(start);
  for (const Ptr<StateData>& state : states)
    if (state && state->ID() == id) return resolved(state);
  throw KovantStateMachineException("Could not determine the current state id [" + id + "]", SMData->Name(),
                                    std::string());
}

Ptr<StateData> StateMachine::GetStateByID(const Str& id) const {
  for (const Ptr<StateData>& state : SMData->States())
    if (state && state->ID() == id) return state;
  const Ptr<StateData>& start = SMData->StartState();
  if (start && start->ID() == id) return start;
  return nullptr;
}

// The same search as GetStateByID without touching a reference count. Keep the two in the same
// order: VisitedStatesNow takes the address from this one and the owning pointer from the other.
const StateData* StateMachine::FindState(const Str& id) const {
  for (const Ptr<StateData>& state : SMData->States())
    if (state && state->ID() == id) return state.get();
  const Ptr<StateData>& start = SMData->StartState();
  return start && start->ID() == id ? start.get() : nullptr;
}

// The result is as long as the history, so index i in one matches index i in the other.
std::vector<Ptr<StateData>> StateMachine::GetStateHistory() const {
  std::vector<Ptr<StateData>> out;
  const auto& history = SMData->RuntimeData()->TransitionHistory;
  out.reserve(history.size());
  for (const auto& entry : history) out.push_back(entry ? GetStateByID(entry->NextState) : nullptr);
  return out;
}

// ---- derived triggers --------------------------------------------------------

namespace {

constexpr const char* kMedGroupTriggerPrefix = "MedGroupTrigger_";

// Missing points count as zero, so such a question scores nothing in either half of the anamnesis
// share.
bool PointsAboveZero(const Ptr<PointsData>& points) { return points && points->Points() > 0; }

}  // namespace

// Two kinds of trigger are derived here. Drug group and anamnesis triggers are only ever switched
// on by this method, while the two diagnosis triggers are written in every run and can go back to
// false.
void StateMachine::CheckTrigger(int /*ts*/) {
  if (!SMData->IsMainData() || !m_patient) return;
  ERHistory& history = *m_patient->History();
  // The visited states (one per history entry), walked twice below; the
  // scratch list keeps its room between ticks.
  const std::vector<Visit>& visited = VisitedStatesNow();

  // Drug groups of every visited state: a group met for the first time sets
  // its trigger.
  for (const Visit& visit : visited) {
    const StateData* state = visit.state;
    if (!state) continue;
    for (const auto& group : state->RequiredMedication()) {
      if (!group) continue;
      // The id is built in a scratch text, so that a tick allocates nothing.
      std::string& id = m_triggerId;
      id.assign(kMedGroupTriggerPrefix).append(platform::TextOf(group->ID()));
      // The trigger is looked up first, so a group already met is not evaluated again, even when
      // several visited states require it. A group without entries counts as met and sets its
      // trigger on the first check after its state is visited.
      if (!history.AnyTriggerSet(id) && CheckDrugGroup(*group)) SetTrigger(id, group->Name(), true);
    }
  }

  // The diagnosis triggers compare with the start state's diagnoses (not the
  // current state's). A result without an id never matches.
  bool correctDiagnosis = false;
  bool correctDifferential = false;
  if (const Ptr<StateData>& start = SMData->StartState()) {
    // One match among the listed diagnoses is enough. With A and B listed, a stated B gives true;
    // if the player then changes it to C, the next tick gives false.
    for (const Ptr<ActionResult>& r : start->MainDiagnoses())
      if (r && r->ActionID() && r->ActionID() == history.MainDiagnosis) correctDiagnosis = true;
    for (const Ptr<ActionResult>& r : start->DifferentialDiagnoses()) {
      if (!r || !r->ActionID()) continue;
      for (const Str& stated : history.DifferentialDiagnoses)
        if (stated == r->ActionID()) correctDifferential = true;
    }
  }
  // Built once, on the first call, so that later ticks do not create these texts again.
  static const Str kCorrectDiagnosis = std::string(Trigger::StaticStrings::Trigger_CorrectDiagnosis);
  static const Str kCorrectDifferential = std::string(Trigger::StaticStrings::Trigger_CorrectDifferential);
  history.SetTrigger(kCorrectDiagnosis, correctDiagnosis);
  history.SetTrigger(kCorrectDifferential, correctDifferential);

  // Anamnesis share: distinct scoring questions asked over the scoring
  // questions of the visited states.
  std::vector<const std::string*>& asked = m_asked;
  // The list holds pointers to texts inside the question records. Those left from the last tick
  // may no longer be valid, so it is emptied before anything reads it.
  asked.clear();
  for (const Ptr<ActionResult>& r : history.AskedQuestions) {
    if (!r || !PointsAboveZero(r->Points())) continue;
    const std::string& id = platform::TextOf(r->ActionID());
    // Repeats are dropped by comparing the text, not the address, so a question asked twice
    // through two records counts once.
    bool seen = false;
    for (const std::string* a : asked) seen = seen || *a == id;
    if (!seen) asked.push_back(&id);
  }
  // Counted per visit, not per distinct state: a state with 4 scoring questions that was entered
  // twice adds 8. Asking all 4 then gives 4/8 = 0.5.
  int total = 0;
  for (const Visit& visit : visited) {
    const StateData* state = visit.state;
    if (!state) continue;
    for (const Ptr<QuestionData>& q : state->Questions())
      if (q && PointsAboveZero(q->Points())) ++total;
  }
  const float askedF = static_cast<float>(asked.size());
  const float totalF = static_cast<float>(total);
  // Float division, so a zero total does not trap: 0/0 is NaN, which exceeds no threshold, and a
  // positive count over zero is infinity, which exceeds all of them.
  const float share = askedF / totalF;

  if (_debug) {
    std::string line = platform::TextOf(SMData->Name()) + " required questions: " +
                       std::to_string(visited.size()) + ", ";
    bool first = true;
    for (const Visit& visit : visited) {
      const StateData* state = visit.state;
      if (!first) line += "|";
      first = false;
      line += "Name: " + (state ? platform::TextOf(state->Name()) : std::string()) +
              " questions: " + std::to_string(state ? state->Questions().Count() : 0);
    }
    line += " \n";
    m_debug += line;
    m_debug += "Checking anamnesis trigger: " + platform::num::FormatGeneral(askedF) + "/" +
               platform::num::FormatGeneral(totalF) + "=" + platform::num::FormatGeneral(share) + "\n";
  }

  // The trigger's id is also its name.
  struct Share {
    float threshold;
    std::string id;
    Str name;
  };
  // The id is stored both as std::string and as Str because SetTrigger takes one of each; being
  // static, the table is filled once.
  static const Share kShares[] = {
      {0.1f, Trigger::StaticStrings::Trigger_Anamnesis_10P, std::string(Trigger::StaticStrings::Trigger_Anamnesis_10P)},
      {0.25f, Trigger::StaticStrings::Trigger_Anamnesis_25P, std::string(Trigger::StaticStrings::Trigger_Anamnesis_25P)},
      {0.5f, Trigger::StaticStrings::Trigger_Anamnesis_50P, std::string(Trigger::StaticStrings::Trigger_Anamnesis_50P)},
      {0.75f, Trigger::StaticStrings::Trigger_Anamnesis_75P, std::string(Trigger::StaticStrings::Trigger_Anamnesis_75P)}};
  // The comparison is strict: 1 of 4 gives 0.25, which sets the 10P trigger but not the 25P one.
  // Nothing is cleared when the share falls: 3 of 5 sets 50P, and entering a state with 5 more
  // questions lowers the share to 0.3 but leaves the trigger set.
  for (const Share& s : kShares)
    if (share > s.threshold) SetTrigger(s.id, s.name, true);
}

// Returns a reference to the cached list, good until the next call that rebuilds it. One differing
// entry rebuilds the whole list, so a history with an entry that names no state is searched anew
// on each call.
const std::vector<StateMachine::Visit>& StateMachine::VisitedStatesNow() {
  const SM_RuntimeData* rt = SMData->RuntimeData().get();
  const auto& history = rt->TransitionHistory;
  const std::vector<Ptr<StateData>>& states = SMData->States();
  const Ptr<StateData>& start = SMData->StartState();
  VisitedStates& known = m_visitedFrom;
  bool same = known.runtime == rt && known.states == states.data() && known.count == states.size() &&
              known.start == start && known.visits.size() == history.size();
  for (std::size_t i = 0; same && i < history.size(); ++i) {
    const TransitionHistoryEntry* entry = history[i].get();
    const Visit& seen = known.visits[i];
    // An entry that named no state is searched again.
    same = entry == seen.entry && entry && seen.state && entry->NextState == seen.state->ID();
  }
  if (same) return known.visits;
  known.runtime = rt;
  known.states = states.data();
  known.count = states.size();
  known.start = start;
  known.visits.clear();
  known.found.clear();
  for (const auto& entry : history) {
    const StateData* state = entry ? FindState(entry->NextState) : nullptr;
    // visits and found grow together, one element per history entry, null states included; the
    // check above relies on visits having the history's length.
    known.visits.push_back({entry.get(), state});
    // The states are held, so that their addresses stay theirs.
    known.found.push_back(state ? GetStateByID(entry->NextState) : nullptr);
  }
  return known.visits;
}

// Needs a patient: m_patient is dereferenced untested, which holds for CheckTrigger because it
// returns early without one.
void StateMachine::SetTrigger(const std::string& id, const Str& name, bool set) {
  if (_debug) {
    m_debug += "SetTrigger " + id + " to " + BoolText(set);
    if (Logging) Logging("SetTrigger: " + id + " to " + BoolText(set) + " -> Log" + m_debug);
  }
  m_patient->History()->SetTrigger(id, set, name);
}

// ---- the memory of the next tick ---------------------------------------------

namespace {

// The text's characters (inside the text itself while it is short).
void AddText(TickMemory& out, const std::string& text) { out.Add(text.data()); }

// A list's own room and its first entries' records (at most `most`).
template <class List>
void AddEntries(TickMemory& out, const List& list, std::size_t most) {
  out.Add(list.data());
  for (std::size_t i = 0; i < list.size() && i < most; ++i) out.Add(list[i].get());
}

}  // namespace

// Notes the most widely needed addresses first, since TickMemory drops what comes after its
// capacity. Each missing link ends the walk and keeps what was noted so far. It reads the live
// records to find the addresses, so it must run while they exist.
void StateMachine::NoteTickMemory(TickMemory& out) const {
  out.Add(&SMData);
  out.Add(&m_resolved.state);
  out.Add(&m_rolls.first[0]);
  out.Add(&m_rolls.more);
  const ::StateMachineData* data = SMData.get();
  if (!data) return;
  out.Add(&data->StartState());
  out.Add(&data->RuntimeData());
  const SM_RuntimeData* rt = data->RuntimeData().get();
  if (!rt) return;
  out.Add(rt);
  AddText(out, rt->CurrentStateID);
  out.Add(&rt->TriggerRandomTransition);
  out.Add(&rt->TransitionHistory);
  // The rolls as the table holds them now (a state entered in this tick
  // drew new ones).
  std::size_t rolls = 0;
  // At most kInline rolls are noted, in the table's own order: with 6 entries the loop stops at
  // the fifth.
  for (const auto& entry : rt->TriggerRandomTransition) {
    if (++rolls > KnownRolls::kInline) break;
    out.Add(&entry.second);
  }
  // The same condition under which CheckTrigger returns early; other machines do not derive
  // triggers from the stay record.
  if (!data->IsMainData() || !m_patient) return;
  out.Add(m_visitedFrom.visits.data());
  AddEntries(out, rt->TransitionHistory, 4);
  const ERHistory* history = m_patient->History().get();
  if (!history) return;
  out.Add(&history->MainDiagnosis);
  out.Add(&history->FinishedActions);
  out.Add(&history->Anamnesis);
  out.Add(&history->Trigger);
  out.Add(&history->Drugs);
  out.Add(&history->Tasks);
  out.Add(&history->AskedQuestions);
  // Only the first few entries of each list are noted, so that a long stay cannot use up the 64
  // places.
  for (std::size_t i = 0; i < history->Trigger.size() && i < 6; ++i)
    if (const auto& trigger = history->Trigger[i]) out.Add(&trigger->ID());
  out.Add(history->Trigger.data());
  AddEntries(out, history->AskedQuestions, 4);
  AddEntries(out, history->FinishedActions, 4);
}
