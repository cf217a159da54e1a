// The front end of a headless run: its services, the messages it prints and
// credits, the menus it prints, and the result panel's bookkeeping on a won
// and a lost scenario.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/scenario/PlayFrontEnd.h"
#include "baselib/BWKDelegate.h"
#include "baselib/EventManager.h"
#include "baselib/SaveGameData.h"
#include "baselib/Manager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/records/LevelObjective.h"
#include "casedata/records/ScenarioData.h"
#include "game/core/BudgetService.h"
#include "game/core/GameEvents.h"
#include "game/core/GameStateManager.h"
#include "game/core/Progression.h"
#include "game/core/ScenarioManager.h"
#include "game/core/ScoreManager.h"
#include "game/core/ScriptHost.h"
#include "game/core/tests/GameCoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace {

namespace ev = Brindlewood::KOVANT::Events;
using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Engine;
using platform::engine::GameObject;

// A budget that holds what it is given.
class HeldBudget : public IBudgetManager {
public:
  // Plain public field, so a test can set the balance directly. Nothing clamps it: a debt such as
  // -5000 stays negative, which the row won in debt relies on.
  std::int32_t money = 0;
  std::int32_t budget() const override { return money; }
  void IncreaseBudget(std::int32_t amount) override { money += amount; }
};

// A registration of every front-end service that is not the front end.
class OtherFrontEnd : public IUIController, public IScorePanel, public IClickHintSystem, public IMusicManager {
public:
  // Answers true, as does IsAnimating below, where the front end answers false. A call that
  // reaches this object instead of the front end can therefore be told apart by its result.
  bool IsWindowOpen() const override { return true; }
  void ShowPanel(Ptr<PanelData>) override {}
  void OpenWindow(const std::string&) override {}
  bool IsAnimating() const override { return true; }
  void UpdateButtonClickability(bool, bool) override {}
  void StartMenuMusic(float) override {}
  void StartGameMusic(float) override {}
};

// The order of Scenarios carries the expectations below: after SC_Pneumonie comes SC_Synkope, and
// SC_Appendizitis, being last, has no next one. Adding or moving an ID changes the "next" part of
// the printed result lines.
const ScenarioPackData kPack = [] {
  ScenarioPackData pack;
  pack.ID = std::string("SP_Grundlagen");
  pack.Name = std::string("Grundlagen");
  pack.Scenarios = {std::string("SC_Pneumonie"), std::string("SC_Synkope"), std::string("SC_Appendizitis")};
  return pack;
}();

Ptr<LevelObjective> BudgetGoal(int money) {
  auto o = std::make_shared<LevelObjective_Budget>();
  o->SetBudget(money);
  return o;
}
Ptr<LevelObjective> PointsGoal(int points) {
  auto o = std::make_shared<LevelObjective_Points>();
  o->SetPoints(points);
  return o;
}
Ptr<LevelObjective> TimeGoal(int seconds) {
  auto o = std::make_shared<LevelObjective_Time>();
  o->SetTime(seconds);
  return o;
}

// Objectives of the shipped kind: budget 5000, points 150, time 3600.
Ptr<ScenarioData> Scenario(std::vector<Ptr<LevelObjective>> objectives = {BudgetGoal(5000), PointsGoal(150),
                                                                          TimeGoal(3600)}) {
  // Builds a new record on each call, and the default objectives are made anew with it, since C++
  // evaluates default arguments per call. A test may change its scenario without touching another
  // one's.
  auto scenario = std::make_shared<ScenarioData>();
  scenario->SetID(std::string("SC_Pneumonie"));
  scenario->SetName(std::string("Pneumonie"));
  scenario->SetLevelObjectives(std::move(objectives));
  return scenario;
}

// Null and "" differ here: a null text or id leaves the record's own default, while "" is written
// into the field. A null sender is cleared explicitly, so the row for a missing sender does not
// depend on what a new record holds.
std::shared_ptr<MessageData> Message(const char* text, const char* id, const char* sender, int points) {
  auto message = std::make_shared<MessageData>();
  if (text != nullptr) message->Text = std::string(text);
  if (id != nullptr) message->MsgID = std::string(id);
  if (sender != nullptr) message->SenderUniqueID = std::string(sender);
  else message->SenderUniqueID.reset();
  message->Points = points;
  return message;
}

