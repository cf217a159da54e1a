// The transition test of a machine: the checks of one transition in their
// fixed order, the requirement checks over the stay record and the choice
// among the valid transitions.

#include <algorithm>

#include "casedata/base/KovantException.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/LabExamination.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateMachineData.h"
#include "scripting/caseengine/EngineText.h"
#include "scripting/caseengine/StateMachine.h"
#include "scripting/qsl/Interpreter.h"

using casedata_engine::BoolText;

namespace {

// True when a transition of the state has a guard script with text.
bool HasGuardScript(const StateData& state) {
  for (const Ptr<TransitionData>& t : state.Transitions()) {
    if (!t) continue;
    const Ptr<QSLCode>& guard = t->QSLCode();
    if (guard && !platform::IsNullOrEmpty(guard->Code())) return true;
  }
  return false;
}

}  // namespace

Ptr<StateData> StateMachine::CheckForTransitions(int ts) {
  const Ptr<StateData> current = CurrentState();
  if (!current) return nullptr;
  return TestTransitions(current, ts);
}

Ptr<StateData> StateMachine::TestTransitions(const Ptr<StateData>& tested, int ts) {
  // A guard script keeps what it compiles and defines in its own unit, which
  // the save game writes: a state shared with other patients is taken over
  // before its guards run.
  Ptr<StateData> current = tested;
  if (SMData->SharesStates() && HasGuardScript(*current))
    if (Ptr<StateData> own = OwnState(current)) current = std::move(own);
  valid_transitions.clear();
  for (const Ptr<TransitionData>& transition : current->Transitions()) {
    if (transition && TestTransition(transition, ts)) valid_transitions.push_back(transition);
  }

  // The first valid transition wins unless a later one has a strictly
  // higher priority; an equal priority keeps the earlier one and warns.
  Ptr<TransitionData> best;
  for (const Ptr<TransitionData>& candidate : valid_transitions) {
    if (!best) {
      best = candidate;
    } else if (candidate->Priority() > best->Priority()) {
      best = candidate;
    } else if (candidate->Priority() == best->Priority()) {
      const std::string warning = "Warning: Multiple transitions have the same priority in case: " +
                                  platform::TextOf(m_case ? m_case->Name() : Str()) +
                                  " SM: " + platform::TextOf(SMData->Name()) +
                                  " State: " + platform::TextOf(current->Name());
      Log(warning);
      DebugAppend(warning + "\n");
    }
  }
  if (!best) return nullptr;
  return TriggerTransition(best, ts);
}

bool StateMachine::TestTransition(const Ptr<TransitionData>& transition, int ts) {
  const TransitionData& t = *transition;
  if (_debug) {
    m_debug += "\n";
    m_debug += "Transition [" + platform::TextOf(t.ID()) + "," + platform::TextOf(t.Name()) + "]: \n";
  }
  // Outside debug mode the test stops at the first failing check; in debug
  // mode every check runs and writes its lines.
  bool flag = CheckRoll(t);
  if (!flag && !_debug) return false;
  if (t.AutoTrigger() && !CheckAutoTrigger(t, ts)) flag = false;
  if (!flag && !_debug) return false;
  if (!t.Trigger().empty() && !CheckTriggerConditions(t)) flag = false;
  if (!flag && !_debug) return false;
  if (!t.Examinations().empty() || !t.Treatments().empty()) {
    const bool met = CheckIfActionsMet(t);
    flag = flag && met;
  }
  if (!flag && !_debug) return false;
  if (!CheckQuestions(t)) flag = false;
  if (!flag && !_debug) return false;
  if (!CheckLabs(t)) flag = false;
  if (!flag && !_debug) return false;
  if (!CheckConditions(t)) flag = false;
  if (!flag && !_debug) return false;
  if (!CheckDrugs(t)) flag = false;
  if (!flag && !_debug) return false;
  if (!CheckGuard(t)) flag = false;
  if (!flag) return false;

  // The end state must exist before anything of the transition happens.
  const Ptr<StateData> end = GetStateByID(t.EndStateID());
  if (!end) throw MissingEndState(t);
  const std::string line = "Valid transition to state " + platform::TextOf(end->Name());
  Log(line);
  DebugAppend(line + "\n");
  return true;
}

KovantStateMachineException StateMachine::MissingEndState(const TransitionData& t) const {
  const Ptr<StateData> current = CurrentState();
  return KovantStateMachineException("The transition [" + platform::TextOf(t.ID()) + "] leads to the state [" +
                                         platform::TextOf(t.EndStateID()) + "], which does not exist",
                                     SMData->Name(), current ? current->Name() : Str());
}

