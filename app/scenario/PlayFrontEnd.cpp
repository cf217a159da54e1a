#include "app/scenario/PlayFrontEnd.h"

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "baselib/EventManager.h"
#include "baselib/Manager.h"
#include "casedata/records/LevelObjective.h"
#include "casedata/records/ScenarioData.h"
#include "game/core/BudgetService.h"
#include "game/core/GameClock.h"
#include "game/core/GameEvents.h"
#include "game/core/GlobalVariables.h"
#include "game/core/MenuNames.h"
#include "game/core/Progression.h"
#include "game/core/ScenarioManager.h"
#include "game/core/ScoreManager.h"
#include "game/core/Tracking.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"

namespace play {

namespace ev = Brindlewood::KOVANT::Events;
using platform::Concat;
using platform::Log;

namespace {

// The weight of the budget and time shares in the star value.
constexpr float kScoreModifier = 1.2f;

// The sender a message without one is shown from.
constexpr const char* kDefaultSender = "SeniorPhysician";

// The id that suppresses a message.
constexpr const char* kDoNotShow = "DoNotShow";

// The first objective of type T of the scenario; null when it has none.
template <class T>
const T* FirstObjective(const ScenarioData& scenario) {
  for (const Ptr<LevelObjective>& objective : scenario.LevelObjectives())
    if (const auto* found = dynamic_cast<const T*>(objective.get())) return found;
  return nullptr;
}

// value / goal, the share of an objective reached; 0 (with a warning naming
// the scenario and the objective) when the scenario has no such objective or
// its goal is not above 0, so the star value stays a number.
float Share(float value, const std::optional<int>& goal, const std::string& scenarioID, const char* objective) {
  if (!goal || *goal <= 0) {
    Log::Warning(Concat("[WinLossPanel] The scenario ", scenarioID, " has no ", objective,
                        " objective above 0: its share of the star value is 0"));
    return 0.0f;
  }
  return value / static_cast<float>(*goal);
}

std::string BoolText(bool value) { return value ? "true" : "false"; }

}  // namespace

struct PlayFrontEnd::State {
  Printer print;
  int messagesShown = 0;
  bool resultShown = false;
  bool finishedMenuAsked = false;
  // The records shown so far: a record raised again is neither printed nor
  // credited again. Held, so that no later record takes a shown one's
  // address.
  std::vector<std::shared_ptr<MessageData>> shown;
  BWKDelegate messageListener;
  BWKDelegate openMenuListener;
  BWKDelegate closeMenuListener;

  void Print(const std::string& kind, const std::string& text) const {
    if (print) print(kind, text);
  }

  // The message presenter's rules for one ShowMessage event.
  void OnShowMessage(BWKEventArgs& event) {
    const auto* show = dynamic_cast<const ev::MenuEvents::ShowMessage*>(&event);
    if (show == nullptr || show->Data == nullptr) return;
    // Held: a listener of the events below may let the event go.
    const std::shared_ptr<MessageData> message = show->Data;
    // A record without text is no message (it may only change the current
    // message's help text, which nobody reads here).
    if (platform::IsNullOrEmpty(message->Text)) return;
    if (platform::IsNullOrEmpty(message->SenderUniqueID)) {
      Log::Warning("This message has no SenderUniqueID set! Setting it to SeniorPhysician");
      message->SenderUniqueID = std::string(kDefaultSender);
    }
    if (platform::TextOf(message->MsgID) == kDoNotShow) return;
    for (const auto& earlier : shown)
      if (earlier == message) return;
    shown.push_back(message);
    ++messagesShown;
    message->State = MessageData::StateEnum::WritingText;
    Print("message", Concat(platform::TextOf(message->SenderUniqueID), ": \"",
                            GlobalVariables::FixPunctuation(message->Text), "\""));
    if (message->Points > 0) {
      if (auto* ledger = Manager::GetManager<ScoreManager>())
        ledger->AddScore(platform::TextOf(message->Text), message->Points, true);
      else
        Log::Error(Concat("No [ScoreManager]: the message's ", platform::num::FormatInt(message->Points),
                          " points are not credited"));
    }
    // Shown at once and closed at once, as a plain message closes once its
    // text is written: nothing waits on the record for ever.
    message->State = MessageData::StateEnum::TextWritten;
    auto written = std::make_shared<ev::MenuEvents::MessageTextFinished>();
    written->Text = message->Text;
    written->MsgID = message->MsgID;
    EventManager::Raise(written);
    message->State = MessageData::StateEnum::Finished;
    auto finished = std::make_shared<ev::MenuEvents::MessageFinished>();
    finished->Data = message;
    EventManager::Raise(finished);
  }

  static std::string MenuText(MenuNames name, const Ptr<ev::MenuEventArgs>& args) {
    std::string text = MenuNameText(name);
    if (const auto* end = dynamic_cast<const ev::EndScenarioEventArgs*>(args.get()))
      text += Concat(" \"", end->Title, "\" stars ", platform::num::FormatInt(end->Stars), " success ",
                     BoolText(end->Success), " \"", end->Text, "\"");
    return text;
  }

  void OnOpenMenu(BWKEventArgs& event) {
    const auto* open = dynamic_cast<const ev::MenuEvents::OpenMenu*>(&event);
    if (open == nullptr) return;
    if (open->MenuName == MenuNames::ScenarioFinished) finishedMenuAsked = true;
    Print("menu", "open " + MenuText(open->MenuName, open->args));
  }

  void OnCloseMenu(BWKEventArgs& event) {
    const auto* close = dynamic_cast<const ev::MenuEvents::CloseMenu*>(&event);
    if (close == nullptr) return;
    Print("menu", "close " + MenuText(close->MenuName, close->args));
  }

