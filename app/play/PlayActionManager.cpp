/*
 * Runs a patient's actions without staff: an action that is started gets its result, is scored,
 * paid and finished within the same call. PerformActionOnPatient is the main path, leading through
 * GetResultAndAddPatientScore to ActionFinished, while the action moves between the lists of the
 * patient's stay record. The started and queued records in the patient's runtime data decide
 * whether an id still earns points and whether an action still has to be paid, so a start is
 * recorded only after scoring. A timer, independent of these actions, steps the script tasks of
 * the stay.
 */
#include "app/play/PlayActionManager.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "baselib/EventManager.h"
#include "baselib/Manager.h"
#include "baselib/TimeManager.h"
#include "care/BudgetManager.h"
#include "care/detail/ActionManagerDetail.h"
#include "casedata/base/KovantException.h"
#include "casedata/base/ObjectCopier.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/Drug.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/LabExamination.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"
#include "characters/NPC.h"
#include "game/core/BWKLogger.h"
#include "game/core/DoctorService.h"
#include "game/core/GameEvents.h"
#include "game/core/GlobalVariables.h"
#include "game/core/ScoreManager.h"
#include "game/core/Tracking.h"
#include "hospital/PatientController.h"
#include "hospital/PatientRuntimeData.h"
#include "hospital/PatientScriptFunctions.h"
#include "hospital/PatientTypes.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "scripting/caseengine/StateLogic.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/QSLCode.h"

