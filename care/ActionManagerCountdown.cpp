// The action manager's life on the game clock: the wait for the run level,
// the one-second tick with its script tasks and parallel scripts, the
// countdown of the running actions, their filing, and the debug key.

#include "care/ActionManager.h"
#include "care/detail/ActionManagerDetail.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "baselib/Manager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/base/KovantException.h"
#include "casedata/base/ObjectCopier.h"
#include "casedata/base/PropertyChangedNotificationInterceptor.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/Drug.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"
#include "game/core/BWKLogger.h"
#include "game/core/GlobalVariables.h"
#include "hospital/PatientController.h"
#include "hospital/PatientRuntimeDataEvent.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "scripting/caseengine/StateLogic.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/QSLCode.h"
#include "scripting/qsl/Task.h"

using namespace care::detail;

// ---- Life ----------------------------------------------------------------------------------

ActionManager::ActionManager() : ActionStateChanged(std::make_shared<OldEventManager>()) {}

void ActionManager::Start() {
  IActionManager::Start();
  StartCoroutine(WaitForRunning());
}

platform::engine::Routine ActionManager::WaitForRunning() {
  for (;;) {
    const UniqueIDManager* registry = UniqueIDManager::Instance();
    if (registry != nullptr && registry->State() == GameStates::Running) break;
    co_yield nullptr;
  }
  if (m_timerID != 0) co_return;
  auto* clock = Manager::GetManager<TimeManager>();
  if (clock == nullptr) {
    platform::Log::Error("ActionManager [" + ID + "]: no [TimeManager]; the actions are not counted down");
    co_return;
  }
  m_timerID = clock->AddTimer(GetGameObject(), 0, 1, [this](std::int32_t ts) { return Tick(ts); });
}

void ActionManager::Update() {
  // The key first: the global context is made on first use.
  if (!platform::engine::Input::GetKeyDown(platform::engine::KeyCode::F8)) return;
  const std::shared_ptr<GlobalVariables> global = GlobalVariables::Instance();
  if (!global || !global->Debug) return;
  const PatientController* patient = Patient();
  const Ptr<ERHistory> stay = patient != nullptr ? patient->GetERHistroy() : nullptr;
  if (!stay) return;
  for (const Ptr<ActionData>& action : stay->OngoingActions)
    if (action) action->SetTimeLeft(1);
}

// ---- Countdown -----------------------------------------------------------------------------

bool ActionManager::RunGuarded(const char* label, const Ptr<QSLCode>& code, qsl::Value* result) {
  const std::shared_ptr<::Interpreter>& interpreter = Patient()->Interpreter();
  if (!code) return true;
  if (!interpreter) {
    platform::Log::Error(std::string("ActionManager-> ") + label + ": the patient has no interpreter");
    return false;
  }
  try {
    qsl::Value value = interpreter->Run(code);
    if (result != nullptr) *result = std::move(value);
    return true;
  } catch (const QSLException& e) {
    platform::Log::Error(std::string("ActionManager-> ") + label +
                         " QSL error: " + platform::ExceptionText(std::current_exception()) + " Code: " +
                         Text(e.QSLCode()));
    for (const auto& [name, value] : code->FuncNames)
      platform::Log::Info("name " + name + " Value: " + Text(value));
  } catch (const std::exception&) {
    platform::Log::Error(std::string("ActionManager-> ") + label +
                         " QSL error: " + platform::ExceptionText(std::current_exception()));
  }
  return false;
}

bool ActionManager::Tick(std::int32_t) {
  PatientController* patient = Patient();
  // A patient with a case is Ready; without one, Ready logs the wait.
  if (patient == nullptr || (!patient->Case() && !patient->Ready())) return TimeManager::CONTINUE;
  if (!patient->PatientActive()) return TimeManager::QUIT;
  // The stay record is looked up once, along the references the case holds
  // (no counted copies on the way).
  const Ptr<ERHistory>& found = StayRecordOf(*patient);
  if (!found) return TimeManager::CONTINUE;
  if (found->Tasks.empty() && found->QSL_Parallel.empty()) {
    // The usual tick: no script runs before the walk, which takes its own
    // hold of the record before any script or finish runs.
    tasks_with_exceptions.clear();
    running.clear();
    UpdateActionList(found, found->OngoingActions);
    return TimeManager::CONTINUE;
  }
  // Scripts may replace the record while they run: hold it.
  const Ptr<ERHistory> stay = found;
  StepTasks(*stay);
  StepParallelScripts(*stay);
  UpdateActionList(stay, stay->OngoingActions);
  return TimeManager::CONTINUE;
}