  // The result panel's bookkeeping once it is shown: the outcome, the
  // unlocking of the next scenario, the star value stored as score, the
  // analytics report and the next scenario. The game goes on (no pause).
  void ShowResult() {
    resultShown = true;
    ScenarioManager* manager = ScenarioManager::Current();
    if (manager == nullptr || manager->Scenario() == nullptr) {
      Log::Error("[WinLossPanel] No running scenario: the result is not filed");
      Print("panel", std::string(ScenarioManager::kWinLossPanelID) + " without scenario");
      return;
    }
    const ScenarioData& scenario = *manager->Scenario();
    const std::string id = platform::TextOf(scenario.ID());
    const std::int32_t budget = BudgetService::budget();
    const std::int32_t timeStamp = GameClockTimeStamp().value_or(0);
    const ScoreManager* ledger = Manager::GetManager<ScoreManager>();
    const std::int32_t score = ledger != nullptr ? ledger->CurrentScore() : 0;
    float starValue = 0.0f;
    const bool won = manager->Won();
    Progression& progression = Progression::Instance();
    if (won) {
      progression.UnlockNextScenario(scenario.ID());
      const auto* budgetGoal = FirstObjective<LevelObjective_Budget>(scenario);
      const auto* timeGoal = FirstObjective<LevelObjective_Time>(scenario);
      const std::optional<int> budgetValue =
          budgetGoal != nullptr ? std::optional<int>(budgetGoal->Budget()) : std::nullopt;
      const std::optional<int> timeValue = timeGoal != nullptr ? std::optional<int>(timeGoal->Time()) : std::nullopt;
      const float budgetShare = Share(static_cast<float>(budget), budgetValue, id, "budget");
      const float timeShare =
          Share(static_cast<float>(timeValue.value_or(0) - timeStamp), timeValue, id, "time");
      starValue = kScoreModifier * (budgetShare + timeShare) + 1.0f;
      progression.SetScore(scenario.ID(), starValue);
      Tracking::ReportLevelComplete(id, 0.0f, score, budget, timeStamp);
    } else {
      Tracking::ReportLevelFail(id, 0.0f, score, budget, timeStamp);
    }
    const Ptr<ScenarioScoreData> next = progression.GetNextScenario(scenario.ID());
    std::string nextText = "none";
    if (next) nextText = platform::TextOf(next->ScenarioID) + (next->Unlocked ? " (unlocked)" : " (locked)");
    Print("panel", Concat(ScenarioManager::kWinLossPanelID, " \"", won ? "Gewonnen" : "Verloren", "\" stars ",
                          platform::num::FormatGeneral(starValue), " next ", nextText));
  }
};

namespace {

// Removes the listener when the bus still has the event's entry (an engine
// reset may have dropped the bus with every entry already).
template <class T>
void StopListening(const BWKDelegate& listener) {
  if (EventManager::Instance().HasEntry(EventManager::KeyOf(typeid(T)))) EventManager::RemoveListener<T>(listener);
}

}  // namespace

PlayFrontEnd::PlayFrontEnd(Printer print) : m_state(std::make_shared<State>()) {
  m_state->print = std::move(print);
  ev::EnsureEventTypesRegistered();
  State* state = m_state.get();
  m_state->messageListener =
      BWKDelegate([state](BWKEventArgs& e) { state->OnShowMessage(e); }, "PlayFrontEnd.ShowMessage");
  m_state->openMenuListener =
      BWKDelegate([state](BWKEventArgs& e) { state->OnOpenMenu(e); }, "PlayFrontEnd.OpenMenu");
  m_state->closeMenuListener =
      BWKDelegate([state](BWKEventArgs& e) { state->OnCloseMenu(e); }, "PlayFrontEnd.CloseMenu");
  EventManager::AddListener<ev::MenuEvents::ShowMessage>(m_state->messageListener);
  EventManager::AddListener<ev::MenuEvents::OpenMenu>(m_state->openMenuListener);
  EventManager::AddListener<ev::MenuEvents::CloseMenu>(m_state->closeMenuListener);
  UIControllerService::Register(this);
  ScorePanelService::Register(this);
  ClickHintService::Register(this);
  MusicService::Register(this);
}

PlayFrontEnd::~PlayFrontEnd() {
  UIControllerService::Unregister(this);
  ScorePanelService::Unregister(this);
  ClickHintService::Unregister(this);
  MusicService::Unregister(this);
  StopListening<ev::MenuEvents::ShowMessage>(m_state->messageListener);
  StopListening<ev::MenuEvents::OpenMenu>(m_state->openMenuListener);
  StopListening<ev::MenuEvents::CloseMenu>(m_state->closeMenuListener);
}

void PlayFrontEnd::ShowPanel(Ptr<PanelData> data) {
  if (data == nullptr) return;
  if (data->PanelID == ScenarioManager::kWinLossPanelID) {
    m_state->ShowResult();
    return;
  }
  m_state->Print("panel", data->PanelID);
}

void PlayFrontEnd::OpenWindow(const std::string& windowId) { m_state->Print("window", windowId); }

void PlayFrontEnd::UpdateButtonClickability(bool, bool) {}

void PlayFrontEnd::StartMenuMusic(float) {}

void PlayFrontEnd::StartGameMusic(float) {}

int PlayFrontEnd::MessagesShown() const { return m_state->messagesShown; }

bool PlayFrontEnd::ResultShown() const { return m_state->resultShown; }

bool PlayFrontEnd::FinishedMenuAsked() const { return m_state->finishedMenuAsked; }

}  // namespace play
