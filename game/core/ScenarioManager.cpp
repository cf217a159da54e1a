/*
 * Runs a level from its start sequence to the win/loss panel. StartScenario stores the record,
 * works through the start steps in a fixed order and sets the static running flag last. Two loops
 * then work on the record: a game clock timer calls Tick for the scripts, and a coroutine tests
 * the objectives on engine time. That coroutine and the stop signal both end in StopScenario,
 * which acts only while the running flag is set. Initialize must come before StartScenario,
 * because it fetches the interpreter that the scripts and the objective tests need.
 */
#include "game/core/ScenarioManager.h"

#include <vector>

#include "baselib/EventManager.h"
#include "baselib/TimeManager.h"
#include "baselib/Tracked.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/records/LevelObjective.h"
#include "casedata/records/ScenarioData.h"
#include "casedata/records/ScenarioTree.h"
#include "content/loader/DataFiles.h"
#include "game/core/BWKLogger.h"
#include "game/core/BudgetService.h"
#include "game/core/FrontEndService.h"
#include "game/core/GameEvents.h"
#include "game/core/GlobalVariables.h"
#include "game/core/MessageData.h"
#include "game/core/PanelData.h"
#include "game/core/ScriptHospital.h"
#include "game/core/SpawnCase.h"
#include "game/core/Tracking.h"
#include "game/evaluation/EvaluationRecords.h"
#include "platform/core/Log.h"
#include "platform/engine/Camera.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Object.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/YieldInstruction.h"
#include "scripting/qsl/Interpreter.h"

using platform::Concat;
using platform::Log;
namespace engine = platform::engine;
namespace menuEvents = Brindlewood::KOVANT::Events::MenuEvents;
namespace engineEvents = Brindlewood::KOVANT::Events::KovantEngineEvents;

namespace {

// The function-local static is built on first use, so the slot exists whenever it is asked for.
baselib::Tracked<ScenarioManager>& CurrentSlot() {
  static baselib::Tracked<ScenarioManager> slot;
  return slot;
}

// Clears a flag when the routine holding it ends, however it ends.
struct FlagGuard {
  // Held by reference, so the owner of the flag must outlive the guard.
  bool& flag;
  explicit FlagGuard(bool& f) : flag(f) { flag = true; }
  // In a coroutine the guard lives in the coroutine's frame: it survives each co_yield and clears
  // the flag on co_return, on an exception or when the frame is destroyed during a wait.
  ~FlagGuard() { flag = false; }
  // A copy would clear the flag as soon as it was destroyed, while the routine still runs.
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;
};

}  // namespace

ScenarioManager* ScenarioManager::Current() { return CurrentSlot().Get(); }

void ScenarioManager::Initialize() {
  // The flag is static and outlives a manager, so a value left by the previous scene is cleared
  // here.
  s_isScenarioRunning = false;
  interpreter = GlobalVariables::Instance()->Interpreter();
  // The id is kept because OnDestroy needs it to remove this listener.
  m_stopListener = engine::Signals::Get<SignalCmd_StopScenario>().AddListener(this, &ScenarioManager::StopScenario);
  CurrentSlot() = baselib::Tracked<ScenarioManager>(this);
  Manager::Initialize();
}

void ScenarioManager::OnDestroy() {
  engine::Signals::Get<SignalCmd_StopScenario>().RemoveListener(m_stopListener);
  m_stopListener = 0;
  // Another manager may have taken the slot by now; its entry must stay.
  if (CurrentSlot().Is(this)) CurrentSlot() = {};
  Manager::OnDestroy();
}

// ---- Start ---------------------------------------------------------------------------

