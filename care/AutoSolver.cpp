/*
 * Works out what a patient's case needs next to follow its correct procedure, and can order it in
 * a doctor's name. The queries rest on the one transition that GetTransitionData picks for the
 * current state, and they turn its ids into copies of catalogue entries or into new orders.
 * TreatPatient runs those queries in a fixed sequence, after ReleasePatient has had the chance to
 * send a finished patient away. A repeating timer set up in Start drives Solve, which first moves
 * bay patients into treatment rooms and then treats the player's patients. Progress is kept in the
 * patient's stay and case engine, so a later call picks up from there.
 */
#include "care/AutoSolver.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "baselib/EventManager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "care/ActionManager.h"
#include "care/CareTypes.h"
#include "care/DoctorController.h"
#include "care/DoctorManager.h"
#include "care/ERDoc.h"
#include "casedata/base/ObjectCopier.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/Drug.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/LabExamination.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/QuestionData.h"
#include "casedata/records/StateData.h"
#include "casedata/records/StateMachineData.h"
#include "casedata/records/TransitionData.h"
#include "characters/MoveTarget.h"
#include "game/core/GameEvents.h"
#include "hospital/AmbulanceWaitingRoom.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/PatientRuntimeDataEvent.h"
#include "hospital/PatientSpawnManager.h"
#include "hospital/Room.h"
#include "hospital/TreatmentRoom.h"
#include "hospital/WaitingRoom.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/core/Text.h"
#include "platform/engine/GameObject.h"
#include "scripting/caseengine/StateLogic.h"
#include "scripting/qsl/Interpreter.h"

namespace ev = Brindlewood::KOVANT::Events::KovantEvents;
using platform::IsNullOrEmpty;
using platform::TextOf;

namespace {

// The anamnesis shares a transition can ask for, in the order they are
// looked at; a share of 0 stands for the whole pool.
struct AnamnesisShare {
  const char* trigger;
  float share;
};
constexpr std::array<AnamnesisShare, 5> kAnamnesisShares{{
    {Trigger::StaticStrings::Trigger_Anamnesis_10P, 0.1f},
    {Trigger::StaticStrings::Trigger_Anamnesis_25P, 0.25f},
    {Trigger::StaticStrings::Trigger_Anamnesis_50P, 0.5f},
    {Trigger::StaticStrings::Trigger_Anamnesis_75P, 0.75f},
    {Trigger::StaticStrings::Trigger_Anamnesis_100P, 0.0f},
}};

// Questions a colleague doctor asks beyond the share.
constexpr int kNPCExtraQuestions = 3;

// The first entry of the list whose ID is id; null when none is.
template <class List>
auto FindByID(const List& list, const Str& id) -> std::decay_t<decltype(*list.begin())> {
  // Null entries are stepped over, and the first hit wins when an id occurs twice. The return type
  // is the list's own element pointer as a value, so the caller shares ownership and does not hold
  // a reference into the list.
  for (const auto& entry : list)
    if (entry != nullptr && entry->ID() == id) return entry;
  return nullptr;
}

// The case's name from its case-list entry, else from its data.
std::string CaseName(const PatientController& patient) {
  // The result only goes into case error texts, so a patient without a case gives an empty name
  // and not an error of its own.
  if (const Ptr<Case>& c = patient.Case()) {
    if (c->InfoData() != nullptr && c->InfoData()->Name()) return *c->InfoData()->Name();
    if (c->CaseData() != nullptr) return TextOf(c->CaseData()->Name());
  }
  return std::string();
}

// True when an action of the id is queued, running or finished.
bool AlreadyOrdered(const PatientController& patient, const Str& id) {
  // The queries for examinations, treatments and required drug groups drop such ids, so asking
  // again after an order was placed does not hand out the same action twice.
  return patient.ActionRunning(TextOf(id), true, true, true);
}

// The trigger ids a transition waits for.
bool HasTrigger(const TransitionData& transition, const char* id) {
  // This compares the whole id. The medication query needs a match on the end of a trigger id
  // instead and therefore has its own loop.
  for (const Ptr<TriggerCondition>& condition : transition.Trigger())
    if (condition != nullptr && condition->ID() == id) return true;
  return false;
}

// The points of a result; 0 without points.
int PointsOf(const ActionResult& result) { return result.Points() != nullptr ? result.Points()->Points() : 0; }
int PointsOf(const QuestionData& question) { return question.Points() != nullptr ? question.Points()->Points() : 0; }

// Results sorted ascending and stably by the points of the case engine's
// current result for their ids. An id without result ranks below every
// other (the sort needs a value for each), with a case error naming what.
std::vector<Ptr<ActionResult>> SortedByCurrentPoints(const PatientController& patient,
                                                     const std::vector<Ptr<ActionResult>>& results, const char* what) {
  // The flag is kept beside the points because 0 cannot stand for "no result": it would rank such
  // an id above a result of -5 points.
  struct Ranked {
    Ptr<ActionResult> result;
    bool hasResult;
    int points;
  };
  // Without an engine no id has a current result, so the whole list is reported and comes back in
  // its input order.
  const StateLogic* engine = patient.StateController();
  std::vector<Ranked> ranked;
  for (const Ptr<ActionResult>& result : results) {
    if (result == nullptr) continue;
    // The points are read from the engine's current result for the id, not from the listed record,
    // so the ranking can change as the case moves on.
    const Ptr<ActionResult> current = engine != nullptr ? engine->GetActionResult(result->ActionID()) : nullptr;
    if (current == nullptr) {
      patient.ShowCaseError(std::string("[AutoSolver] There is no result for the ") + what + " [" +
                            TextOf(result->ActionID()) + "]; it ranks last");
      ranked.push_back({result, false, 0});
    } else {
      ranked.push_back({result, true, PointsOf(*current)});
    }
  }
  // Callers take the last element as the best. Points of 10, none, 3 and 10 sort to none, 3, 10,
  // 10, and because the sort is stable the last element is the 10 that came later in the input.
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    if (a.hasResult != b.hasResult) return !a.hasResult;
    return a.points < b.points;
  });
  std::vector<Ptr<ActionResult>> sorted;
  sorted.reserve(ranked.size());
  for (Ranked& r : ranked) sorted.push_back(std::move(r.result));
  return sorted;
}

