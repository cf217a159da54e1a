// The case engine's queries: current states, state look-ups, the visited
// states newest first, diagnoses, action results, resuscitation and
// case-specific questions.

#include <algorithm>

#include "casedata/base/ObjectCopier.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateMachineData.h"
#include "scripting/caseengine/StateLogic.h"

namespace {

// The points and texts of the results GetActionResult builds for diagnoses; the points in the
// diagnosis record itself do not enter that answer. CheckDiagnosis writes the 50 into the record
// as well.
constexpr int kMainDiagnosisPoints = 300;
constexpr int kDifferentialDiagnosisPoints = 50;
constexpr const char* kMainDiagnosisText = "Korrekte Diagnose";
constexpr const char* kDifferentialDiagnosisText = "Korrekte Differentialdiagnose";
// Starts with a blank because it is appended directly to the drug's name.
constexpr const char* kDrugGivenSuffix = " wurde verabreicht.";
// Followed by the group's ID, so group "7" is looked up as trigger "MedGroupTrigger_7". Both parts
// must match the trigger's ID exactly.
constexpr const char* kMedGroupTriggerPrefix = "MedGroupTrigger_";

Ptr<ActionResult> NewResult(const Str& actionId, int points, Str text) {
  auto result = std::make_shared<ActionResult>();
  result->SetActionID(actionId);
  auto p = std::make_shared<PointsData>();
  p->SetPoints(points);
  result->SetPoints(std::move(p));
  result->SetText(std::move(text));
  return result;
}

// Hands out the record in the list, not a copy: CheckDiagnosis changes it in place,
// GetActionResult clones it. With duplicate ids the first one wins.
template <class List>
Ptr<ActionResult> FirstWithActionID(const List& results, const Str& id) {
  for (const Ptr<ActionResult>& r : results)
    if (r && r->ActionID() == id) return r;
  return nullptr;
}

// A result without points counts as 0, which matters where the fewest points win.
int PointsOf(const ActionResult& r) { return r.Points() ? r.Points()->Points() : 0; }

// Without a history no trigger exists, so a medication group still counts as open.
bool TriggerExists(const ERHistory* history, const std::string& id) {
  if (!history) return false;
  for (const Ptr<Trigger>& t : history->Trigger)
    if (t && t->ID() == id) return true;
  return false;
}

}  // namespace

Ptr<StateData> StateLogic::GetCurrentStateMain() const { return m_main->CurrentState(); }

Ptr<StateData> StateLogic::CurrentState() const {
  return m_currentSub ? m_currentSub->CurrentState() : m_main->CurrentState();
}

// Compares the name in each machine's data, not the name it is registered under. A main machine
// that matches the name but lacks the state does not end the search; the other machines are still
// tried if the switch allows it.
Ptr<StateData> StateLogic::GetStateByID(const Str& machineName, const Str& stateId, bool withSubStateMachines) const {
  if (currentSMData->Name() == machineName) {
    if (Ptr<StateData> state = m_main->GetStateByID(stateId)) return state;
  }
  if (!withSubStateMachines) return nullptr;
  for (const auto* machines : {&stateMachines, &m_parallel}) {
    for (const auto& [name, machine] : *machines) {
      if (machine->StateMachineData()->Name() != machineName) continue;
      if (Ptr<StateData> state = machine->GetStateByID(stateId)) return state;
    }
  }
  return nullptr;
}