namespace play {

namespace ev = Brindlewood::KOVANT::Events::KovantEvents;
// The stand-in files its orders with the game's action manager's own
// helpers (records, points, state names, the evaluation text).
using namespace care::detail;

namespace {

// The whole physical examination: its result gathers the results of every
// examination whose id starts with kBodyExaminationPrefix.
constexpr const char* kWholeExaminationID = "Exa_1";
// Compared with the start of the id only, so any catalogue examination named this way joins the
// whole examination without being listed here.
constexpr const char* kBodyExaminationPrefix = "KU_";

// The stay record of the manager's patient; none before the case is bound.
ERHistory* StayOf(const PatientController* patient) {
  // Hands out a plain pointer that owns nothing. The patient keeps the record alive, so the
  // pointer should be used at once and not stored.
  if (patient == nullptr) return nullptr;
  const Ptr<ERHistory> stay = patient->GetERHistroy();
  return stay.get();
}

}  // namespace

// Adds nothing by itself; it leaves a function with the template hooks, and the component is added
// when that function is called with a template's root object.
void PlayActionManager::AddToPatientTemplate() {
  PatientTemplateHooks::Add(kHookName,
                            [](platform::engine::GameObject& root) { root.AddComponent<PlayActionManager>(); });
}

// Gives the action its run-time identity, by which the lists and payment records tell two orders
// of the same catalogue id apart. An id already present is logged and then replaced, whereas
// CreateAction refuses such an entry.
void PlayActionManager::Register(const Ptr<ActionData>& action) {
  if (!action) return;
  if (!platform::IsNullOrEmpty(action->RuntimeID()))
    platform::Log::Error("The action.RuntimeID is not null or empty!");
  const PatientController* patient = Patient();
  const std::string owner = patient != nullptr ? platform::TextOf(patient->PatientID()) : std::string("Patient");
  // The counter is raised before use: at 2, the next action of patient P7 becomes P7_3. The
  // owner's prefix keeps actions of different patients apart, since each manager counts for
  // itself.
  action->SetRuntimeID(owner + "_" + std::to_string(++m_nextRuntimeNumber));
  Str name;
  if (patient != nullptr)
    if (const Ptr<MedicalData> catalogue = patient->MedData()) name = catalogue->GetName(action->ID());
  platform::Log::Info("Action Registered: RuntimeID [" + platform::TextOf(action->RuntimeID()) + "] ID [" +
                      platform::TextOf(action->ID()) + "] Name [" + platform::TextOf(name) + "]");
}

// Returns null for a missing entry or one that already carries a runtime id, as such an entry is a
// running action and not a template.
Ptr<ActionData> PlayActionManager::CreateAction(const Ptr<ActionData>& catalogueAction) {
  if (!catalogueAction) return nullptr;
  if (!platform::IsNullOrEmpty(catalogueAction->RuntimeID())) {
    platform::Log::Error("The action.RuntimeID is not null or empty!");
    return nullptr;
  }
  // The clone takes all later changes, such as state, result, time left and the drug's id on
  // finishing, and so keeps the catalogue entry fit for the next order.
  Ptr<ActionData> action = ObjectCopier::XmlClone<ActionData>(catalogueAction);
  Register(action);
  return action;
}

// Searches waiting, running, finished and aborted actions in that order. An action that is
// registered but not yet in a list is not found. The report flag decides only whether a miss is
// logged.
Ptr<ActionData> PlayActionManager::GetActionByRuntimeID(const std::string& runtimeID, bool report) {
  if (ERHistory* stay = StayOf(Patient())) {
    for (const auto* list : {&stay->OutstandingActions, &stay->OngoingActions, &stay->FinishedActions,
                             &stay->AbortedActions}) {
      for (const Ptr<ActionData>& action : *list)
        if (action && action->RuntimeID() == runtimeID) return action;
    }
  }
  if (report) platform::Log::Error("ActionManager: there is no action with the runtime id [" + runtimeID + "]");
  return nullptr;
}

// Takes the action from waiting to finished in one call. The steps build on each other: duration,
// start script, result and score, start record, event, finish. Without a stay record nothing is
// changed.
void PlayActionManager::PerformActionOnPatient(const Ptr<ActionData>& action, NPC* performer) {
  PatientController* patient = Patient();
  ERHistory* stay = StayOf(patient);
  if (!action) return;
  if (stay == nullptr) {
    platform::Log::Error("ActionManager: the patient has no stay record; the action [" +
                         platform::TextOf(action->ID()) + "] is not performed");
    return;
  }
  // With no performer, the name the caller has set stays in place.
  if (performer != nullptr) action->SetDoneBy(performer->ID);
  // Matters for an action that was queued earlier; for one started directly there is nothing to
  // remove.
  RemoveByRuntimeID(stay->OutstandingActions, action->RuntimeID());
  action->SetStartTime(Now());
  // Corrected before the time left is copied from it below, so a duration of 0 starts with 1
  // second left.
  if (action->Duration() == 0) {
    platform::Log::Warning("Duration for action with ID:  " + platform::TextOf(action->ID()) +
                           " is 0. This is not allowed. Increasing to 1");
    action->SetDuration(1);
  }
  BWKLogger::Log(action->ToString() + " action.State: " + StateName(action->State()));
  action->SetTimeLeft(action->Duration());
  action->SetState(ActionStates::InProgress);
  // Runs before the result is fetched, so a script that changes the case's state can still
  // influence which result the engine gives.
  RunActionScript(*action, "QSL_Start", action->QSL_Start());
  BWKLogger::Log(action->ToString() + " Starting TimeLeft[s]: " + std::to_string(action->TimeLeft()));
  // Nobody carries the action out here, so every action gets its result
  // when it starts.
  GetResultAndAddPatientScore(action);
  stay->OngoingActions.push_back(action);
  // Must follow the scoring above. Were it written earlier, the action would find its own record
  // there, count as a repeat, score 0 and go unpaid.
  AddRecord<DE_ActionStarted>(*patient, action);
  if (const std::shared_ptr<GlobalVariables> global = GlobalVariables::Instance(); global && global->Evaluation()) {
    const Ptr<MedicalData> catalogue = patient->MedData();
    BWKLogger::Evaluate(patient->Case(), std::string("PerformAction"), action->ID(),
                        EvaluationText(catalogue.get(), *action));
  }
  // Listeners are told of the start while the action is in progress with its full time left. With
  // a duration of 300 they see 300 here, and a second event follows after completion.
  RaiseStateChanged(action);
  // The countdown ends at once.
  action->SetTimeLeft(0);
  // Taken out before finishing, because ActionFinished only adds to the finished list and does not
  // clear the others.
  RemoveByRuntimeID(stay->OngoingActions, action->RuntimeID());
  ActionFinished(action, true);
}

// Fixes the result for every action, then scores, reports and charges only those of the player's
// doctor. Called before the action's own start record exists, since both the repeat test and the
// payment test read those records.
void PlayActionManager::GetResultAndAddPatientScore(const Ptr<ActionData>& action) {
  PatientController& patient = *Patient();
  const Str id = action->ID();
  // The result: the case engine's, else the catalogue's default.
  Ptr<ActionResult> result;
  // A missing engine is tolerated here; the catalogue's default then answers.
  if (const StateLogic* engine = patient.StateController()) {
    result = engine->GetActionResult(id);
    // A case names the drugs of its required groups by the drug's id, which
    // the treatment carries once it is given.
    if (!result)
      if (const auto* treatment = dynamic_cast<const MedicinalTreatment*>(action.get()); treatment && treatment->Drug)
        result = engine->GetActionResult(treatment->Drug->ID());
  }
  if (result) {
    action->SetResult(result);
    platform::Log::Info("ActionResult: " + platform::TextOf(result->ActionID()) +
                        " Points: " + std::to_string(PointsOf(result)));
  } else if (const Ptr<MedicalData> catalogue = patient.MedData(); catalogue && (result = catalogue->GetActionResult(id))) {
    action->SetResult(result);
  } else if (dynamic_cast<const LabExamination*>(action.get()) == nullptr) {
    // The action keeps the result it has. A lab order carries its measured
    // values as its result, so a lab the case does not answer is no fault.
    platform::Log::Error("Unknow action: " + platform::TextOf(id));
  }
  // Only what the player's doctor ordered is scored, reported and paid.
  if (platform::IsNullOrEmpty(action->OrderedBy()) || *action->OrderedBy() != DoctorService::PlayerID()) return;
  const std::string name = platform::TextOf(action->Name());
  // The points count once per catalogue id: an id started or queued before
  // scores 0. The action's own record comes after this, so it never counts.
  result = action->Result();
  // A value other than 0 also proves that the result and its points record exist, so the calls
  // below can use them directly.
  if (PointsOf(result) != 0) {
    const bool orderedBefore = HasRecord<DE_ActionStarted>(patient.RuntimeData, id, nullptr) ||
                               HasRecord<DE_ActionQueued>(patient.RuntimeData, id, nullptr);
    // A repeat is set to 0 without asking the ledger. On a first order the ledger's return value
    // replaces the authored points: if it books 8 for an authored 10, the result reads 8 from then
    // on, and that is what the report below and PatientPlay see.
    if (orderedBefore)
      result->Points()->SetPoints(0);
    else if (auto* ledger = Manager::GetManager<ScoreManager>())
      result->Points()->SetPoints(ledger->AddPatientScore(&patient, name, PointsOf(result), false));
  }
  const Ptr<::CaseData> caseData = patient.CaseData();
  Tracking::ReportActionMade(platform::TextOf(id), caseData ? platform::TextOf(caseData->Name()) : std::string(),
                             PointsOf(result), action->ActionType());
  // The costs are paid once per run-time action; a budget too small refuses
  // the purchase and the action goes ahead unpaid.
  const Str& runtimeID = action->RuntimeID();
  // Here the runtime id has to match too, unlike in the points test. A second order of the same
  // examination earns no points but is paid again, while an action paid when queued is not charged
  // a second time when it starts.
  const bool paid = HasRecord<DE_ActionStarted>(patient.RuntimeData, id, &runtimeID) ||
                    HasRecord<DE_ActionQueued>(patient.RuntimeData, id, &runtimeID);
  if (!paid)
    if (BudgetManager* budget = Manager::GetManager<BudgetManager>()) budget->Buy(name, action->Costs());
}

void PlayActionManager::AbortAction(const Ptr<ActionData>& action) {
  ERHistory* stay = StayOf(Patient());
  if (!action || stay == nullptr) return;
  // The countdown starts over; a running action is filed as aborted, a
  // queued one is dropped. No staff carries a job for it here.
  action->SetTimeLeft(action->Duration());
  const Str& runtimeID = action->RuntimeID();
  // Determined before the removal below, after which a running action could no longer be told from
  // a queued one.
  const bool running = std::any_of(stay->OngoingActions.begin(), stay->OngoingActions.end(),
                                   [&](const Ptr<ActionData>& a) { return a && a->RuntimeID() == runtimeID; });
  RemoveByRuntimeID(stay->OngoingActions, runtimeID);
  if (running)
    stay->AbortedActions.push_back(action);
  else
    RemoveByRuntimeID(stay->OutstandingActions, runtimeID);
  action->SetState(ActionStates::Aborted);
  RaiseStateChanged(action);
}

// Files an action as finished without performing it: no start script, no result lookup, no score,
// no cost and no state event. The drug handling, the text expansion and the end script of
// ActionFinished still apply.
void PlayActionManager::AddActionToCaseFile(const Ptr<ActionData>& action) {
  ERHistory* stay = StayOf(Patient());
  if (!action || stay == nullptr) return;
  // Compares pointers and not runtime ids, so the caller must pass the very object the list holds.
  std::erase(stay->OutstandingActions, action);
  std::erase(stay->OngoingActions, action);
  action->SetTimeLeft(0);
  ActionFinished(action, false);
}

// Completes an action that its caller has already taken out of the waiting and running lists.
// Patient and stay record must exist, which both callers check beforehand. Drug scripts come
// first, then the result text, the filing and the end script, so each step sees the effects of the
// one before.
void PlayActionManager::ActionFinished(const Ptr<ActionData>& action, bool fireEvents) {
  PatientController& patient = *Patient();
  ERHistory& stay = *StayOf(&patient);
  const std::shared_ptr<Interpreter>& interpreter = patient.Interpreter();
  const Ptr<::CaseData> caseData = patient.CaseData();
  BWKLogger::LogCase(caseData.get(), "Finished TS: " + std::to_string(Now()));
  action->SetState(ActionStates::Completed);
  // Without an interpreter the text is passed on as it is, placeholders included.
  const auto expand = [&](const Str& text) {
    return interpreter ? interpreter->ParseString(text, true) : platform::TextOf(text);
  };
  if (auto* treatment = dynamic_cast<MedicinalTreatment*>(action.get()); treatment && treatment->Drug) {
    // The treatment is filed under its drug's id; each dose adds a copy of
    // the drug and runs its script.
    const Ptr<::Drug>& drug = treatment->Drug;
    // Done before the action is filed and recorded below, so the finished list and the finish
    // record carry the drug's id, while the start record keeps the treatment's.
    treatment->SetID(drug->ID());
    // An amount of 3 adds three separate copies and runs the script three times; an amount of 0
    // adds none, though the treatment is still renamed.
    for (int i = 0; i < treatment->Amount(); ++i) {
      stay.Drugs.push_back(ObjectCopier::XmlClone<::Drug>(drug));
      const std::string code = platform::TextOf(drug->QSLCode());
      if (code.empty() || !interpreter) continue;
      // A failing dose is logged and the loop goes on, so the remaining doses and the completion
      // of the action are not lost.
      try {
        interpreter->Run(code);
      } catch (const QSLException&) {
        platform::Log::Error("Catched an QSL Exception from QSL Code [" + code +
                             "]: " + platform::ExceptionText(std::current_exception()));
      } catch (const std::exception&) {
        platform::Log::Error("Catched a general Exception from QSL Code [" + code +
                             "]: " + platform::ExceptionText(std::current_exception()));
      }
    }
  }
  const Ptr<MedicalData> catalogue = patient.MedData();
  if (action->ID() == kWholeExaminationID && catalogue) {
    // One block per body examination: its name in bold, its result text;
    // their points add up.
    Ptr<ActionResult> whole = action->Result();
    // The parts need a result to be gathered in, so an empty one is made when the action came
    // without.
    if (!whole) {
      whole = std::make_shared<ActionResult>();
      action->SetResult(whole);
    }
    std::string text = platform::TextOf(whole->Text());
    std::int32_t points = PointsOf(whole);
    const StateLogic* engine = patient.StateController();
    for (const Ptr<ExaminationData>& exam : catalogue->AllExaminations()) {
      if (!exam || !platform::TextOf(exam->ID()).starts_with(kBodyExaminationPrefix)) continue;
      // Same order of sources as for a single action: the case engine, then the catalogue. An
      // examination neither of them answers is left out of the text.
      Ptr<ActionResult> part = engine != nullptr ? engine->GetActionResult(exam->ID()) : nullptr;
      if (!part) part = catalogue->GetActionResult(exam->ID());
      if (!part) continue;
      for (const Str& image : part->Images()) whole->Images().Add(image);
      text += "<b>" + platform::TextOf(catalogue->GetName(part->ActionID())) + "</b>\n" + expand(part->Text()) + "\n";
      // Starts from the whole examination's own points: 2 there and parts of 1 and 3 give 6. The
      // sum goes into the result only; the ledger is not called here.
      points += PointsOf(part);
    }
    whole->SetText(text);
    if (!whole->Points()) whole->SetPoints(std::make_shared<PointsData>());
    whole->Points()->SetPoints(points);
  } else if (const Ptr<ActionResult> result = action->Result(); result && result->Text()) {
    // Expanded at the finish and not when the result was fetched, so a text that reads patient
    // values shows them after the doses above have taken effect.
    result->SetText(expand(result->Text()));
  } else {
    platform::Log::Warning("Action result or the result text is null! " + action->ToString());
  }
  // Filed and recorded before the end script runs, so that script already finds the action among
  // the finished ones.
  stay.FinishedActions.push_back(action);
  AddRecord<DE_ActionFinished>(patient, action);
  RunActionScript(*action, "QSL_End", action->QSL_End());
  if (fireEvents) RaiseStateChanged(action);
}

// A missing script, empty code or a missing interpreter means there is nothing to run. A failure
// is logged and goes no further, so a faulty script cannot leave the action half started or
// unfiled. The name passed in which serves the log line only.
void PlayActionManager::RunActionScript(const ActionData& action, const char* which, const Ptr<QSLCode>& code) {
  const std::shared_ptr<Interpreter>& interpreter = Patient()->Interpreter();
  if (!code || platform::IsNullOrEmpty(code->Code()) || !interpreter) return;
  try {
    interpreter->Run(code);
  } catch (const std::exception&) {
    platform::Log::Error(std::string(which) + " of the action [" + platform::TextOf(action.ID()) +
                         "] failed: " + platform::ExceptionText(std::current_exception()));
  }
}

// The event carries the action itself and not its state, so listeners must read the state from it
// and callers must set that state before raising.
void PlayActionManager::RaiseStateChanged(const Ptr<ActionData>& action) {
  auto changed = std::make_shared<ev::PatientActionStateChanged>();
  changed->Patient = Patient();
  changed->Action = action;
  EventManager::Raise(changed);
}

void PlayActionManager::Start() {
  IActionManager::Start();
  StartTicking();
}

// Can be called repeatedly: a timer id other than 0 means the timer exists and no second one is
// added, which would step the script tasks twice. Returns false while there is no clock, and a
// later call can then try again.
bool PlayActionManager::StartTicking() {
  if (m_timerID != 0) return true;
  auto* clock = Manager::GetManager<TimeManager>();
  if (clock == nullptr) return false;
  m_timerID = clock->AddTimer(GetGameObject(), 0, 1, [this](std::int32_t) { return Tick(); });
  return true;
}

// Answers CONTINUE even without a patient or stay record, so the timer lives on and picks up the
// tasks once the data is there.
bool PlayActionManager::Tick() {
  PatientController* patient = Patient();
  if (patient == nullptr) return TimeManager::CONTINUE;
  // The leading :: below selects the global function; the play namespace has one of the same name.
  if (const Ptr<PatientData> data = patient->Patient_Data(); data && data->History())
    ::TickScriptTasks(patient->Interpreter(), *data);
  return TimeManager::CONTINUE;
}

}  // namespace play