// The text of the case engine's current result for a lab value; an empty
// text, with a case error, when the case has none.
Str LabResultText(const PatientController& patient, const Str& id) {
  const StateLogic* engine = patient.StateController();
  const Ptr<ActionResult> result = engine != nullptr ? engine->GetActionResult(id) : nullptr;
  if (result == nullptr) {
    patient.ShowCaseError("[AutoSolver] There is no result for the lab value [" + TextOf(id) +
                          "]; its text stays empty");
    return std::string();
  }
  // A result whose text is null gives an empty text too, so a measurement built from it has a text
  // in either case.
  return result->Text() ? result->Text() : Str(std::string());
}

// The patient's action manager of this library; null (with an error) when
// the patient's object has none.
::ActionManager* ManagerOf(const PatientController& patient, const char* operation) {
  // The cast gives null both for a missing manager and for one of another type, so the single test
  // below covers both.
  auto* manager = dynamic_cast<::ActionManager*>(patient.ActionManager());
  if (manager == nullptr)
    platform::Log::Error(std::string("AutoSolver.") + operation + "(): the patient [" + patient.ID +
                         "] has no ActionManager");
  return manager;
}

// The patient's catalogue; null (with an error) when it has none.
Ptr<MedicalData> CatalogueOf(const PatientController& patient, const char* operation) {
  Ptr<MedicalData> catalogue = patient.MedData();
  if (catalogue == nullptr)
    platform::Log::Error(std::string("AutoSolver.") + operation + "(): the patient [" + patient.ID +
                         "] has no medical catalogue");
  return catalogue;
}

// The game clock's current second; 0 without clock.
std::int32_t Now(const PatientController& patient) {
  if (const TimeManager* clock = patient.Clock()) return clock->TimeStamp();
  return 0;
}

// A missing move target holds nobody.
bool IsFree(const platform::engine::Handle<MoveTarget>& target) {
  // ReleasePatient relies on this rule: a bed that lacks one of its places must not keep the
  // patient from leaving.
  const MoveTarget* place = target.Get();
  return place == nullptr || place->Free();
}

// The player's doctor of the registry; null when there is none.
DoctorController* PlayerDoctor() {
  const DoctorManager* doctors = DoctorManager::Existing();
  return doctors != nullptr ? doctors->GetPlayer() : nullptr;
}

}  // namespace

// ---- Queries ----------------------------------------------------------------------------

Ptr<StateMachineData> AutoSolver::getStateMachineData(const PatientController* patient) {
  // The null check for the queries that go through here. A null patient becomes a null machine,
  // and GetTransitionData then returns before it touches the patient.
  return patient != nullptr ? patient->StateMachineData() : nullptr;
}

// Finds the state by the id stored in the machine's runtime data, while GetTransitionData asks the
// case engine for the current state. TreatPatient uses this one only to name the state in its
// closing case error.
Ptr<StateData> AutoSolver::getStateData(const PatientController* patient) {
  const Ptr<StateMachineData> machine = getStateMachineData(patient);
  if (machine == nullptr || machine->RuntimeData() == nullptr) return nullptr;
  const std::string& current = machine->RuntimeData()->CurrentStateID;
  for (const Ptr<StateData>& state : machine->AllStates())
    if (state != nullptr && state->ID() == current) return state;
  return nullptr;
}

// Sorts by the rank of Correct and searches from the end, so the highest rank that starts in the
// given state wins. With ranks 0, 2 and 2 all starting there, the third is taken, since the stable
// sort leaves equal ranks in list order. Transitions without a start state can never match.
Ptr<TransitionData> AutoSolver::PickTransition(const std::vector<Ptr<TransitionData>>& procedure, const Str& stateID) {
  std::vector<Ptr<TransitionData>> sorted;
  for (const Ptr<TransitionData>& t : procedure)
    if (t != nullptr) sorted.push_back(t);
  std::stable_sort(sorted.begin(), sorted.end(), [](const Ptr<TransitionData>& a, const Ptr<TransitionData>& b) {
    return static_cast<int>(a->Correct()) < static_cast<int>(b->Correct());
  });
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
    if ((*it)->StartState() != nullptr && (*it)->StartState()->ID() == stateID) return *it;
  return nullptr;
}

// The gate for the GetNecessary queries: no machine, no correct procedure, no current main state
// or no transition from that state all end in null, which those queries pass on as null or an
// empty optional.
Ptr<TransitionData> AutoSolver::GetTransitionData(const PatientController* patient) {
  const Ptr<StateMachineData> machine = getStateMachineData(patient);
  if (machine == nullptr) return nullptr;
  const std::optional<StateMachineData::Transitions> procedure = machine->GetCorrectProcedure();
  if (!procedure) return nullptr;
  // The patient needs no check here: a machine was found, and a null patient has none.
  const StateLogic* engine = patient->StateController();
  const Ptr<StateData> current = engine != nullptr ? engine->GetCurrentStateMain() : nullptr;
  if (current == nullptr) return nullptr;
  return PickTransition(*procedure, current->ID());
}

bool AutoSolver::PatientHasAVaildTransition(const PatientController* patient) {
  return GetTransitionData(patient) != nullptr;
}