void ActionManager::StepTasks(ERHistory& stay) {
  PatientController& patient = *Patient();
  std::vector<Ptr<Task>>& tasks = stay.Tasks;
  tasks_with_exceptions.clear();
  if (tasks.empty()) return;
  std::erase_if(tasks, [](const Ptr<Task>& t) { return !t || t->Finished(); });
  // A task added by a script of this step waits for the next tick.
  const std::vector<Ptr<Task>> current = tasks;
  for (const Ptr<Task>& task : current) {
    if (!task->Interpreter) task->Interpreter = patient.Interpreter();
    try {
      task->Update();
    } catch (const std::exception&) {
      platform::Log::Error("QSL Taks Error: " + platform::ExceptionText(std::current_exception()));
      tasks_with_exceptions.push_back(task);
    }
  }
  for (const Ptr<Task>& failed : tasks_with_exceptions) std::erase(tasks, failed);
  tasks_with_exceptions.clear();
}

void ActionManager::StepParallelScripts(ERHistory& stay) {
  running.clear();
  if (stay.QSL_Parallel.empty()) return;
  const std::vector<Ptr<QSLCode>> current = stay.QSL_Parallel;
  for (const Ptr<QSLCode>& script : current) {
    if (!script) continue;
    qsl::Value value;
    // A script stays while it answers true; a failing one leaves the list.
    if (RunGuarded("QSL_Parallel", script, &value) && value.Kind() == qsl::ValueKind::Boolean && value.AsBool())
      running.push_back(script);
  }
  // Scripts added while these ran follow the kept ones and first run at the
  // next tick.
  std::vector<Ptr<QSLCode>>& list = stay.QSL_Parallel;
  std::vector<Ptr<QSLCode>> next = running;
  if (list.size() > current.size()) next.insert(next.end(), list.begin() + static_cast<std::ptrdiff_t>(current.size()), list.end());
  list = std::move(next);
  running.clear();
}

void ActionManager::UpdateActionList(const std::vector<Ptr<ActionData>>& list) {
  PatientController* patient = Patient();
  const Ptr<ERHistory> stay = patient != nullptr ? patient->GetERHistroy() : nullptr;
  if (stay) UpdateActionList(stay, list);
}

namespace {

// True when the action is due to be filed: its time is up, it does not run
// indefinitely, and nothing took it out of the running state.
bool Due(const ActionData& action) {
  return action.TimeLeft() <= 0 && !action.RunsIndefinitely() && action.State() == ActionStates::InProgress;
}

}  // namespace

void ActionManager::UpdateActionList(const Ptr<ERHistory>& stay, const std::vector<Ptr<ActionData>>& list) {
  // The walk behaves as over a copy of the list taken now. Only foreign
  // code can change the list: an update script, and finishing with its end
  // script and handlers. So the list itself is walked until the first
  // action that needs one of them; what is left of the list is copied just
  // before it runs, and the walk goes on over that copy. Counting down runs
  // no foreign code unless change notifications pass to subscribers; then
  // the whole list is copied first.
  std::size_t next = 0;
  bool counted = false;
  if (!PropertyChangedNotificationInterceptor::Enabled()) {
    // The actions lie apart in memory: ask for the state and time of all of
    // them at once (they follow the run-time id), so that their loads
    // overlap instead of following one another.
    for (const Ptr<ActionData>& action : list)
      if (action) __builtin_prefetch(&action->RuntimeID() + 1);
    for (const std::size_t n = list.size(); next < n; ++next) {
      ActionData* action = list[next].get();
      // A handler of an earlier action may have aborted or filed this one.
      if (action == nullptr || action->State() != ActionStates::InProgress) continue;
      action->OngoingUpdate();
      if (action->QSL_Update() || (action->TimeLeft() <= 0 && !action->RunsIndefinitely())) {
        counted = true;
        break;
      }
    }
    if (next == list.size()) return;
  }
  // The scripts and handlers may drop the record and the list: hold both.
  const Ptr<ERHistory> held = stay;
  tempList.assign(list.begin() + static_cast<std::ptrdiff_t>(next), list.end());
  // Walked from a local list, so that a handler's nested walk cannot change it.
  std::vector<Ptr<ActionData>> walk;
  walk.swap(tempList);
  for (const Ptr<ActionData>& action : walk) {
    if (counted) {
      // The first action of the copy was counted down on the list itself.
      counted = false;
    } else {
      if (!action || action->State() != ActionStates::InProgress) continue;
      action->OngoingUpdate();
    }
    if (action->QSL_Update()) RunGuarded("action.QSL_Update", action->QSL_Update());
    if (Due(*action)) {
      RemoveByRuntimeID(held->OngoingActions, action->RuntimeID());
      ActionFinished(action, true);
    }
  }
}