void ScenarioManager::StartScenario(Ptr<ScenarioData> value) {
  // Without a scenario (a loaded game) the record the load restored stays:
  // the start only marks the scenario running.
  if (value == nullptr) {
    SetIsScenarioRunning(true);
    return;
  }
  // The parameter is empty after the move, so the steps below read the member.
  scenario = std::move(value);
  // 1-3: the player's doctor, the camera, the evaluation session.
  CreateDoctor();
  HideUILayerFromMainCamera();
  if (GlobalVariables::Instance()->Evaluation()) OpenEvaluationSession();
  // 4: an error of the start script leaves StartScenario; the scenario is
  // then not running.
  const Ptr<QSLCode>& start = scenario->QSL_Start();
  if (start && !platform::TextOf(start->Code()).empty() && interpreter) interpreter->Run(start);
  // 5-7: spawning, incidents, the bed patients.
  if (Hospital::IScriptSpawner* spawner = ScriptSpawnerSlot::CurrentOrLog(
          Hospital::IScriptSpawner::kServiceName, "automatic spawning does not start"))
    spawner->StartAutoSpawn(scenario);
  if (scenario->Incidents())
    if (Hospital::IScriptIncidents* incidents =
            ScriptIncidentsSlot::CurrentOrLog(Hospital::IScriptIncidents::kServiceName, "incidents do not start"))
      incidents->StartIncidents();
  if (!scenario->SpawnInBed().empty()) {
    Hospital::IScriptSpawner* spawner = ScriptSpawnerSlot::CurrentOrLog(
        Hospital::IScriptSpawner::kServiceName, "the patients in bed are not spawned");
    for (const Ptr<SpawnData>& entry : scenario->SpawnInBed()) {
      // A missing spawner was logged once before the loop; here its entries are passed over
      // silently, as null entries are.
      if (spawner == nullptr || !entry) continue;
      // The free-bed search of the context running now; a dropped context
      // finds no bed.
      std::weak_ptr<GlobalVariables> context = GlobalVariables::Instance();
      auto request = std::make_shared<SpawnCase>(
          0, platform::TextOf(entry->Case()), [context](const std::vector<std::string>& tags) -> Hospital::IBedView* {
            // The lock keeps the context alive for the length of the search.
            std::shared_ptr<GlobalVariables> current = context.lock();
            return current ? const_cast<Hospital::IBedView*>(current->GetFreeBed(tags)) : nullptr;
          });
      spawner->SpawnPatient(std::move(request));
    }
  }
  // 8: the starting budget is the sum of the budget objectives.
  for (const Ptr<LevelObjective>& objective : scenario->LevelObjectives())
    if (auto* budget = dynamic_cast<LevelObjective_Budget*>(objective.get()))
      BudgetService::IncreaseBudget(budget->Budget());
  // 9-12: the HUD, the game clock and its tick timer, the load event.
  EventManager::Raise(std::make_shared<menuEvents::EnableHUD>());
  if (TimeManager* clock = Manager::GetManager<TimeManager>()) {
    clock->ForceResetClock();
    // The callback answers CONTINUE after each tick, so the timer does not end itself, not even
    // once the scenario has stopped.
    clock->AddTimer(GetGameObject(), 0, 1, [this](std::int32_t) {
      Tick();
      return TimeManager::CONTINUE;
    });
  } else {
    Log::Error("[ScenarioManager] No game clock: the scenario tick does not run");
  }
  EventManager::Raise(std::make_shared<engineEvents::LoadScenario>());
  // 13-14: the start is announced; waiting components start now.
  engine::Signals::Get<SignalInfo_ScenarioStarted>().Dispatch(scenario);
  if (UniqueIDManager* ids = UniqueIDManager::Instance())
    ids->SetStateDONOTUSE(GameStates::Running);
  else
    Log::Error("[ScenarioManager] No UniqueIDManager: the run level is not set to Running");
  // 15: the first objective test runs at once, before the scenario counts
  // as running, so a stop it asks for does nothing.
  if (scenario->LevelObjectives().empty())
    Log::Error(Concat("The scenario with the ID: ", platform::TextOf(scenario->ID()),
                      " has no LevelObjectives and thus will never end"));
  else
    StartCoroutine(PollObjectives());
  // 16-18: the welcome message, the music, analytics.
  if (platform::TextOf(scenario->ID()) != kTutorialID) StartCoroutine(ShowWelcomeMessage());
  MusicService::StartGameMusic(2.0f);
  Tracking::ReportLevelStart(platform::TextOf(scenario->ID()));
  // Set last: if an earlier step throws, the flag stays as Initialize left it, and stop requests
  // before this point are ignored.
  s_isScenarioRunning = true;
}

// Both failures only log and return, so the start sequence goes on without a doctor.
void ScenarioManager::CreateDoctor() {
  if (doctorTemplate.empty()) {
    Log::Error("[ScenarioManager] No doctor template is set: the player's doctor is not created");
    return;
  }
  const engine::Template* original = engine::TemplateCatalogue::Load(doctorTemplate);
  if (original == nullptr) {
    Log::Error(Concat("[ScenarioManager] The doctor template [", doctorTemplate,
                      "] is not registered: the player's doctor is not created"));
    return;
  }
  engine::Object::Instantiate(*original);
}

void ScenarioManager::HideUILayerFromMainCamera() {
  engine::Camera* camera = engine::Camera::main();
  const int layer = engine::LayerMask::NameToLayer("UI");
  // A negative layer means the name is unknown; shifting by it would be undefined behaviour.
  if (camera == nullptr || layer < 0) return;
  // Clears the bit of this layer alone: for layer 5 the bit is 32, so a mask of 255 becomes 223
  // and the other layers are still drawn.
  camera->SetCullingMask(camera->CullingMask() & ~(1 << layer));
}