// Null means there is no transition to work towards, while a record without questions means
// nothing is left to ask. CompleteAnamnesis has to test for both.
Ptr<AnamnesisData> AutoSolver::GetNecessaryAnamnesis(PatientController* patient, bool isNPCDoc) {
  const Ptr<TransitionData> transition = GetTransitionData(patient);
  if (transition == nullptr) return nullptr;
  auto record = std::make_shared<AnamnesisData>();
  record->SetID(std::string(kNPCAnamnesisID));
  record->SetName(std::string(kAnamnesisName));
  record->SetStartTime(Now(*patient));

  // The questions the transition names itself come first and do not count towards a share.
  std::vector<Str> candidates;
  for (const Ptr<Identifier>& question : transition->Questions())
    if (question != nullptr) candidates.push_back(question->ID());

  // The pool: every question of every visited state, in history order.
  std::vector<Ptr<QuestionData>> pool;
  // The engine needs no check: GetTransitionData found a transition, and it can only do so through
  // an existing engine. The same holds for the history loop in the medication query.
  for (const Ptr<StateData>& state : patient->StateController()->GetStateHistory(true)) {
    if (state == nullptr) continue;
    for (const Ptr<QuestionData>& question : state->Questions())
      if (question != nullptr) pool.push_back(question);
  }
  if (!pool.empty()) {
    // The sort works on a copy and is stable, so questions of equal points keep their history
    // order and the earlier one is picked first.
    std::vector<Ptr<QuestionData>> best = pool;
    std::stable_sort(best.begin(), best.end(), [](const Ptr<QuestionData>& a, const Ptr<QuestionData>& b) {
      return PointsOf(*a) > PointsOf(*b);
    });
    const int n = static_cast<int>(pool.size());
    const int extra = isNPCDoc ? kNPCExtraQuestions : 0;
    for (const AnamnesisShare& share : kAnamnesisShares) {
      if (!HasTrigger(*transition, share.trigger)) continue;
      int k = 0;
      if (share.share == 0.0f) {
        // A share of 0 takes the whole pool. The extra then pushes the number past the end, and
        // the limit below brings it back.
        k = std::max(1, n) + extra;
      } else {
        // The product in single precision, as the case authors' tool
        // computes it: 25 x 0.1 is 2.5 and rounds to 2.
        const float product = static_cast<float>(n) * share.share;
        // At least one question is asked, and halves round to the even number: 10 questions at 25%
        // give 2.5 and so 2, or 5 with a colleague's extra 3. The product must stay a float until
        // here, because 25 times 0.1f in double precision lies just above 2.5 and would round to
        // 3.
        k = static_cast<int>(platform::num::RoundHalfEven(static_cast<double>(std::max(1.0f, product)))) + extra;
      }
      // Keeps the index inside the pool: 4 questions at 50% give 2, a colleague's extra makes it
      // 5, and only 4 exist.
      k = std::min(k, n);
      for (int i = 0; i < k; ++i) candidates.push_back(best[static_cast<std::size_t>(i)]->ID());
    }
  }

  const Ptr<MedicalData> catalogue = CatalogueOf(*patient, "GetNecessaryAnamnesis");
  for (const Str& id : candidates) {
    // Asked questions are dropped only after the share was counted, so they still use up their
    // places. Of 10 questions at 50% without extras, two already asked among the best five leave
    // three new ones. Who asked them does not matter, as only the question id is compared.
    const bool asked = patient->RuntimeData.FirstOrDefault<DE_QuestionAsked>(
                           [&](const DE_QuestionAsked& e) { return e.QuestionID == id; }, true) != nullptr;
    if (asked) continue;
    // Without a catalogue no candidate is known, so each unasked one is logged and skipped and the
    // record comes back empty.
    const Ptr<QuestionData> known = catalogue != nullptr ? FindByID(catalogue->StandardQuestions, id) : nullptr;
    if (known == nullptr) {
      platform::Log::Error("Autosolver.GetNecessaryAnamnesis(): Question with ID: " + TextOf(id) +
                           " could not be found in MedData. Skipping");
      continue;
    }
    // The new entry carries only the id and the wording. The answer is filled in by
    // CompleteAnamnesis, which puts the question to the patient.
    auto question = std::make_shared<QuestionData>();
    question->SetID(id);
    question->SetQuestion(known->Question());
    record->Questions.push_back(std::move(question));
  }
  return record;
}

// No value means that there is no transition. An empty list means that nothing is left to order or
// that the catalogue is missing. TreatPatient treats both alike through value_or.
std::optional<std::vector<Ptr<ExaminationData>>> AutoSolver::GetNecessaryExamination(PatientController* patient) {
  const Ptr<TransitionData> transition = GetTransitionData(patient);
  if (transition == nullptr) return std::nullopt;
  std::vector<Ptr<ExaminationData>> needed;
  const Ptr<MedicalData> catalogue = CatalogueOf(*patient, "GetNecessaryExamination");
  if (catalogue == nullptr) return needed;
  for (const Ptr<Identifier>& id : transition->Examinations()) {
    if (id == nullptr || AlreadyOrdered(*patient, id->ID())) continue;
    Ptr<ExaminationData> entry = FindByID(catalogue->Examinations, id->ID());
    // A transition lists both kinds under its examinations, so an id counts as unknown only after
    // both catalogue lists were searched.
    if (entry == nullptr) entry = FindByID(catalogue->Konsils, id->ID());
    if (entry == nullptr) {
      patient->ShowCaseError("[AutoSolver] The catalogue has no examination [" + TextOf(id->ID()) + "]. Skipping");
      continue;
    }
    // The caller registers and orders what it gets, so it must work on a copy and leave the
    // catalogue's entry, which other orders start from, unchanged.
    needed.push_back(ObjectCopier::Clone<ExaminationData>(entry, true));
  }
  return needed;
}

