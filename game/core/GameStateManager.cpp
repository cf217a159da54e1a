#include "game/core/GameStateManager.h"

#include <clocale>
#include <locale>

#include "baselib/EventManager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseResultData.h"
#include "game/core/BWKLogger.h"
#include "game/core/FinishedCasesManager.h"
#include "game/core/FrontEndService.h"
#include "game/core/L.h"
#include "game/core/MenuNames.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

namespace ev = Brindlewood::KOVANT::Events;

namespace {

// The points of one rating; a missing rating counts 0.
int PointsOf(const Ptr<StarRatingData>& rating) { return rating ? rating->Points() : 0; }

// The save-game registry's line kinds on the logger's channels.
ELogType ChannelOf(UniqueIDManager::LogType type) {
  switch (type) {
    case UniqueIDManager::LogType::SaveGame: return ELogType::SaveGame;
    case UniqueIDManager::LogType::LoadGame: return ELogType::LoadGame;
    case UniqueIDManager::LogType::GSM: break;
  }
  return ELogType::GSM;
}

}  // namespace

GameStateManager* GameStateManager::Instance() { return Manager::GetManager<GameStateManager>(); }

BWKDelegate GameStateManager::EndScenarioListener() {
  return BWKDelegate(this, &GameStateManager::OnEndScenario, "OnEndScenario");
}

bool GameStateManager::IsInvariantCulture(const std::string& name) { return name == "C" || name == "POSIX"; }

bool GameStateManager::EnsureInvariantCulture() {
  // The C locale first: it is what the C library formats numbers with. A
  // locale set per category reads as a list ("LC_CTYPE=...;..."), which is
  // not invariant either.
  const char* current = std::setlocale(LC_ALL, nullptr);
  std::string name = current != nullptr ? current : "";
  if (IsInvariantCulture(name)) name = std::locale().name();
  if (IsInvariantCulture(name)) return false;
  BWKLogger::Log(ELogType::Warning, "Wrong culture: " + name);
  // Setting the global C++ locale to the classic one also sets the C locale;
  // the explicit call keeps both in step whatever the library does.
  std::locale::global(std::locale::classic());
  std::setlocale(LC_ALL, kInvariantCulture);
  return true;
}

void GameStateManager::Start() {
  if (UniqueIDManager* registry = UniqueIDManager::Instance()) {
    registry->Logger = [](UniqueIDManager::LogType type, const std::string& text) {
      BWKLogger::Log(ChannelOf(type), text);
    };
  }
  EnsureInvariantCulture();
  ev::EnsureEventTypesRegistered();
  EventManager::AddListener<ev::KovantEngineEvents::EndScenario>(EndScenarioListener());
  m_listening = true;
}

void GameStateManager::OnDestroy() {
  // A manager destroyed before its first frame never listened.
  if (m_listening) EventManager::RemoveListener<ev::KovantEngineEvents::EndScenario>(EndScenarioListener());
  m_listening = false;
  Manager::OnDestroy();
}

void GameStateManager::OnEndScenario(BWKEventArgs& event) {
  // Only the first end of the scenario counts.
  event.RemoveFromEventManager();
  auto args = std::make_shared<ev::EndScenarioEventArgs>();
  if (const auto* end = dynamic_cast<const ev::KovantEngineEvents::EndScenario*>(&event)) {
    args->Title = end->Title.value_or(std::string());
    args->Stars = end->Score;
    args->Text = end->Text.value_or(std::string());
    args->Success = end->Success;
  }
  TimeManager* clock = Manager::GetManager<TimeManager>();
  if (clock == nullptr) {
    platform::Log::Error("No game clock: the scenario-finished menu cannot be opened");
    return;
  }
  // Waits, a game second at a time, until no window is open any more, so the
  // menu never opens over the patient menu or another window.
  clock->AddTimer(GetGameObject(), 0, 1, [args](std::int32_t) {
    if (UIControllerService::IsWindowOpen()) return TimeManager::CONTINUE;
    EventManager::Raise(std::make_shared<ev::MenuEvents::OpenMenu>(MenuNames::ScenarioFinished, args));
    return TimeManager::QUIT;
  });
}

Ptr<ev::KovantEngineEvents::EndScenario> GameStateManager::GetDefaultScenarioScore() {
  // Single precision throughout, as the score has always been computed: the
  // products below land on halves that must round to the even neighbour.
  float total = 0.0f;
  int counted = 0;
  if (auto* finished = Manager::GetManager<FinishedCasesManager>()) {
    for (const Ptr<CaseData>& finishedCase : finished->FinishedCases) {
      // A case restored from a save game carries no result sheet: it has no
      // ratings to average and is left out.
      if (!finishedCase || !finishedCase->CaseResult()) continue;
      const CaseResultData& result = *finishedCase->CaseResult();
      const int sum = PointsOf(result.AnamnesisScore()) + PointsOf(result.PhysicalExamScore()) +
                      PointsOf(result.DiagnosisScore()) + PointsOf(result.TransferScore()) +
                      PointsOf(result.CaseCompletedScore());
      total += static_cast<float>(sum) / 5.0f;
      ++counted;
    }
  }
  std::int32_t stars = 0;
  // With no case the mean is 0 / 0, no number: no stars.
  if (counted > 0) {
    const float product = total / static_cast<float>(counted) * 1.6666666f;
    stars = platform::num::FloatToInt32(platform::num::RoundHalfEven(static_cast<double>(product)));
  }
  auto end = std::make_shared<ev::KovantEngineEvents::EndScenario>();
  end->Score = stars;
  end->Title = L::_("GUI_Congratulations");
  end->Text = L::_("GUI_ScenarioFinished");
  return end;
}

void GameStateManager::QuitGame() {
  BWKLogger::Log(ELogType::GSM, "Quit");
  BWKLogger::WriteEvaluation();
  // There is no browser build (which would open the product's page here and
  // return) and no editor (which cannot quit), so every quit ends the
  // process.
  // A copy: a callback may add another one while the list is walked.
  const std::vector<std::function<void()>> callbacks = OnQuitGame;
  for (const auto& callback : callbacks) {
    if (callback) callback();
  }
  platform::engine::Engine::QuitProcess();
}

void GameStateManager::LoadGame(const platform::Str& path) {
  platform::Log::Info("Loading...");
  if (platform::IsNullOrEmpty(path)) {
    platform::Log::Error("Loading path is null or emtpy! Skipping!");
    return;
  }
  if (UniqueIDManager* registry = UniqueIDManager::Instance()) registry->Reset();
  UniqueIDManager::pathToLoad = path;
  // A single load closes every other scene; the start-up sequence of the
  // start scene then loads the save game named by pathToLoad.
  platform::engine::SceneManager::LoadScene(kStartScene, platform::engine::LoadSceneMode::Single);
}