void ScenarioManager::OpenEvaluationSession() {
  auto session = std::make_shared<Evaluation::Session>();
  session->SetStartDate(Evaluation::LocalNow());
  session->SetScenario(scenario->Name());
  // Without data files the session is still opened, but its host and user name are not set.
  if (DataFiles::Exists()) {
    session->SetHost(DataFiles::Instance().HostName);
    session->SetUserName(DataFiles::Instance().Username);
  }
  // Handed over once it is filled in, since the move gives up the local reference.
  BWKLogger::SetSession(std::move(session));
}

// ---- Tick ----------------------------------------------------------------------------

void ScenarioManager::Tick() {
  if (!scenario) return;
  // Keeps the record alive should a script replace the running scenario.
  const Ptr<ScenarioData> running = scenario;
  const Ptr<QSLCode>& update = running->QSL_Update();
  // A script that is already compiled runs even when its text is empty; one with neither is passed
  // over.
  if (update && (update->Compiled || !platform::TextOf(update->Code()).empty()) && interpreter)
    interpreter->Run(update);
  // The callback holds its own reference to the interpreter and so does not depend on the
  // manager's member.
  const std::shared_ptr<::Interpreter> in = interpreter;
  ScenarioTree::Tick(running->ScenarioActions, [in](const Ptr<QSLCode>& code) -> qsl::Value {
    if (!in) return {};
    return in->Run(code);
  });
}

// ---- Objectives ----------------------------------------------------------------------

engine::Routine ScenarioManager::PollObjectives() {
  FlagGuard polling(m_polling);
  // The routine keeps the record and the interpreter it began with, so it goes on testing this
  // record even if SetScenario sets another one.
  const Ptr<ScenarioData> running = scenario;
  const std::shared_ptr<::Interpreter> in = interpreter;
  if (!in) {
    Log::Error("[ScenarioManager] No interpreter: the level objectives are not tested");
    co_return;
  }
  while (true) {
    // Each test starts from true and can only be lowered. With two required objectives, one WON
    // and one still open, it ends false and the routine waits; once both are WON it stays true and
    // the scenario stops.
    m_won = true;
    // A copy: a stop or a script may change the list while it is walked.
    const std::vector<Ptr<LevelObjective>> objectives = running->LevelObjectives();
    for (const Ptr<LevelObjective>& objective : objectives) {
      if (!objective) continue;
      // An objective that is LOST ends the scenario whether it is required or not, and the ones
      // after it are not tested in this pass.
      if (objective->Check(*in) == LevelObjective::Success::LOST) {
        m_won = false;
        StopScenario();
        co_return;
      }
      // Objectives that are not required never hold up a win.
      if (objective->RequiredToWin() && objective->Check(*in) != LevelObjective::Success::WON) m_won = false;
    }
    if (m_won) {
      StopScenario();
      co_return;
    }
    // The wait gives control back to the engine between tests; without it the loop would never
    // return.
    co_yield engine::WaitForSeconds(kPollInterval);
  }
}

engine::Routine ScenarioManager::ShowWelcomeMessage() {
  co_yield engine::WaitForSeconds(kWelcomeDelay);
  auto message = std::make_shared<MessageData>();
  // The text is read after the delay, so one set by a script in the meantime is the one shown.
  message->Text = m_welcomeMessage;
  message->MessageType = MessageTypes::Message;
  auto event = std::make_shared<menuEvents::ShowMessage>();
  event->Data = std::move(message);
  EventManager::Raise(event);
}

// ---- Stop ----------------------------------------------------------------------------

void ScenarioManager::StopScenario() {
  // Makes repeated stops harmless: the signal and the polling may both ask, but a second request
  // finds the flag cleared and shows no second panel.
  if (!s_isScenarioRunning) return;
  StartCoroutine(ShowWinLossPanel());
  // The listeners run before the flag is cleared, so IsScenarioRunning still answers true to them.
  engine::Signals::Get<SignalInfo_ScenarioStopped>().Dispatch(scenario);
  s_isScenarioRunning = false;
  ClickHintService::UpdateButtonClickability(true, true);
}

// Looks at the score panel before the first wait, so the win/loss panel appears without delay when
// nothing is animating; otherwise it looks again every 0.2 s.
engine::Routine ScenarioManager::ShowWinLossPanel() {
  while (ScorePanelService::IsAnimating()) co_yield engine::WaitForSeconds(kPollInterval);
  auto panel = std::make_shared<PanelData>();
  panel->PanelID = kWinLossPanelID;
  UIControllerService::ShowPanel(std::move(panel));
}