// Follows the pattern of the examination query, but looks in the non-medicinal treatments only.
// Drugs have their own query because they need an amount and a choice within a group.
std::optional<std::vector<Ptr<TreatmentData>>> AutoSolver::GetNecessaryTreatments(PatientController* patient) {
  const Ptr<TransitionData> transition = GetTransitionData(patient);
  if (transition == nullptr) return std::nullopt;
  std::vector<Ptr<TreatmentData>> needed;
  const Ptr<MedicalData> catalogue = CatalogueOf(*patient, "GetNecessaryTreatments");
  if (catalogue == nullptr) return needed;
  for (const Ptr<Identifier>& id : transition->Treatments()) {
    if (id == nullptr || AlreadyOrdered(*patient, id->ID())) continue;
    const Ptr<TreatmentData> entry = FindByID(catalogue->NonMedicinalTreatments, id->ID());
    if (entry == nullptr) {
      patient->ShowCaseError("[AutoSolver] The catalogue has no treatment [" + TextOf(id->ID()) + "]. Skipping");
      continue;
    }
    needed.push_back(ObjectCopier::Clone<TreatmentData>(entry, true));
  }
  return needed;
}

// Builds one order for each of the transition's lab values not yet found in the stay. It is not a
// pure query: every order is registered with the patient's action manager on the way, so calling
// it leaves traces even when the result is not used.
std::optional<std::vector<Ptr<LabExamination>>> AutoSolver::GetNecessaryLab(PatientController* patient) {
  const Ptr<TransitionData> transition = GetTransitionData(patient);
  if (transition == nullptr) return std::nullopt;
  std::vector<Ptr<LabExamination>> orders;
  const Ptr<MedicalData> catalogue = CatalogueOf(*patient, "GetNecessaryLab");
  ::ActionManager* manager = ManagerOf(*patient, "GetNecessaryLab");
  const Ptr<ERHistory> stay = patient->GetERHistroy();
  if (catalogue == nullptr || manager == nullptr || stay == nullptr) return orders;

  // Every value inside every lab order of the stay, singly or in a profile.
  std::vector<Str> ordered;
  // AlreadyOrdered would not do here. An order may carry the id of a profile, so a value measured
  // as part of it can only be found by looking inside the orders, whether they are waiting,
  // running or finished.
  for (const auto* list : {&stay->OutstandingActions, &stay->OngoingActions, &stay->FinishedActions}) {
    for (const Ptr<ActionData>& action : *list) {
      const auto* order = dynamic_cast<const LabExamination*>(action.get());
      if (order == nullptr) continue;
      for (const Ptr<LabMeasurement>& m : order->Labs)
        if (m != nullptr) ordered.push_back(m->ID);
      for (const Ptr<LabProfileMeasurement>& p : order->Profiles) {
        if (p == nullptr) continue;
        for (const Ptr<LabMeasurement>& m : p->Labs)
          if (m != nullptr) ordered.push_back(m->ID);
      }
    }
  }

  for (const Ptr<Identifier>& lab : transition->Labs()) {
    if (lab == nullptr) continue;
    const Str& id = lab->ID();
    if (std::find(ordered.begin(), ordered.end(), id) != ordered.end()) continue;
    auto order = std::make_shared<LabExamination>();
    order->SetID(id);
    // ReleasePatient does not count concurrent actions that are still running as an obstacle, so
    // this flag also decides whether a lab holds the patient back.
    order->SetConcurrent(true);
    order->SetDisallowCancel(true);
    // Registered at once, so that even a hint's order carries its run-time id.
    manager->Register(order);

    // A value that can be measured singly is ordered singly, even if a profile contains it too.
    // Profiles are searched only when the catalogue has no entry for the value itself.
    if (const Ptr<LabInfo> info = catalogue->GetMeasurementInfo(id)) {
      order->Labs.push_back(
          std::make_shared<LabMeasurement>(id, info->Duration, LabResultText(*patient, id), info->Costs));
    } else {
      Ptr<LabGroupData> profile;
      for (const Ptr<LabGroupData>& group : catalogue->LabProfiles) {
        // The first profile in catalogue order that contains the value is taken, without comparing
        // size or cost.
        if (group != nullptr && group->ContainsLab(id)) {
          profile = group;
          break;
        }
      }
      if (profile != nullptr) {
        std::vector<Ptr<LabMeasurement>> measurements;
        int costs = 0;
        int duration = 0;
        // The whole profile is measured, not just the value asked for. Costs add up while the
        // duration is that of the longest value: values costing 10 and 15 that take 300 and 600
        // make a profile costing 25 that takes 600.
        for (const Ptr<LabInfo>& value : profile->Labs) {
          if (value == nullptr) continue;
          auto m = std::make_shared<LabMeasurement>(value->ID(), value->Duration, LabResultText(*patient, value->ID()),
                                                    value->Costs);
          costs += value->Costs;
          duration = std::max(duration, m->TimeLeft);
          measurements.push_back(std::move(m));
        }
        auto measurement =
            std::make_shared<LabProfileMeasurement>(profile->ID(), duration, std::move(measurements), costs);
        measurement->TimeLeft = duration;
        order->Profiles.push_back(std::move(measurement));
        // From here on the order goes by the profile's id and no longer by that of the value asked
        // for, which is why the scan at the top compares the measurements inside an order.
        order->SetID(profile->ID());
      } else {
        patient->ShowCaseError("[AutoSolver] Hier wird ein Lab-Wert [" + TextOf(id) +
                               "] verlangt, der nicht einzeln abgefragt werden kann und in keinem Profil vorkommt!");
      }
    }

    int costs = 0;
    int longestSingle = 0;
    int longestProfile = 0;
    for (const Ptr<LabMeasurement>& m : order->Labs) {
      costs += m->Costs;
      longestSingle = std::max(longestSingle, m->Duration);
    }
    for (const Ptr<LabProfileMeasurement>& p : order->Profiles) {
      costs += p->Costs;
      longestProfile = std::max(longestProfile, p->Duration);
    }
    order->SetCosts(costs);
    // Measurements run side by side, so the order takes as long as its longest part, whereas the
    // costs above are summed.
    order->SetDuration(std::max(longestSingle, longestProfile));
    if (order->Duration() == 0) patient->ShowCaseError("Something went wrong here. The LabExam has a 0s duration.");
    orders.push_back(std::move(order));
  }
  return orders;
}