std::vector<Ptr<StateData>> StateLogic::GetStateHistory(bool withSubStateMachines) const {
  std::vector<const TransitionHistoryEntry*> entries;
  const auto collect = [&entries](const StateMachine& machine) {
    for (const auto& e : machine.StateMachineData()->RuntimeData()->TransitionHistory)
      if (e) entries.push_back(e.get());
  };
  collect(*m_main);
  if (withSubStateMachines) {
    for (const auto& [name, machine] : stateMachines) collect(*machine);
    for (const auto& [name, machine] : m_parallel) collect(*machine);
  }
  // Entries with equal time stamps keep the order main, sub, parallel. Main entries at 0 and 30
  // with sub entries at 0 and 12 give main 0, sub 0, sub 12, main 30. Callers that walk the result
  // backwards therefore meet the parallel machines first on a tie, and the main machine last.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TransitionHistoryEntry* a, const TransitionHistoryEntry* b) {
                     return a->TimeStamp < b->TimeStamp;
                   });
  std::vector<Ptr<StateData>> out;
  out.reserve(entries.size());
  // The look-up spans all machines whatever the switch says, and a state that is not found stays
  // in the list as null, so readers have to skip such places.
  for (const TransitionHistoryEntry* e : entries) out.push_back(GetStateByID(e->StateMachineID, e->NextState, true));
  return out;
}

// The newest state decides before the kind of diagnosis does: a differential match in a newer
// state is returned ahead of a main match in an older one. A main match is returned with its
// points unchanged.
Ptr<ActionResult> StateLogic::CheckDiagnosis(const Str& actionId, bool mainDiagnosis) {
  const std::vector<Ptr<StateData>> history = GetStateHistory(true);
  for (auto it = history.rbegin(); it != history.rend(); ++it) {
    const Ptr<StateData>& state = *it;
    if (!state) continue;
    if (Ptr<ActionResult> r = FirstWithActionID(state->MainDiagnoses(), actionId)) return r;
    if (mainDiagnosis) continue;
    if (Ptr<ActionResult> r = FirstWithActionID(state->DifferentialDiagnoses(), actionId)) {
      // The differential diagnosis scores 50 from now on, in the case copy:
      // in the patient's own state, not in one shared with other patients.
      for (const std::shared_ptr<StateMachine>& machine : StateMachines()) {
        // The search ends at the first machine that answers with a state. If that is a different
        // record from the one in the history, the diagnosis is looked up again in it, so that the
        // points are written there.
        if (Ptr<StateData> own = machine ? machine->OwnState(state) : nullptr) {
          if (own != state) r = FirstWithActionID(own->DifferentialDiagnoses(), actionId);
          break;
        }
      }
      // Overwrites whatever was authored, so 80 becomes 50, and asking again changes nothing
      // further.
      if (r->Points()) {
        r->Points()->SetPoints(kDifferentialDiagnosisPoints);
      } else {
        auto p = std::make_shared<PointsData>();
        p->SetPoints(kDifferentialDiagnosisPoints);
        r->SetPoints(std::move(p));
      }
      return r;
    }
  }
  return nullptr;
}

Ptr<ActionResult> StateLogic::GetCorrectDiagnosis() const {
  const std::vector<Ptr<StateData>> history = GetStateHistory(true);
  for (auto it = history.rbegin(); it != history.rend(); ++it) {
    const Ptr<StateData>& state = *it;
    if (!state) continue;
    Ptr<ActionResult> best;
    for (const Ptr<ActionResult>& r : state->MainDiagnoses()) {
      // The strict comparison keeps the earlier entry on a tie. With 100 points, no points and 0
      // points in that order, the second is chosen, since missing points count as 0. Older states
      // are consulted only if this one lists no main diagnosis.
      if (r && (!best || PointsOf(*r) < PointsOf(*best))) best = r;
    }
    if (best) return best;
  }
  return nullptr;
}