// Raises the message on the event bus, the way the game sends one, and hands over the same record
// rather than a copy. The tests rely on that when they read its State afterwards, compare pointers
// or raise it a second time.
void Show(const std::shared_ptr<MessageData>& message) {
  auto event = std::make_shared<ev::MenuEvents::ShowMessage>();
  event->Data = message;
  EventManager::Raise(event);
}

class PlayFrontEndTest : public ::testing::Test {
protected:
  void SetUp() override {
    ScriptHost::Install();
    UniqueIDManager::Instance();
    clock = GameObject::Create("Clock")->AddComponent<TimeManager>();
    ledger = GameObject::Create("ScoreManager")->AddComponent<ScoreManager>();
    BudgetService::Register(&budget);
    // The callback keeps `this` and appends to `printed`, so the front end must not outlive the
    // fixture's members.
    front = std::make_unique<play::PlayFrontEnd>(
        [this](const std::string& kind, const std::string& text) { printed.push_back(kind + " " + text); });
    // Both calls are needed: unlocking creates the score records that StoredScore and Unlocked
    // read, and the selection tells which pack is being played when the next scenario is looked
    // up.
    Progression::Instance().UnlockScenarioPack(kPack);
    Progression::Instance().SetLastSelectedScenarioPack(kPack.ID);
  }
  void TearDown() override {
    // Goes first because `printed` is declared after `front` and would be destroyed before it,
    // leaving the callback with a dead vector. For a test that has already dropped the front end
    // this does nothing.
    front.reset();
    BudgetService::Unregister(&budget);
    Engine::Reset();
  }

  // Places the game clock at the second, as a loaded save does.
  void ClockAt(int second) {
    // The record is handed on as a raw pointer and stays alive in this local until Load has
    // returned. Loading can also set the clock back, as the result rows do when they go from
    // second 3600 to 900.
    auto record = std::make_shared<SaveGameData>();
    record->XmlData->Add("TS", platform::Str(std::to_string(second)));
    record->XmlData->Add("lastTS", second);
    clock->Load(std::make_shared<LoadGameData>(record.get()));
  }

  // A scenario manager holding the scenario with the outcome of its last
  // objective test.
  ScenarioManager* Manager(const Ptr<ScenarioData>& scenario, bool won) {
    // Made on first use and kept for the rest of the test, so later calls only swap scenario and
    // outcome. The scenario is not started here: `won` is set by hand, and no objective has to be
    // met.
    if (manager == nullptr) manager = GameObject::Create("ScenarioManager")->AddComponent<ScenarioManager>();
    manager->SetScenario(scenario);
    manager->SetWon(won);
    return manager;
  }

  // Goes through the service and not through `front`, so it reaches the panel code only while the
  // front end is the registered UI controller.
  static void ShowResultPanel() {
    auto panel = std::make_shared<PanelData>();
    panel->PanelID = ScenarioManager::kWinLossPanelID;
    UIControllerService::ShowPanel(std::move(panel));
  }

  // Dereferences the score record unchecked, so the scenario must belong to kPack and the pack
  // must be unlocked.
  static float StoredScore(const char* scenarioID) {
    return Progression::Instance().GetScenarioScore(kPack.ID, std::string(scenarioID))->Score;
  }
  static bool Unlocked(const char* scenarioID) {
    return Progression::Instance().GetScenarioScore(kPack.ID, std::string(scenarioID))->Unlocked;
  }

  // Declared first and thus destroyed last, so the folder is still there while the other members
  // go. The result test reads the analytics file from it.
  gametest::StoreFolder folder;
  // This pointer and the next two belong to engine objects, which Engine::Reset ends; they must
  // not be used after it. `manager` stays null until Manager() is called.
  TimeManager* clock = nullptr;
  ScoreManager* ledger = nullptr;
  ScenarioManager* manager = nullptr;
  HeldBudget budget;
  std::unique_ptr<play::PlayFrontEnd> front;
  std::vector<std::string> printed;
};

// ---- The services ----------------------------------------------------------------------