// The result has two sources: required groups of the transition, then groups of visited states
// that a trigger names. Only drugs of the first kind are registered here, so a caller must look at
// the run-time id before registering one.
std::optional<std::vector<Ptr<MedicinalTreatment>>> AutoSolver::GetNecessaryMedicinalTreatments(
    PatientController* patient) {
  const Ptr<TransitionData> transition = GetTransitionData(patient);
  if (transition == nullptr) return std::nullopt;
  std::vector<Ptr<MedicinalTreatment>> needed;
  const Ptr<MedicalData> catalogue = CatalogueOf(*patient, "GetNecessaryMedicinalTreatments");
  ::ActionManager* manager = ManagerOf(*patient, "GetNecessaryMedicinalTreatments");
  if (catalogue == nullptr || manager == nullptr) return needed;

  // A copy of the catalogue's drug, Amount = the condition's MinAmount;
  // null, with a case error, when the catalogue lacks it.
  const auto copyOf = [&](const DrugCondition& condition) -> Ptr<MedicinalTreatment> {
    const Ptr<MedicinalTreatment> entry = FindByID(catalogue->MedicinalTreatments, condition.DrugID());
    if (entry == nullptr) {
      patient->ShowCaseError("[AutoSolver] The catalogue has no drug [" + TextOf(condition.DrugID()) + "]. Skipping");
      return nullptr;
    }
    Ptr<MedicinalTreatment> copy = ObjectCopier::Clone<MedicinalTreatment>(entry, true);
    // The amount is set on the copy, so the catalogue's drug keeps its own.
    copy->SetAmount(condition.MinAmount());
    return copy;
  };

  // The required groups nothing of which is ordered yet: the first drug of
  // the group's highest points.
  for (const Ptr<DrugGroup>& group : transition->RequiredMedication()) {
    if (group == nullptr) continue;
    bool ordered = false;
    const DrugCondition* best = nullptr;
    for (const Ptr<DrugCondition>& condition : group->Entries()) {
      if (condition == nullptr) continue;
      // One ordered drug settles the whole group, even if it is not the one with the most points.
      // The loop still runs to the end, and the group is dropped afterwards.
      ordered = ordered || AlreadyOrdered(*patient, condition->DrugID());
      // The strict comparison keeps the first of equal conditions: points of 5, 8 and 8 give the
      // second. The triggered groups further down compare with >= and would take the third.
      if (best == nullptr || condition->Points() > best->Points()) best = condition.get();
    }
    if (ordered || best == nullptr) continue;
    if (Ptr<MedicinalTreatment> copy = copyOf(*best)) {
      manager->Register(copy);
      needed.push_back(std::move(copy));
    }
  }

  // The drugs the transition's triggers name through the visited states'
  // groups: of each, the last of the best-scored conditions.
  std::vector<Ptr<MedicinalTreatment>> triggered;
  for (const Ptr<StateData>& state : patient->StateController()->GetStateHistory(true)) {
    if (state == nullptr) continue;
    for (const Ptr<DrugGroup>& group : state->RequiredMedication()) {
      // A trigger names a group through the group's id, so a group without one cannot be meant by
      // any trigger.
      if (group == nullptr || group->Entries().empty() || !group->ID()) continue;
      const std::string& groupID = *group->ID();
      bool named = false;
      for (const Ptr<TriggerCondition>& condition : transition->Trigger()) {
        const std::string& trigger = condition != nullptr ? TextOf(condition->ID()) : std::string();
        // The trigger id has to end with the group's id: a group "G1" is named by "Given_G1" but
        // not by "G1_Given". The length test comes first because the subtraction would wrap around
        // for a trigger shorter than the group id.
        named = named || (trigger.size() >= groupID.size() &&
                          trigger.compare(trigger.size() - groupID.size(), groupID.size(), groupID) == 0);
      }
      if (!named) continue;
      const DrugCondition* best = nullptr;
      for (const Ptr<DrugCondition>& condition : group->Entries())
        if (condition != nullptr && (best == nullptr || condition->Points() >= best->Points())) best = condition.get();
      if (best == nullptr) continue;
      if (Ptr<MedicinalTreatment> copy = copyOf(*best)) triggered.push_back(std::move(copy));
    }
  }
  // A drug found by both ways is kept in its triggered form, with the amount of that condition.
  // The removal has to come before the insertion, or the triggered drugs would match themselves
  // and be erased as well.
  std::erase_if(needed, [&](const Ptr<MedicinalTreatment>& drug) {
    return std::any_of(triggered.begin(), triggered.end(),
                       [&](const Ptr<MedicinalTreatment>& t) { return t->ID() == drug->ID(); });
  });
  // Required drugs stay in front. That matters to TreatPatient, which stops after the first drug
  // when just one action is wanted.
  needed.insert(needed.end(), triggered.begin(), triggered.end());
  return needed;
}

// Looks at the main diagnoses of all states of the case, not only the visited ones, and returns a
// copy of the one with the most points now. Null entries may be collected here because the sorting
// drops them.
Ptr<ActionResult> AutoSolver::GetCorrectDiagnosis(const PatientController* patient) {
  const StateLogic* engine = patient != nullptr ? patient->StateController() : nullptr;
  if (engine == nullptr || engine->SMData() == nullptr) return nullptr;
  std::vector<Ptr<ActionResult>> diagnoses;
  for (const Ptr<StateData>& state : engine->SMData()->AllStates()) {
    if (state == nullptr) continue;
    for (const Ptr<ActionResult>& diagnosis : state->MainDiagnoses()) diagnoses.push_back(diagnosis);
  }
  const std::vector<Ptr<ActionResult>> sorted = SortedByCurrentPoints(*patient, diagnoses, "diagnosis");
  if (sorted.empty()) return nullptr;
  return ObjectCopier::Clone<ActionResult>(sorted.back(), true);
}