std::string StateMachine::TransitionPlace(const TransitionData& t) const {
  const Ptr<StateData> current = CurrentState();
  return "transition [" + platform::TextOf(t.ID()) + "] in state [" +
         platform::TextOf(current ? current->Name() : Str()) + "] of state machine [" +
         platform::TextOf(SMData->Name()) + "]";
}

bool StateMachine::CheckRoll(const TransitionData& t) {
  // A transition without an id has no roll (it was logged when its state
  // was entered) and never fires; so does one whose roll is missing from a
  // stored record.
  const int* roll = t.ID() ? RollOf(t) : nullptr;
  const bool pass = roll && *roll <= t.Probability();
  if (_debug) {
    // The roll's text is made only for the debug text, which alone shows it.
    const std::string rollText = roll ? std::to_string(*roll) : std::string("none");
    // "false\n)" with its stray bracket is the debug text's own form, kept
    // byte for byte.
    m_debug += "RandomTrigger: [" + rollText + " <= " + std::to_string(t.Probability()) + "] -> " +
               (pass ? "true\n" : "false\n)");
  }
  return pass;
}

const int* StateMachine::RollOf(const TransitionData& t) {
  SM_RuntimeData& rt = *SMData->RuntimeData();
  const auto& table = rt.TriggerRandomTransition;
  KnownRolls& known = m_rolls;
  // Every change of the table gives it a new version: the entries found
  // before (and the addresses of their values) are then forgotten.
  if (known.runtime != &rt || known.version != table.Version()) {
    known.runtime = &rt;
    known.version = table.Version();
    known.count = 0;
    known.more.clear();
  }
  const std::size_t inlined = std::min(known.count, KnownRolls::kInline);
  for (std::size_t i = 0; i < inlined; ++i)
    if (known.first[i].first == &t) return known.first[i].second;
  for (const auto& [transition, roll] : known.more)
    if (transition == &t) return roll;
  const int* roll = rt.TriggerRandomTransition.Find(*t.ID());
  if (known.count < KnownRolls::kInline)
    known.first[known.count] = {&t, roll};
  else
    known.more.emplace_back(&t, roll);
  ++known.count;
  return roll;
}

bool StateMachine::CheckAutoTrigger(const TransitionData& t, int ts) {
  const std::int64_t elapsed = casedata_engine::Elapsed(ts, SMData->RuntimeData()->EnterTime());
  const bool pass = elapsed > t.AutoTriggerTime();
  if (_debug) {
    const std::string e = std::to_string(elapsed);
    const std::string limit = std::to_string(t.AutoTriggerTime());
    // The brackets of these two lines do not balance, and differently: the
    // debug text is kept byte for byte as authors know it.
    m_debug += pass ? "AutoTrigger: [" + e + " > " + limit + " -> true\n"
                    : "AutoTrigger: [" + e + "] > " + limit + " -> false\n";
  }
  return pass;
}

bool StateMachine::CheckTriggerConditions(const TransitionData& t) {
  const ERHistory& history = *m_patient->History();
  for (const Ptr<TriggerCondition>& condition : t.Trigger()) {
    if (!condition) continue;
    bool met = false;
    for (const Ptr<Trigger>& trigger : history.Trigger) {
      if (!trigger || trigger->ID() != condition->ID()) continue;
      const std::string head = "Trigger: [" + platform::TextOf(condition->ID()) + "] must be set to " +
                               BoolText(condition->CheckIfTrue());
      if (trigger->Set() == condition->CheckIfTrue()) {
        DebugAppend(head + " and is set to " + BoolText(trigger->Set()) + " -> true\n");
        met = true;
        break;
      }
      DebugAppend(head + ", but is set to " + BoolText(trigger->Set()) + " -> false\n");
    }
    // A trigger that was never set meets no condition, whatever it asks.
    if (!met) return false;
  }
  return true;
}

bool StateMachine::CheckIfActionsMet(const TransitionData& t) {
  dbg.clear();
  const ERHistory& history = *m_patient->History();
  bool all = true;
  const auto check = [&](const auto& requirements, const char* header) {
    if (_debug && !requirements.empty()) dbg += header;
    for (const Ptr<Identifier>& required : requirements) {
      if (!required) continue;
      const Str& id = required->ID();
      bool done = false;
      for (const Ptr<ActionData>& a : history.FinishedActions) done = done || (a && a->ID() == id);
      for (const Ptr<ActionData>& a : history.OngoingActions)
        done = done || (a && a->ID() == id && (a->Practitioner() == Practitioners::Extern || a->RunsIndefinitely()));
      all = all && done;
      if (_debug) {
        dbg += "[" + platform::TextOf(id) + "," + platform::TextOf(required->Name()) + "] -> " + BoolText(all) +
               "\n";
      }
    }
  };
  check(t.Examinations(), "Examinations: \n");
  check(t.Treatments(), "Treatments: \n");
  DebugAppend(dbg);
  return all;
}