TEST_F(PlayFrontEndTest, ItIsEveryFrontEndServiceWhileItLivesAndLeavesASuccessorInPlace) {
  EXPECT_EQ(UIControllerService::Current(), front.get());
  EXPECT_EQ(ScorePanelService::Current(), front.get());
  EXPECT_EQ(ClickHintService::Current(), front.get());
  EXPECT_EQ(MusicService::Current(), front.get());
  EXPECT_FALSE(UIControllerService::IsWindowOpen());
  EXPECT_FALSE(ScorePanelService::IsAnimating());
  MusicService::StartGameMusic(2.0f);
  ClickHintService::UpdateButtonClickability(true, true);
  UIControllerService::OpenWindow("StartMenu");
  EXPECT_EQ(printed, std::vector<std::string>({"window StartMenu"})) << "music and click hints print nothing";

  // Registered since: the front end's end leaves it.
  OtherFrontEnd other;
  // Only two of the four services are taken over. After the front end ends, these two must still
  // point to `other`, while the score panel and click hints, which it still held, must be null.
  UIControllerService::Register(&other);
  MusicService::Register(&other);
  front.reset();
  EXPECT_EQ(UIControllerService::Current(), &other);
  EXPECT_EQ(MusicService::Current(), &other);
  EXPECT_EQ(ScorePanelService::Current(), nullptr);
  EXPECT_EQ(ClickHintService::Current(), nullptr);
  // `other` lives on this test's stack, so it has to leave the services before the test returns.
  UIControllerService::Unregister(&other);
  MusicService::Unregister(&other);
  // It no longer listens either.
  Show(Message("Noch da?", nullptr, "Nurse", 10));
  EXPECT_EQ(ledger->GetPoints(), 0);
}

TEST_F(PlayFrontEndTest, ItsEndAfterAnEngineResetLogsNothing) {
  // The reset takes the scene away first, so the front end's destructor runs without the clock and
  // ledger that SetUp made. TearDown later repeats both steps on what is already gone.
  Engine::Reset();
  LogCapture log;
  front.reset();
  EXPECT_TRUE(log.Entries().empty());
}

// ---- Messages --------------------------------------------------------------------------

TEST_F(PlayFrontEndTest, MessagesArePrintedOnceWithTheirPointsCreditedOnceAndEndFinished) {
  ClockAt(12);
  int textFinished = 0;
  std::vector<std::shared_ptr<MessageData>> finished;
  // The delegates are named because the same objects are needed again to remove the listeners.
  const BWKDelegate onText([&textFinished](BWKEventArgs&) { ++textFinished; }, "text finished");
  const BWKDelegate onFinished(
      [&finished](BWKEventArgs& e) { finished.push_back(static_cast<ev::MenuEvents::MessageFinished&>(e).Data); },
      "finished");
  EventManager::AddListener<ev::MenuEvents::MessageTextFinished>(onText);
  EventManager::AddListener<ev::MenuEvents::MessageFinished>(onFinished);
  // The bus outlives the test: its listeners go with it.
  struct Leave {
    // References suffice, as both delegates are declared before `leave` and outlive it. Being
    // destroyed before the counter and the list the handlers write to, `leave` also covers the
    // early return of a failed ASSERT.
    const BWKDelegate& text;
    const BWKDelegate& finished;
    ~Leave() {
      EventManager::RemoveListener<ev::MenuEvents::MessageTextFinished>(text);
      EventManager::RemoveListener<ev::MenuEvents::MessageFinished>(finished);
    }
  } leave{onText, onFinished};
  LogCapture log;
  const struct Row {
    const char* what;
    std::shared_ptr<MessageData> message;
    const char* line;  // null: not shown
    int points;        // credited
  } rows[] = {
      {"a plain message gets its full stop", Message("  Gut gemacht ", "M1", "Nurse", 0), "message Nurse: \"Gut gemacht.\"", 0},
      {"its points are credited", Message("Diagnose richtig!", "M2", "SeniorPhysician", 25),
       "message SeniorPhysician: \"Diagnose richtig!\"", 25},
      {"DoNotShow is neither shown nor credited", Message("Versteckt", "DoNotShow", "Nurse", 40), nullptr, 0},
      {"without sender: from SeniorPhysician", Message("Willkommen", "M3", "", 5),
       "message SeniorPhysician: \"Willkommen.\"", 5},
      {"a missing sender too", Message("Hallo?", "M4", nullptr, 0), "message SeniorPhysician: \"Hallo?\"", 0},
      {"no text: no message", Message("", "M5", "Nurse", 30), nullptr, 0},
      {"points of 0 or less credit nothing", Message("Schade", "M6", "Nurse", -20), "message Nurse: \"Schade.\"", 0},
  };
  // A running total, as the ledger is not cleared between rows: it goes 0, 25, 25, 30, 30, 30, 30.
  // `shown` ends at 5, the two rows without a line being left out.
  int credited = 0;
  int shown = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    printed.clear();
    Show(row.message);
    credited += row.points;
    EXPECT_EQ(ledger->GetPoints(), credited);
    if (row.line == nullptr) {
      EXPECT_TRUE(printed.empty());
      EXPECT_EQ(row.message->State, MessageData::StateEnum::NotShown);
      continue;
    }
    ++shown;
    EXPECT_EQ(printed, std::vector<std::string>({row.line}));
    EXPECT_EQ(row.message->State, MessageData::StateEnum::Finished);
    ASSERT_FALSE(finished.empty());
    // Compares pointers: the finished event has to carry the very record that was sent.
    EXPECT_EQ(finished.back(), row.message);
  }
  EXPECT_EQ(front->MessagesShown(), shown);
  EXPECT_EQ(textFinished, shown);
  EXPECT_EQ(static_cast<int>(finished.size()), shown);
  int senderWarnings = 0;
  for (const std::string& text : log.Texts(LogLevel::Warning))
    senderWarnings += text == "This message has no SenderUniqueID set! Setting it to SeniorPhysician";
  EXPECT_EQ(senderWarnings, 2) << "the two without sender";

  // A record raised again is the same message: not shown or credited again.
  printed.clear();
  // This is the 25-point row, already shown once. The ledger has to stay at 30.
  Show(rows[1].message);
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(ledger->GetPoints(), credited);
  EXPECT_EQ(front->MessagesShown(), shown);
  // A new record with the same text is a new message.
  Show(Message("Diagnose richtig!", "M2", "SeniorPhysician", 25));
  // Here 30 + 25 = 55, although text and MsgID equal those of an earlier message: a repeat is
  // recognised by the record, not by its ID.
  EXPECT_EQ(ledger->GetPoints(), credited + 25);
  EXPECT_EQ(front->MessagesShown(), shown + 1);
}