// Null has several meanings here: no transition, a transition that does not wait for the diagnosis
// when that was asked for, a main diagnosis already set, or a case that has none to offer.
Ptr<ActionResult> AutoSolver::GetNecessaryDiagnosis(const PatientController* patient, bool onlyIfTrigger) {
  const Ptr<TransitionData> transition = GetTransitionData(patient);
  if (transition == nullptr) return nullptr;
  if (onlyIfTrigger && !HasTrigger(*transition, kCorrectDiagnosisTrigger)) return nullptr;
  const Ptr<ERHistory> stay = patient->GetERHistroy();
  if (stay != nullptr && !IsNullOrEmpty(stay->MainDiagnosis)) return nullptr;
  return GetCorrectDiagnosis(patient);
}

// The transfers of all states, worst first, so the best destination is the last element.
// ReleasePatient reads it from there, and changing the order would change where patients are sent.
std::vector<Ptr<ActionResult>> AutoSolver::GetCorrectTransfers(const PatientController* patient) {
  const StateLogic* engine = patient != nullptr ? patient->StateController() : nullptr;
  if (engine == nullptr || engine->SMData() == nullptr) return {};
  std::vector<Ptr<ActionResult>> transfers;
  for (const Ptr<StateData>& state : engine->SMData()->AllStates()) {
    if (state == nullptr) continue;
    for (const Ptr<ActionResult>& transfer : state->TransferResults()) transfers.push_back(transfer);
  }
  return SortedByCurrentPoints(*patient, transfers, "transfer");
}

// Keeps a patient's answers steady: the answer stored in the stay is given again as long as the
// question in its current form still lists it. Otherwise a new one is drawn, run through the
// interpreter if there is one, and stored over the old one.
std::string AutoSolver::GetStateSpecificAnswer(PatientController* patient, const Ptr<QuestionData>& question) {
  if (patient == nullptr || question == nullptr) return std::string();
  const StateLogic* engine = patient->StateController();
  Ptr<QuestionData> specific = engine != nullptr ? engine->GetCaseSpecificQuestion(question->ID()) : nullptr;
  // Without a version of the question made for this case, the passed question supplies the
  // answers.
  if (specific == nullptr) specific = question;
  const Ptr<ERHistory> stay = patient->GetERHistroy();
  const std::string id = TextOf(question->ID());
  if (stay != nullptr) {
    if (const Str* stored = stay->AnamnesisAnswers.Find(id); stored != nullptr && *stored) {
      for (const Str& answer : specific->Answers())
        if (answer == *stored) return **stored;
    }
  }
  const Str drawn = specific->GetRandomAnswer();
  std::string answer =
      patient->Interpreter() != nullptr ? patient->Interpreter()->ParseString(drawn, true) : TextOf(drawn);
  if (stay != nullptr) stay->AnamnesisAnswers.SetItem(id, Str(answer));
  return answer;
}

// An empty input stands for all active patients of the registry, not for none, so a caller with a
// filtered list has to check for itself that something is left. The result is a separate list, so
// Solve can release patients while walking through it.
std::vector<PatientController*> AutoSolver::GetPatientsThatNeedTreatment(
    const std::vector<PatientController*>& patients) {
  std::vector<PatientController*> candidates = patients;
  if (candidates.empty()) {
    if (const PatientManager* registry = PatientManager::Current()) candidates = registry->ActivePatients.Items();
  }
  std::vector<PatientController*> ready;
  for (PatientController* patient : candidates) {
    if (patient == nullptr || !patient->IsInHospital()) continue;
    const ::Bed* bed = patient->Bed();
    if (bed == nullptr || bed->IsMoving()) continue;
    Room* room = patient->CurrentRoom();
    if (room == nullptr || !room->IsTreatmentRoom()) continue;
    // There are two levels to check: the bed may have no handle at all, or the handle may no
    // longer lead to a place.
    const BedParking* spot = bed->CurrentBedParking != nullptr ? bed->CurrentBedParking->Get() : nullptr;
    if (spot == nullptr || spot->State() != BedParkingState::Ready) continue;
    if (patient->StateController() == nullptr) continue;
    ready.push_back(patient);
  }
  return ready;
}

// ---- Acting operations ------------------------------------------------------------------