// ---- Filing and abort ----------------------------------------------------------------------

void ActionManager::ActionFinished(const Ptr<ActionData>& action, bool fireEvents) {
  if (!HasStay("ActionFinished", action)) return;
  PatientController& patient = *Patient();
  ERHistory& stay = *patient.GetERHistroy();
  const std::shared_ptr<::Interpreter>& interpreter = patient.Interpreter();
  const Ptr<::CaseData> caseData = patient.CaseData();
  BWKLogger::LogCase(caseData.get(), "Finished TS: " + std::to_string(Now()), ELogType::Case);
  action->SetState(ActionStates::Completed);
  const auto expand = [&](const Str& text) { return interpreter ? interpreter->ParseString(text, true) : Text(text); };
  if (auto* treatment = dynamic_cast<MedicinalTreatment*>(action.get())) {
    if (const Ptr<::Drug> drug = treatment->Drug) {
      treatment->SetID(drug->ID());
      for (int i = 0; i < treatment->Amount(); ++i) {
        stay.Drugs.push_back(ObjectCopier::XmlClone<::Drug>(drug));
        const std::string code = Text(drug->QSLCode());
        if (code.empty()) continue;
        if (!interpreter) {
          platform::Log::Error("ActionManager: the patient has no interpreter; the script of the drug [" +
                               Text(drug->ID()) + "] is not run");
          continue;
        }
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
    } else {
      platform::Log::Error("ActionManager: the treatment [" + Text(action->ID()) + "] has no drug; no dose is given");
    }
  }
  const Ptr<MedicalData> catalogue = patient.MedData();
  if (action->ID() == kWholeExaminationID) {
    Ptr<ActionResult> whole = action->Result();
    if (!whole) {
      whole = std::make_shared<ActionResult>();
      action->SetResult(whole);
    }
    if (!whole->Points()) whole->SetPoints(std::make_shared<PointsData>());
    std::string text = Text(whole->Text());
    std::int32_t points = PointsOf(whole);
    const StateLogic* engine = patient.StateController();
    if (catalogue) {
      for (const Ptr<ExaminationData>& exam : catalogue->AllExaminations()) {
        if (!exam || !Text(exam->ID()).starts_with(kBodyExaminationPrefix)) continue;
        Ptr<ActionResult> part = engine != nullptr ? engine->GetActionResult(exam->ID()) : nullptr;
        if (!part) part = catalogue->GetActionResult(exam->ID());
        if (!part) {
          platform::Log::Error("ActionManager: the examination [" + Text(exam->ID()) +
                               "] has no result; it is left out of [" + kWholeExaminationID + "]");
          continue;
        }
        for (const Str& image : part->Images()) whole->Images().Add(image);
        text += "<b>" + Text(catalogue->GetName(part->ActionID())) + "</b>\n" + expand(part->Text()) + "\n";
        points += PointsOf(part);
      }
    }
    whole->SetText(text);
    whole->Points()->SetPoints(points);
  } else if (const Ptr<ActionResult> result = action->Result(); result && result->Text()) {
    result->SetText(expand(result->Text()));
  } else {
    platform::Log::Warning("Action result or the result text is null! " + action->ToString());
  }
  stay.FinishedActions.push_back(action);
  AddRecord<DE_ActionFinished>(patient, action);
  if (action->QSL_End()) RunGuarded("action.QSL_End", action->QSL_End());
  if (!fireEvents) return;
  ActionEventArgs args(action);
  args.Patient = &patient;
  OnActionFinished.Invoke(this, args);
  RaiseStateChanged(action);
}