TEST_F(PlayFrontEndTest, AMessagesPointsGoToTheLedgerAsNotFromThePlayer) {
  ClockAt(42);
  std::vector<ScoreManager::GameScoreData> entries;
  const auto id = platform::engine::Signals::Get<ScoreManager::SignalInfo_ScoreAdded>().AddListener(
      [&entries](const ScoreManager::GameScoreData& entry) { entries.push_back(entry); });
  Show(Message("Quest erledigt", "Q1", "Nurse", 30));
  // Removed before the ASSERT below, which may return early; the listener writes into the local
  // `entries` and must not stay connected after it is gone.
  platform::engine::Signals::Get<ScoreManager::SignalInfo_ScoreAdded>().RemoveListener(id);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Text, "Quest erledigt") << "the text as sent, without the punctuation fix";
  EXPECT_EQ(entries[0].Points, 30);
  EXPECT_TRUE(entries[0].NonUserInteractionScore);
  EXPECT_EQ(entries[0].TS, 42);
}

// ---- Menus -----------------------------------------------------------------------------

TEST_F(PlayFrontEndTest, TheFinishedMenuOfTheGameStateManagerIsPrintedAndMarksTheEnd) {
  GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
  // A frame of no length lets the engine take up the new manager without moving game time.
  Engine::Step(0.0);
  clock->ForceResetClock();
  // Another menu is printed but is not the end.
  EventManager::Raise(std::make_shared<ev::MenuEvents::OpenMenu>(MenuNames::PatientMenu, nullptr));
  EventManager::Raise(std::make_shared<ev::MenuEvents::CloseMenu>(MenuNames::PatientMenu, nullptr));
  EXPECT_FALSE(front->FinishedMenuAsked());
  // This event is not addressed to the front end: GameStateManager turns it into the request for
  // the finished menu, carrying title, text, stars and success along.
  auto end = std::make_shared<ev::KovantEngineEvents::EndScenario>();
  end->Score = 3;
  end->Title = std::string("Geschafft");
  end->Text = std::string("Alle Patienten versorgt.");
  end->Success = true;
  EventManager::Raise(end);
  EXPECT_FALSE(front->FinishedMenuAsked()) << "the menu opens a game second later";
  // At most 40 frames of 0.05 s, so 2 s for a menu due after one. The bound makes a missing menu
  // fail the check below instead of looping forever.
  for (int frame = 0; frame < 40 && !front->FinishedMenuAsked(); ++frame) Engine::Step(0.05);
  EXPECT_TRUE(front->FinishedMenuAsked());
  EXPECT_EQ(printed, std::vector<std::string>({
                         "menu open PatientMenu",
                         "menu close PatientMenu",
                         "menu open ScenarioFinished \"Geschafft\" stars 3 success true \"Alle Patienten versorgt.\"",
                     }));
}