void AutoSolver::TreatPatient(PatientController* patient, KOVANT_NPC* doctor, bool justOneAction) {
  // Each stage below runs only if the earlier ones did not end the call. The sequence is release,
  // anamnesis, examinations, labs, diagnosis, treatments and drugs, and with justOneAction the
  // call ends after the first stage from the examinations on that acted.
  if (patient == nullptr) return;
  if (doctor == nullptr) {
    // Unattended patients would match "no doctor" and be ordered for in
    // nobody's name.
    platform::Log::Error("AutoSolver.TreatPatient(): there is no doctor for the patient [" + patient->ID +
                         "]. Skipping");
    return;
  }
  const Ptr<ERHistory> stay = patient->GetERHistroy();
  if (stay == nullptr || patient->BlockNPCsFromTreating || patient->AttendingDoctor() != doctor) return;
  // Nothing new is ordered while anything is running or waiting, so orders go out in batches and
  // the next batch is worked out from the finished results of the last.
  if (!stay->OngoingActions.empty() || !stay->OutstandingActions.empty()) return;
  if (ReleasePatient(patient, doctor)) return;

  // Read before anything is ordered, so the closing message names the state in which this call
  // began, even if an action performed on the way moves the case on.
  const Ptr<StateData> noted = getStateData(patient);
  if (!PatientHasAVaildTransition(patient)) {
    if (stay->HasReceivedDiagnosis()) SetCorrectDiagnosis(patient, doctor);
    return;
  }
  ::ActionManager* manager = ManagerOf(*patient, "TreatPatient");
  if (manager == nullptr) return;

  // The anamnesis does not count as the one action: its questions are asked at once and the call
  // goes on to the examinations.
  CompleteAnamnesis(patient, doctor, justOneAction);

  // Examinations, and treatments alike: the doctor's own at once, the
  // others queued for the staff.
  const auto order = [&](const Ptr<ActionData>& action) {
    manager->Register(action);
    if (action->Practitioner() == Practitioners::Doctor)
      manager->PerformActionOnPatient(action, doctor);
    else
      manager->QueueAction(action, doctor);
  };
  for (const Ptr<ExaminationData>& examination :
       GetNecessaryExamination(patient).value_or(std::vector<Ptr<ExaminationData>>{})) {
    order(examination);
    if (justOneAction) return;
  }

  const std::vector<Ptr<LabExamination>> labs = GetNecessaryLab(patient).value_or(std::vector<Ptr<LabExamination>>{});
  // The labs go out together even when just one action is wanted. The whole batch counts as that
  // action, so the test comes after the loop.
  for (const Ptr<LabExamination>& lab : labs) manager->PerformActionOnPatient(lab, doctor);
  if (!labs.empty() && justOneAction) return;

  // A main diagnosis that is already set is left alone, and the call goes straight on to the
  // treatments.
  if (IsNullOrEmpty(stay->MainDiagnosis)) {
    SetCorrectDiagnosis(patient, doctor);
    if (justOneAction) return;
  }

  for (const Ptr<TreatmentData>& treatment :
       GetNecessaryTreatments(patient).value_or(std::vector<Ptr<TreatmentData>>{})) {
    order(treatment);
    if (justOneAction) return;
  }

  for (const Ptr<MedicinalTreatment>& drug :
       GetNecessaryMedicinalTreatments(patient).value_or(std::vector<Ptr<MedicinalTreatment>>{})) {
    // The required groups' drugs come registered from the query; a second
    // registration would only report an error and renumber them.
    if (IsNullOrEmpty(drug->RuntimeID())) manager->Register(drug);
    const StateLogic* engine = patient->StateController();
    const Ptr<ActionResult> result = engine != nullptr ? engine->GetActionResult(drug->ID()) : nullptr;
    // The result is attached before the drug is queued, so the queued action already carries it. A
    // missing text is reported but does not hold the order back.
    drug->SetResult(result);
    if (result == nullptr || IsNullOrEmpty(result->Text()))
      patient->ShowCaseError("Could not get a result for " + TextOf(drug->ID()));
    manager->QueueAction(drug, doctor);
    if (justOneAction) return;
  }

  patient->ShowCaseError("[AutoSolver] Could not find a valid treatment for: " + CaseName(*patient) + " in State [" +
                         (noted != nullptr ? TextOf(noted->Name()) : std::string()) + "]");
}

void AutoSolver::CompleteAnamnesis(PatientController* patient, KOVANT_NPC* doctor, bool /*justOneAction*/) {
  if (patient == nullptr) return;
  const Ptr<AnamnesisData> record = GetNecessaryAnamnesis(patient, true);
  // An empty record is not stored, so repeated calls do not fill the stay with anamneses that
  // contain no question.
  if (record == nullptr || record->Questions.empty()) return;
  for (const Ptr<QuestionData>& question : record->Questions)
    question->SetAnswer(patient->AskQuestion(TextOf(question->ID()), doctor));
  if (const Ptr<ERHistory> stay = patient->GetERHistroy()) stay->Anamnesis.push_back(record);
}

// Makes no check of its own for an existing main diagnosis, so a caller who wants to keep one has
// to test for it first. When no diagnosis is found the patient is left as it was.
void AutoSolver::SetCorrectDiagnosis(PatientController* patient, KOVANT_NPC* doctor) {
  if (patient == nullptr) return;
  const Ptr<ActionResult> diagnosis = GetCorrectDiagnosis(patient);
  if (diagnosis == nullptr) {
    patient->ShowCaseError("AutoSolver: Could not find a correct diagnosis for case: " + CaseName(*patient));
    return;
  }
  patient->SetDiagnosis(TextOf(diagnosis->ActionID()), DE_Diagnosis::DiagnosisState::MAIN, doctor);
}

// True only when the patient was really handed over, which tells TreatPatient to stop. False
// covers every reason to stay, and the caller may go on treating.
bool AutoSolver::ReleasePatient(PatientController* patient, KOVANT_NPC* doctor) {
  if (patient == nullptr) return false;
  if (doctor == nullptr) {
    platform::Log::Error("AutoSolver.ReleasePatient(): there is no doctor for the patient [" + patient->ID +
                         "]. Skipping");
    return false;
  }
  // Only a patient still in the department and lying in its bed can leave.
  ::Bed* bed = patient->Bed();
  if (bed == nullptr || !patient->PatientActive()) return false;
  const Ptr<ERHistory> stay = patient->GetERHistroy();
  const StateLogic* engine = patient->StateController();
  const Ptr<StateData> current = engine != nullptr ? engine->GetCurrentStateMain() : nullptr;
  if (stay == nullptr || current == nullptr) return false;
  if (patient->AttendingDoctor() != doctor || patient->BlockNPCsFromTreating || !current->IsEndState) return false;
  // Running actions block the departure unless they are concurrent, while waiting ones block it in
  // any case.
  for (const Ptr<ActionData>& action : stay->OngoingActions)
    if (action != nullptr && !action->Concurrent()) return false;
  if (!stay->OutstandingActions.empty()) return false;
  // The bed must be deserted: nobody at the outer place or the doctor's place, and no staff
  // assigned to it.
  if (!IsFree(bed->MoveTargetExtern) || !bed->Staff().empty() || !IsFree(bed->MoveTargetDoc)) return false;

  std::string station = kReleaseStation;
  const std::vector<Ptr<ActionResult>> transfers = GetCorrectTransfers(patient);
  // The test for an empty list has to come first, because back() must not be called on one. In
  // either case the default station stays in force and the patient still leaves.
  if (transfers.empty() || IsNullOrEmpty(transfers.back()->ActionID())) {
    patient->ShowCaseError("[AutoSolver] The case [" + CaseName(*patient) +
                           "] does not have a transfer destination set.");
  } else {
    station = *transfers.back()->ActionID();
  }
  PatientManager* registry = PatientManager::Current();
  if (registry == nullptr) {
    platform::Log::Error("AutoSolver.ReleasePatient(): there is no patient registry to transfer the patient [" +
                         patient->ID + "]");
    return false;
  }
  // A transfer the registry refused (it logged why) leaves the patient
  // here: no second departure event, no success.
  if (!registry->TransferToStation(patient, station)) return false;
  auto left = std::make_shared<ev::PatientLeftHospital>();
  left->Patient = patient;
  EventManager::Raise(left);
  return true;
}