bool StateMachine::CheckQuestions(const TransitionData& t) const {
  const ERHistory& history = *m_patient->History();
  for (const Ptr<Identifier>& required : t.Questions()) {
    if (!required) continue;
    bool asked = false;
    for (const Ptr<AnamnesisData>& conversation : history.Anamnesis) {
      if (!conversation) continue;
      for (const Ptr<QuestionData>& q : conversation->Questions) asked = asked || (q && q->ID() == required->ID());
      if (asked) break;
    }
    if (!asked) return false;
  }
  return true;
}

bool StateMachine::CheckLabs(const TransitionData& t) const {
  const ERHistory& history = *m_patient->History();
  for (const Ptr<Identifier>& required : t.Labs()) {
    if (!required) continue;
    const Str& id = required->ID();
    bool ordered = false;
    for (const Ptr<ActionData>& action : history.FinishedActions) {
      const auto* order = dynamic_cast<const LabExamination*>(action.get());
      if (!order) continue;
      for (const Ptr<LabMeasurement>& m : order->Labs) ordered = ordered || (m && m->ID == id);
      for (const Ptr<LabProfileMeasurement>& p : order->Profiles) {
        if (!p) continue;
        for (const Ptr<LabMeasurement>& m : p->Labs) ordered = ordered || (m && m->ID == id);
      }
      if (ordered) break;
    }
    if (!ordered) return false;
  }
  return true;
}

bool StateMachine::CheckConditions(const TransitionData& t) {
  const auto& conditions = t.KalqConditions();
  if (conditions.empty()) return true;
  DebugAppend("Conditions: \n");
  bool all = true;
  for (const Ptr<KalqCondition>& condition : conditions) {
    if (!condition) continue;
    bool ok = false;
    try {
      ok = condition->Check(m_case);
    } catch (const std::exception& e) {
      // A syntax error or an answer that is no truth value.
      const auto cause = platform::ToInner(e);
      throw QSLException("The condition [" + platform::TextOf(condition->Code()) + "] of " + TransitionPlace(t) +
                             " failed: " + cause->MessageText(),
                         condition->Code(), cause);
    }
    all = all && ok;
    if (_debug) m_debug += "[" + platform::TextOf(condition->Code()) + (ok ? "] -> true\n" : "] -> false\n");
  }
  return all;
}

bool StateMachine::CheckDrugs(const TransitionData& t) {
  const auto& groups = t.RequiredMedication();
  if (groups.empty()) return true;
  DebugAppend("Drugs: \n");
  bool all = true;
  for (const auto& group : groups) {
    if (!group) continue;
    const bool ok = CheckDrugGroup(*group);
    all = all && ok;
    if (_debug) m_debug += "[" + platform::TextOf(group->Name()) + (ok ? "] -> true\n" : "] -> false\n");
  }
  return all;
}

bool StateMachine::CheckGuard(const TransitionData& t) {
  const Ptr<QSLCode>& guard = t.QSLCode();
  if (!guard || platform::IsNullOrEmpty(guard->Code())) return true;
  DebugAppend("QSLCode: \n");
  qsl::Value result;
  try {
    result = interpreter->Run(guard);
  } catch (const std::exception& e) {
    const auto cause = platform::ToInner(e);
    throw QSLException("The guard script of " + TransitionPlace(t) + " failed: " + cause->MessageText(),
                       guard->Code(), cause);
  }
  if (result.Kind() != qsl::ValueKind::Boolean) {
    throw QSLException("The guard script of " + TransitionPlace(t) +
                           " answered no boolean: " + (result.IsNull() ? "null" : qsl::TypeWord(result.Kind())),
                       guard->Code());
  }
  if (_debug) m_debug += "[" + *guard->Code() + "] -> " + BoolText(result.AsBool());
  return result.AsBool();
}

bool StateMachine::CheckDrugGroup(const Group<Ptr<DrugCondition>>& group) const {
  if (group.Entries().empty()) return true;
  const ERHistory& history = *m_patient->History();
  bool met = false;
  for (const Ptr<DrugCondition>& condition : group.Entries()) {
    if (!condition) continue;
    int given = 0;
    for (const Ptr<Drug>& drug : history.Drugs) given += (drug && drug->ID() == condition->DrugID()) ? 1 : 0;
    met = met || (CheckDrugAmountForTransitions ? given >= condition->MinAmount() : given > 0);
  }
  return met;
}