// ---- The result panel ------------------------------------------------------------------

TEST_F(PlayFrontEndTest, TheResultPanelFilesAWonOrLostScenario) {
  // The expected stars fit 1 + 1.2 × money / 5000, plus 1.2 at second 0 and nothing at second
  // 3600. The whole budget at once gives 1 + 1.2 + 1.2 = 3.4, half of it at 3600 gives 1 + 0.6 =
  // 1.6, and a debt of 5000 gives 1 - 1.2, printed with its float rounding as -0.20000005. A lost
  // run shows 0 whatever the money.
  const struct Row {
    const char* what;
    bool won;
    std::int32_t money;
    int second;
    const char* line;
    float stored;        // SC_Pneumonie's score afterwards
    bool nextUnlocked;   // SC_Synkope afterwards
    const char* report;  // the analytics event
  } rows[] = {
      {"won with the whole budget at once", true, 5000, 0,
       "panel WinLossPanel \"Gewonnen\" stars 3.4 next SC_Synkope (unlocked)", 3.4f, true, "level_complete"},
      {"won at the time objective with half the budget", true, 2500, 3600,
       "panel WinLossPanel \"Gewonnen\" stars 1.6 next SC_Synkope (unlocked)", 1.6f, true, "level_complete"},
      {"won in debt: below 1, the stored 0 stays", true, -5000, 3600,
       "panel WinLossPanel \"Gewonnen\" stars -0.20000005 next SC_Synkope (unlocked)", 0.0f, true, "level_complete"},
      {"lost: nothing unlocked or stored", false, 4000, 900,
       "panel WinLossPanel \"Verloren\" stars 0 next SC_Synkope (locked)", 0.0f, false, "level_fail"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A won row unlocks SC_Synkope and stores a score, which would spoil the next row. The reset
    // clears that, so the pack has to be unlocked and selected again, as in SetUp.
    Progression::Instance().Reset();
    Progression::Instance().UnlockScenarioPack(kPack);
    Progression::Instance().SetLastSelectedScenarioPack(kPack.ID);
    printed.clear();
    budget.money = row.money;
    ClockAt(row.second);
    Manager(Scenario(), row.won);
    ASSERT_FALSE(Unlocked("SC_Synkope"));
    ShowResultPanel();
    EXPECT_TRUE(front->ResultShown());
    EXPECT_EQ(printed, std::vector<std::string>({row.line}));
    EXPECT_FLOAT_EQ(StoredScore("SC_Pneumonie"), row.stored);
    EXPECT_EQ(Unlocked("SC_Synkope"), row.nextUnlocked);
    EXPECT_FALSE(Unlocked("SC_Appendizitis"));
    const std::string all = folder.Read("analytics.jsonl");
    // The analytics file grows with each row, so the search runs from the end and keeps only the
    // text from the last level event on. It relies on "event" being the first key of a line.
    const std::string reports = all.substr(all.rfind("{\"event\":\"level_"));
    EXPECT_NE(reports.find(std::string("\"event\":\"") + row.report + "\""), std::string::npos) << reports;
    EXPECT_NE(reports.find("\"level\":\"SC_Pneumonie\""), std::string::npos) << reports;
    EXPECT_EQ(platform::engine::Time::TimeScale(), 1.0f) << "the result panel does not pause the game";
  }
}

TEST_F(PlayFrontEndTest, ALaterWinStoresOnlyAHigherScoreAndTheLastScenarioHasNoNext) {
  budget.money = 5000;
  ClockAt(0);
  Manager(Scenario(), true);
  ShowResultPanel();
  // The second win is worth only 1.6 (half the budget, no time left), so the 3.4 of the first has
  // to remain stored.
  ClockAt(3600);
  budget.money = 2500;
  ShowResultPanel();
  EXPECT_FLOAT_EQ(StoredScore("SC_Pneumonie"), 3.4f);
  // The pack's last scenario unlocks nothing and names no next one.
  printed.clear();
  // Only the ID changes. Clock and budget still stand at 3600 and 2500, hence 1.6 again, this time
  // stored because the scenario had no higher score.
  auto last = Scenario();
  last->SetID(std::string("SC_Appendizitis"));
  Manager(last, true);
  ShowResultPanel();
  EXPECT_EQ(printed, std::vector<std::string>({"panel WinLossPanel \"Gewonnen\" stars 1.6 next none"}));
  EXPECT_FLOAT_EQ(StoredScore("SC_Appendizitis"), 1.6f);
}

TEST_F(PlayFrontEndTest, AMissingOrZeroObjectiveCountsNothingInsteadOfStoringNoNumber) {
  LogCapture log;
  // Money and remaining time would both earn stars under the usual objectives. A result of exactly
  // 1 therefore shows that the missing and the zero objective took their shares away, and that no
  // division by zero reached the store.
  budget.money = 5000;
  ClockAt(1800);
  // No budget objective, a time objective of 0: both shares are 0.
  Manager(Scenario({PointsGoal(150), TimeGoal(0)}), true);
  ShowResultPanel();
  EXPECT_EQ(printed, std::vector<std::string>({"panel WinLossPanel \"Gewonnen\" stars 1 next SC_Synkope (unlocked)"}));
  EXPECT_FLOAT_EQ(StoredScore("SC_Pneumonie"), 1.0f);
  EXPECT_EQ(log.Texts(LogLevel::Warning),
            std::vector<std::string>(
                {"[WinLossPanel] The scenario SC_Pneumonie has no budget objective above 0: its share of the star "
                 "value is 0",
                 "[WinLossPanel] The scenario SC_Pneumonie has no time objective above 0: its share of the star "
                 "value is 0"}));
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

TEST_F(PlayFrontEndTest, OtherPanelsArePrintedAndAResultWithoutScenarioIsLogged) {
  auto pause = std::make_shared<PanelData>();
  pause->PanelID = "PauseMenu Variant";
  UIControllerService::ShowPanel(pause);
  EXPECT_FALSE(front->ResultShown());
  LogCapture log;
  // No scenario manager was made in this test, so the panel finds no scenario: it prints a line
  // saying so and logs an error instead of filing a score.
  ShowResultPanel();
  EXPECT_EQ(printed, std::vector<std::string>({"panel PauseMenu Variant", "panel WinLossPanel without scenario"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[WinLossPanel] No running scenario: the result is not filed"));
}

// The whole way: a message's points win the points objective, the stop shows
// the result panel through the front end, and the game clock runs on.
TEST_F(PlayFrontEndTest, AScenarioWonByAMessagesPointsShowsItsResultAndRunsOn) {
  LogCapture quiet;
  auto* running = Manager(Scenario(), false);
  // Unlike the tests above, this one really starts the scenario, so the outcome set to false has
  // to be turned into a win by the objective test itself.
  running->StartScenario(Scenario());
  EXPECT_EQ(budget.money, 5000) << "the start credits the budget objective";
  // 30 frames of 0.1 s make 3 s, enough for the welcome message due after 2 s.
  for (int frame = 0; frame < 30; ++frame) Engine::Step(0.1);
  ASSERT_TRUE(ScenarioManager::IsScenarioRunning());
  ASSERT_EQ(printed.size(), 1u) << "the welcome message after 2 s";
  // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
  // welcome text is left open.
  EXPECT_EQ(printed[0].rfind("message SeniorPhysician: \"Willkommen zu ihrer Schicht!", 0), 0u) << printed[0];
  // 150 points meet the points objective in one message. The win is noticed in a later frame, so
  // the loop below grants up to 10 frames, or 1 s.
  Show(Message("Sehr gut", "Bonus", "Nurse", 150));
  for (int frame = 0; frame < 10 && !front->ResultShown(); ++frame) Engine::Step(0.1);
  EXPECT_FALSE(ScenarioManager::IsScenarioRunning());
  ASSERT_TRUE(front->ResultShown());
  EXPECT_TRUE(running->Won());
  // The welcome, this bonus message and the result panel, in that order.
  ASSERT_EQ(printed.size(), 3u);
  // The star value is not compared, as it depends on the second at which the scenario stopped.
  EXPECT_EQ(printed[2].rfind("panel WinLossPanel \"Gewonnen\" stars ", 0), 0u) << printed[2];
  EXPECT_TRUE(Unlocked("SC_Synkope"));
  const int second = clock->TimeStamp();
  // 20 frames of 0.1 s are 2 s of game time; a paused clock would still show `second`.
  for (int frame = 0; frame < 20; ++frame) Engine::Step(0.1);
  EXPECT_EQ(clock->TimeStamp(), second + 2) << "the game is not paused";
}

}  // namespace