// ---- The auto-play ----------------------------------------------------------------------

void AutoSolver::Awake() {
  RegisterCareTypes();
  Manager::Awake();
}

void AutoSolver::Start() {
  Manager::Start();
  // Start may run more than once, and a second timer would make the auto-play tick twice as often.
  // The flag is set only after the timer was added, so a Start that found no clock can be
  // repeated.
  if (m_timerRegistered) return;
  auto* clock = Manager::GetManager<TimeManager>();
  if (clock == nullptr) {
    platform::Log::Error("AutoSolver: no [TimeManager]; the auto-play does not tick");
    return;
  }
  // The callback holds a plain pointer to this object, so the object has to live as long as the
  // timer can fire.
  m_timerID = clock->AddTimer(GetGameObject(), 0, kTickSeconds, [this](std::int32_t ts) { return Tick(ts); });
  m_timerRegistered = true;
}

// The timer goes on even while Active is off, so the auto-play can be switched on and off at will
// without registering it again.
bool AutoSolver::Tick(std::int32_t) {
  if (Active) Solve();
  return TimeManager::CONTINUE;
}

void AutoSolver::LookUpScene() {
  // Set at the start and whatever is found, so SolveBay searches the scene only once. Rooms that
  // appear later are not seen until this method is called again.
  m_lookedUp = true;
  if (platform::engine::GameObject* go = platform::engine::GameObject::FindWithTag(kWaitingRoomTag))
    WaitingRoom = go->GetComponent<::WaitingRoom>();
  // Emptied first, so a repeated look-up does not list the rooms twice.
  TreatmentRooms.clear();
  if (UniqueIDManager* ids = UniqueIDManager::Existing())
    for (TreatmentRoom* room : ids->GetUniqueIDComponents<TreatmentRoom>()) TreatmentRooms.emplace_back(room);
  if (platform::engine::GameObject* go = platform::engine::GameObject::FindWithTag(PatientManager::kAmbulanceBayTag))
    AmbulanceWaitingRoom = go->GetComponent<::AmbulanceWaitingRoom>();
  // Only a spawner that exists is kept: asking the manager registry would
  // make one.
  for (Manager* manager : Manager::RegisteredManagers()) {
    if (auto* spawner = dynamic_cast<PatientSpawnManager*>(manager)) {
      PSC = spawner;
      break;
    }
  }
}

void AutoSolver::MoveBayPatients() {
  ::AmbulanceWaitingRoom* bay = AmbulanceWaitingRoom.Get();
  if (bay == nullptr) return;
  for (const platform::engine::Handle<BedParking>& handle : bay->ParkingSpots) {
    BedParking* spot = handle.Get();
    ::Bed* bed = spot != nullptr ? spot->Bed() : nullptr;
    PatientController* patient =
        bed != nullptr && bed->CurrentPatient != nullptr ? bed->CurrentPatient->Get() : nullptr;
    if (patient == nullptr || patient->StateController() == nullptr) continue;
    // The emergency doctor who wheels the patient on must be at the stretcher.
    if (bed->GetComponentInChildren<ERDoc>() == nullptr) continue;
    // Worked out afresh for each patient, because moving the one before may have taken the last
    // ready bed of a room.
    std::vector<TreatmentRoom*> free;
    for (const platform::engine::Handle<TreatmentRoom>& room : TreatmentRooms)
      if (room.Get() != nullptr && !room->GetReadyAndEmptyBeds().empty()) free.push_back(room.Get());
    // No free room for this patient means none for the others either, so the whole pass ends and a
    // later tick tries again.
    if (free.empty()) return;
    // The lowest room name wins, so the choice does not depend on the order in which the rooms
    // were found.
    std::stable_sort(free.begin(), free.end(),
                     [](const TreatmentRoom* a, const TreatmentRoom* b) { return a->RoomName < b->RoomName; });
    free.front()->MoveERPatientToRoom(patient);
    bed->SetExtern();
  }
}

// The scene is looked up at the first use and not in Start, so this also works when it is called
// without the timer.
void AutoSolver::SolveBay() {
  if (!m_lookedUp) LookUpScene();
  MoveBayPatients();
}

// The bay is served before the player's doctor is looked for, so patients are still moved on when
// there is nobody to treat them.
void AutoSolver::Solve() {
  SolveBay();
  KOVANT_NPC* player = PlayerDoctor();
  if (player == nullptr) {
    platform::Log::Error("AutoSolver.Solve(): there is no player's doctor; no patient is treated");
    return;
  }
  // TreatPatient skips patients whose attending doctor is not the one passed in, so this loop acts
  // only for the player's own patients. Passing an empty list asks for all active patients.
  for (PatientController* patient : GetPatientsThatNeedTreatment({})) TreatPatient(patient, player, false);
}