// Walks the visited states from the newest back and takes the first definition. Within one state
// the order of the checks is the precedence: examinations, treatments, required drugs, questions,
// main and differential diagnoses, then laboratory, profile and transfer results.
Ptr<ActionResult> StateLogic::GetActionResult(const Str& actionId) const {
  const Ptr<PatientData>& patient = m_case ? m_case->Patient() : nullptr;
  const ERHistory* stay = patient ? patient->History().get() : nullptr;
  const std::vector<Ptr<StateData>> history = GetStateHistory(true);

  Ptr<ActionResult> found;  // a record of the case copy
  Ptr<ActionResult> made;   // a result built here
  for (auto it = history.rbegin(); it != history.rend() && !found && !made; ++it) {
    const Ptr<StateData>& state = *it;
    if (!state) continue;
    if ((found = FirstWithActionID(state->Examinations(), actionId))) break;
    if ((found = FirstWithActionID(state->Treatments(), actionId))) break;
    // A drug of a required group answers until the group's trigger exists.
    for (const auto& group : state->RequiredMedication()) {
      // A group whose trigger exists is passed over, not treated as an answer, so the same id can
      // still be found in another group, a later check or an older state.
      if (!group || TriggerExists(stay, kMedGroupTriggerPrefix + platform::TextOf(group->ID()))) continue;
      for (const Ptr<DrugCondition>& condition : group->Entries()) {
        if (condition && condition->DrugID() == actionId) {
          made = NewResult(actionId, condition->Points(), platform::TextOf(condition->Name()) + kDrugGivenSuffix);
          break;
        }
      }
      if (made) break;
    }
    if (made) break;
    for (const Ptr<QuestionData>& q : state->Questions()) {
      if (q && q->ID() == actionId) {
        made = NewResult(actionId, q->Points() ? q->Points()->Points() : 0, q->GetRandomAnswer());
        break;
      }
    }
    if (made) break;
    if (FirstWithActionID(state->MainDiagnoses(), actionId)) {
      made = NewResult(actionId, kMainDiagnosisPoints, std::string(kMainDiagnosisText));
      break;
    }
    if (FirstWithActionID(state->DifferentialDiagnoses(), actionId)) {
      made = NewResult(actionId, kDifferentialDiagnosisPoints, std::string(kDifferentialDiagnosisText));
      break;
    }
    if ((found = FirstWithActionID(state->LabResults(), actionId))) break;
    if ((found = FirstWithActionID(state->LabProfileResults(), actionId))) break;
    if ((found = FirstWithActionID(state->TransferResults(), actionId))) break;
  }

  // Callers never change the case copy through the answer.
  Ptr<ActionResult> answer = made ? made : ObjectCopier::XmlClone<ActionResult>(found);

  // A patient value always reports its current value, with the points of
  // the state's result if there was one.
  if (patient) {
    for (const Ptr<TextLabData>& value : patient->Stats()) {
      if (!value || value->ID() != actionId) continue;
      if (!answer) {
        answer = std::make_shared<ActionResult>();
        answer->SetActionID(actionId);
      }
      // Writes into the clone or the newly built result, so the authored text stays as it is. A
      // state result worth 20 points keeps them and only changes its text; a value without a state
      // result is answered without points.
      answer->SetText(value->GetLabResult());
      break;
    }
  }
  return answer;
}

// Sub machines that are not active are left out, so their settings and questions have no effect on
// the queries below. A parallel machine takes precedence over the main machine.
std::vector<std::shared_ptr<StateMachine>> StateLogic::PriorityList() const {
  std::vector<std::shared_ptr<StateMachine>> out;
  out.reserve(m_parallel.size() + 2);
  for (const auto& [name, machine] : m_parallel) out.push_back(machine);
  if (m_currentSub) out.push_back(m_currentSub);
  out.push_back(m_main);
  return out;
}

Ptr<ResuscitationData> StateLogic::GetRescuscitationData() const {
  for (const auto& machine : PriorityList()) {
    if (const Ptr<ResuscitationData>& r = machine->StateMachineData()->RuntimeData()->ResuscitationData()) return r;
  }
  return nullptr;
}

// Reads the run-time anamnesis, not the questions of the current state. A machine without a
// matching question is passed over, and the next in priority is asked.
Ptr<QuestionData> StateLogic::GetCaseSpecificQuestion(const Str& questionId) const {
  for (const auto& machine : PriorityList()) {
    for (const Ptr<QuestionData>& q : machine->StateMachineData()->RuntimeData()->Anamnesis)
      if (q && q->ID() == questionId) return q;
  }
  return nullptr;
}
