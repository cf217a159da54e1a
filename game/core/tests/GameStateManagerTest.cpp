/*
 * Runs the game state manager in an engine that moves only when a test steps it, and observes it
 * from outside: through the OpenMenu events it raises, the log file, the captured log and the
 * loaded scenes. The fixture supplies a clock, the list of finished cases and a listener that
 * records opened menus. A test that raises an end of scenario first calls StartedManager(), since
 * the manager listens only from its first frame on. It then advances game time, because the
 * finished menu opens on a timer and not during the event.
 */
#include "game/core/GameStateManager.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <locale>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baselib/EventManager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseResultData.h"
#include "game/core/FinishedCasesManager.h"
#include "game/core/FrontEndService.h"
#include "game/core/GameEvents.h"
#include "game/core/tests/GameCoreTestSupport.h"
#include "platform/core/DateTime.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Platform.h"
#include "platform/engine/SceneManager.h"

namespace ev = Brindlewood::KOVANT::Events;
using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Engine;
using platform::engine::GameObject;
using platform::engine::Platform;
using platform::engine::SceneManager;

namespace {

// The user-interface frame as far as the manager asks it: a window is open
// or not.
class WindowFrame : public IUIController {
public:
  // Set by a test to hold the finished menu back; it starts closed, so tests that leave it alone
  // have no window in the way.
  bool open = false;
  bool IsWindowOpen() const override { return open; }
  // Left empty because the tests observe menus through the OpenMenu event, not through this
  // controller.
  void ShowPanel(Ptr<PanelData>) override {}
  void OpenWindow(const std::string&) override {}
};

// The five ratings that the default score reads, in its order: anamnesis,
// physical examination, diagnosis, transfer, case completed.
struct Ratings {
  int anamnesis, physicalExam, diagnosis, transfer, completed;
};

// Without ratings the case gets no result sheet, which differs from a sheet full of zeros. Take
// one case rated 3 throughout plus a second case: without a sheet the second is left out, the mean
// stays 3 and the score is 5; with zeros the mean would be 1.5 and the score 2.
Ptr<CaseData> FinishedCase(std::optional<Ratings> ratings) {
  auto data = std::make_shared<CaseData>();
  if (ratings) {
    auto sheet = std::make_shared<CaseResultData>();
    sheet->AnamnesisScore()->SetPoints(ratings->anamnesis);
    sheet->PhysicalExamScore()->SetPoints(ratings->physicalExam);
    sheet->DiagnosisScore()->SetPoints(ratings->diagnosis);
    sheet->TransferScore()->SetPoints(ratings->transfer);
    sheet->CaseCompletedScore()->SetPoints(ratings->completed);
    // Ratings outside the five must not count.
    sheet->ExaminationsScore()->SetPoints(30);
    // 30 lies far above the 0 to 3 used in the rows, so a rating counted by mistake would move the
    // mean a long way.
    sheet->TreatmentsScore()->SetPoints(30);
    data->SetCaseResult(sheet);
  }
  return data;
}

class GameStateManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    Platform::SetDesktopPlayerOverride(true);
    GameSettings::Current().EnableLogFiles = true;
    // User and host name are parts of the evaluation file name that the quit test expects.
    GameSettings::Current().Username = "jkuehn";
    GameSettings::Current().HostName = "ws01";
    // A null locale only asks for the current setting. The returned text belongs to the C library
    // and may be overwritten by a later setlocale call, hence the copy into a string.
    const char* locale = std::setlocale(LC_ALL, nullptr);
    savedLocale = locale != nullptr ? locale : "C";
    clock = GameObject::Create("Clock")->AddComponent<TimeManager>();
    cases = GameObject::Create("FinishedCases")->AddComponent<FinishedCasesManager>();
    // The event classes are registered before the first listener is added for one of them.
    ev::EnsureEventTypesRegistered();
    // The event lives only during its dispatch: keep what it carries.
    EventManager::AddListener<ev::MenuEvents::OpenMenu>(BWKDelegate(
        [this](BWKEventArgs& e) {
          // A cast to a reference throws when the event is of another class, so a wrong delivery
          // can't pass unnoticed.
          const auto& open = dynamic_cast<const ev::MenuEvents::OpenMenu&>(e);
          menus.push_back({open.MenuName, open.args});
        },
        "RecordMenu"));
  }
  void TearDown() override {
    // The frame is a member of the fixture and ends with it, so the service has to let go of it
    // first. Tests that did not register it pass through here as well.
    UIControllerService::Unregister(&frame);
    Engine::Reset();
    // Setting the global C++ locale to the classic one also sets the C locale to "C". The saved C
    // locale must therefore be restored afterwards, or this line would overwrite it.
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, savedLocale.c_str());
  }

  // A manager that has had its first frame (it listens from then on).
  GameStateManager* StartedManager() {
    // The step of length zero gives the manager its first frame without letting game time pass, so
    // a test's timing starts from zero. The component belongs to its game object; the pointer is
    // good only until that object is destroyed.
    auto* gsm = GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
    Engine::Step(0.0);
    return gsm;
  }

  // Frames of a quarter second of game time each, at speed 1.
  void AdvanceGameSeconds(int seconds) {
    // A quarter is exact in binary, so the frames add up to whole seconds without rounding: 3
    // seconds are 12 steps that end at exactly 3.0.
    for (int i = 0; i < seconds * 4; ++i) Engine::Step(0.25);
  }

  // One OpenMenu heard: its menu and its arguments.
  struct OpenedMenu {
    MenuNames MenuName;
    Ptr<ev::MenuEventArgs> args;
  };

  // Reads the file again on each call, so the result reflects what has been written up to that
  // moment. The quit test depends on this.
  std::string LogFile() const { return folder.Read("Logs/" + BWKLogger::FileName()); }
  // The log entries' channel and text, in order ("GSM: Quit").
  std::vector<std::string> LogEntries() const {
    // Cuts the entries out of the HTML log. Both markers are 10 characters long, which explains
    // the two offsets of 10. In a paragraph of class "GSM" whose text after the STACK link is
    // "Quit", the class name and the text join to "GSM: Quit". The parser relies on each paragraph
    // having that link and a closing tag.
    std::vector<std::string> out;
    const std::string file = LogFile();
    // The next search starts one character further on, otherwise it would find the same paragraph
    // again and not end.
    for (std::size_t at = file.find("<p class=\""); at != std::string::npos; at = file.find("<p class=\"", at + 1)) {
      const std::size_t classEnd = file.find('"', at + 10);
      const std::size_t textStart = file.find("STACK</a> ", classEnd) + 10;
      const std::size_t textEnd = file.find("</p>", textStart);
      out.push_back(file.substr(at + 10, classEnd - at - 10) + ": " + file.substr(textStart, textEnd - textStart));
    }
    return out;
  }

  // Sets all four fields, so none is left at its default. An empty title or text given here
  // arrives as a set but empty string.
  static void RaiseEnd(std::int32_t score, std::string title, std::string text, bool success) {
    auto end = std::make_shared<ev::KovantEngineEvents::EndScenario>();
    end->Score = score;
    end->Title = std::move(title);
    end->Text = std::move(text);
    end->Success = success;
    EventManager::Raise(end);
  }

  gametest::DataFolder folder;
  std::string savedLocale;
  TimeManager* clock = nullptr;
  FinishedCasesManager* cases = nullptr;
  WindowFrame frame;
  std::vector<OpenedMenu> menus;
};

// The score is the mean of all ratings times 1.6666666, which maps a mean of 3 to 5 stars. For 3,
// 3, 3, 0, 0 the sum 9 over 5 ratings is 1.8, giving 3. For a single 3 in the last place the mean
// is 0.6, giving 1. An exact half goes to the even number, as the row with two cases shows. No
// manager is made, since the score function is static and reads the finished cases.
TEST_F(GameStateManagerTest, TheDefaultScoreAveragesTheFiveRatingsOfTheFinishedCases) {
  const struct {
    const char* name;
    std::vector<std::optional<Ratings>> finished;  // none: a case without result sheet
    std::int32_t stars;
  } rows[] = {
      {"no finished case: 0 / 0 gives no number, no stars", {}, 0},
      {"all 3: 3 x 1.6666666 rounds to 5", {Ratings{3, 3, 3, 3, 3}}, 5},
      {"all 1: 1.6666666 rounds to 2", {Ratings{1, 1, 1, 1, 1}}, 2},
      {"3, 3, 3, 0, 0: mean 1.8 gives 3", {Ratings{3, 3, 3, 0, 0}}, 3},
      {"sums 5 and 10: 1.5 x 1.6666666 is exactly 2.5 in single precision, even 2",
       {Ratings{1, 1, 1, 1, 1}, Ratings{2, 2, 2, 2, 2}},
       2},
      {"each rating in its own place", {Ratings{0, 0, 0, 0, 3}}, 1},
      {"a case without sheet is left out of the mean", {Ratings{3, 3, 3, 3, 3}, std::nullopt}, 5},
      {"only cases without sheet: no stars", {std::nullopt, std::nullopt}, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The list belongs to the fixture and is shared by the rows; without clearing it, the cases of
    // earlier rows would enter the mean.
    cases->FinishedCases.clear();
    for (const auto& ratings : row.finished) cases->FinishedCases.push_back(FinishedCase(ratings));
    const auto end = GameStateManager::GetDefaultScenarioScore();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->Score, row.stars);
    EXPECT_EQ(end->Title, std::optional<std::string>("Herzlichen Glückwunsch!"));
    EXPECT_EQ(end->Text, std::optional<std::string>("Sie haben das Szenario abgeschlossen."));
    // Success stays false whatever the score, even in the rows with 5 stars.
    EXPECT_FALSE(end->Success);
  }
  // The half really is a half in single precision: rounding away would give 3.
  EXPECT_EQ(1.5f * 1.6666666f, 2.5f);
}

TEST_F(GameStateManagerTest, TheFinishedMenuOpensAtTheFirstGameSecondAfterTheWindowsClosed) {
  UIControllerService::Register(&frame);
  GameStateManager* gsm = StartedManager();
  EXPECT_EQ(GameStateManager::Instance(), gsm);
  frame.open = true;  // the patient menu is open when the scenario ends
  RaiseEnd(4, "Geschafft", "Alle Patienten versorgt.", true);
  AdvanceGameSeconds(3);
  EXPECT_TRUE(menus.empty());
  frame.open = false;
  Engine::Step(0.25);
  Engine::Step(0.25);
  EXPECT_TRUE(menus.empty()) << "opens on the next whole game second, not at once";
  Engine::Step(0.25);
  Engine::Step(0.25);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].MenuName, MenuNames::ScenarioFinished);
  // The recorder keeps the arguments by their base class. The cast gives null for any other kind,
  // which the next check catches before the fields are read.
  auto args = std::dynamic_pointer_cast<ev::EndScenarioEventArgs>(menus[0].args);
  ASSERT_TRUE(args);
  EXPECT_EQ(args->Stars, 4);
  EXPECT_EQ(args->Title, "Geschafft");
  EXPECT_EQ(args->Text, "Alle Patienten versorgt.");
  EXPECT_TRUE(args->Success);
  // The timer stopped with the menu.
  AdvanceGameSeconds(3);
  // Three more seconds would give a timer that was still running the chance to open the menu
  // again.
  EXPECT_EQ(menus.size(), 1u);
}

// Both ends are raised before any further frame, so the menu has not opened when the second
// arrives. Its stars, title and success must all be ignored, not just the second menu.
TEST_F(GameStateManagerTest, OnlyTheFirstEndOfTheScenarioIsHeard) {
  UIControllerService::Register(&frame);
  StartedManager();
  RaiseEnd(2, "Erstes", "", false);
  RaiseEnd(5, "Zweites", "", true);
  AdvanceGameSeconds(3);
  ASSERT_EQ(menus.size(), 1u);
  auto args = std::dynamic_pointer_cast<ev::EndScenarioEventArgs>(menus[0].args);
  ASSERT_TRUE(args);
  EXPECT_EQ(args->Stars, 2);
  EXPECT_EQ(args->Title, "Erstes");
  EXPECT_FALSE(args->Success);
  // An end without texts opens the menu with empty ones.
  EXPECT_EQ(args->Text, "");
}

// Joins the two halves tested separately above: the score is computed from a real case, 9 / 5 =
// 1.8 and so 3 stars, and the event is raised as it is. One second is enough because no window is
// open.
TEST_F(GameStateManagerTest, TheDefaultScoreEventTravelsIntoTheMenu) {
  UIControllerService::Register(&frame);
  StartedManager();
  cases->FinishedCases.push_back(FinishedCase(Ratings{3, 3, 3, 0, 0}));
  EventManager::Raise(GameStateManager::GetDefaultScenarioScore());
  AdvanceGameSeconds(1);
  ASSERT_EQ(menus.size(), 1u);
  auto args = std::dynamic_pointer_cast<ev::EndScenarioEventArgs>(menus[0].args);
  ASSERT_TRUE(args);
  EXPECT_EQ(args->Stars, 3);
  EXPECT_EQ(args->Title, "Herzlichen Glückwunsch!");
  EXPECT_EQ(args->Text, "Sie haben das Szenario abgeschlossen.");
  EXPECT_FALSE(args->Success);
}

// Covers both ways for a manager to go: before it began to listen, where there is no listener to
// remove, and after, where the listener must be gone so that a later event reaches nobody.
TEST_F(GameStateManagerTest, ADestroyedManagerNoLongerListensAndOneThatNeverStartedLeavesQuietly) {
  UIControllerService::Register(&frame);
  LogCapture log;
  // Destroyed in the frame it was made in, before its Start: it never
  // listened, so it has nothing to remove (the bus knows no EndScenario yet).
  auto* unstarted = GameObject::Create("Unstarted")->AddComponent<GameStateManager>();
  GameObject::Destroy(unstarted->GetGameObject());
  Engine::Step(0.0);
  // Has to be checked before the second manager starts, because that one makes EndScenario known
  // to the bus and the case of an unknown event would be over.
  EXPECT_FALSE(log.ContainsPart(LogLevel::Warning, "Unknown event to remove"));
  GameStateManager* gsm = StartedManager();
  GameObject::Destroy(gsm->GetGameObject());
  Engine::Step(0.0);
  RaiseEnd(3, "", "", true);
  AdvanceGameSeconds(2);
  EXPECT_TRUE(menus.empty());
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{});
}

TEST_F(GameStateManagerTest, AnotherCultureIsReportedOnceAndReplacedByTheInvariantOne) {
  const struct {
    const char* locale;
    bool warned;
  } rows[] = {{"C.utf8", true}, {"C", false}, {"POSIX", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.locale);
    // setlocale returns null and changes nothing when the machine lacks the locale; going on would
    // test whatever locale was set before.
    ASSERT_NE(std::setlocale(LC_ALL, row.locale), nullptr) << "locale missing on this machine";
    // Takes the name as the C library reports it, before the manager replaces the locale, because
    // the warning is expected to quote that name.
    const std::string name = std::setlocale(LC_ALL, nullptr);
    // The log file grows from row to row, so only the entries beyond this count belong to the
    // current one.
    const std::size_t before = LogEntries().size();
    GameStateManager* gsm = StartedManager();
    std::vector<std::string> added;
    const auto entries = LogEntries();
    for (std::size_t i = before; i < entries.size(); ++i) added.push_back(entries[i]);
    if (row.warned) {
      EXPECT_EQ(added, std::vector<std::string>{"Warning: Wrong culture: " + name});
    } else {
      EXPECT_TRUE(added.empty());
    }
    EXPECT_TRUE(GameStateManager::IsInvariantCulture(std::setlocale(LC_ALL, nullptr)));
    // The C++ locale is held apart from the C locale checked above, so both are looked at: streams
    // follow this one, printf the other.
    EXPECT_EQ(std::locale().name(), "C");
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", 2.5);
    EXPECT_STREQ(text, "2.50");
    // Removes the manager before the next row makes its own, so that each row has a single manager
    // reacting.
    GameObject::Destroy(gsm->GetGameObject());
    Engine::Step(0.0);
  }
}

// The kind of line decides the channel in the log file. Neither the fixture nor the test makes a
// registry, yet one must be there once the manager has started. The exact comparison also shows
// that the start itself wrote no entry.
TEST_F(GameStateManagerTest, TheSaveGameLogGoesToTheLoggerByLineKind) {
  StartedManager();
  UniqueIDManager* registry = UniqueIDManager::Instance();
  ASSERT_NE(registry, nullptr);
  registry->Log(UniqueIDManager::LogType::SaveGame, "Saving Patient_1");
  registry->Log(UniqueIDManager::LogType::LoadGame, "Loading Patient_1");
  registry->Log(UniqueIDManager::LogType::GSM, "Runlevel 3");
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"SaveGame: Saving Patient_1", "LoadGame: Loading Patient_1",
                                                   "GSM: Runlevel 3"}));
}

TEST_F(GameStateManagerTest, QuitLogsWritesTheEvaluationRunsTheCallbacksInOrderAndThenEndsTheProcess) {
  GameStateManager* gsm = StartedManager();
  auto session = std::make_shared<Evaluation::Session>();
  session->SetStartDate(*platform::DateTime::FromParts(2026, 12, 27, 14, 42, 0));
  session->SetScenario(std::string("SC_Pneumonie"));
  BWKLogger::SetSession(session);
  // The name starts with an underscore because its first part is empty; user, host and the
  // session's start date follow, with the date set above as 27_12_2026_14_42_00.
  const std::string evaluation = "Evaluation/_jkuehn_ws01_27_12_2026_14_42_00.xml";
  std::vector<std::string> calls;
  // Takes the place of ending the process, so the test can go on and see that this step came last.
  Engine::SetQuitProcessHook([&] { calls.push_back("process ends"); });
  // Looks at the files from inside the first callback. A check after QuitGame() could not tell
  // whether the log entry and the evaluation were written before the callbacks or after them.
  gsm->OnQuitGame.push_back([&] {
    const bool logged = LogEntries() == std::vector<std::string>{"GSM: Quit"};
    calls.push_back(std::string("first, log: ") + (logged ? "Quit" : "?") +
                    ", evaluation: " + (folder.Read(evaluation).empty() ? "missing" : "written"));
  });
  gsm->OnQuitGame.push_back([&] { calls.push_back("second"); });
  gsm->QuitGame();
  EXPECT_EQ(calls, (std::vector<std::string>{"first, log: Quit, evaluation: written", "second", "process ends"}));
}

// A missing and an empty path are treated alike. The call must stop before it resets the registry:
// the manager is still found under its id and no path is remembered.
TEST_F(GameStateManagerTest, LoadGameWithoutPathOnlyLogs) {
  GameStateManager* gsm = StartedManager();
  const std::string id = gsm->ID;
  for (const platform::Str& path : {platform::Str(), platform::Str("")}) {
    SCOPED_TRACE(path ? "empty" : "none");
    LogCapture log;
    gsm->LoadGame(path);
    EXPECT_EQ(log.Texts(LogLevel::Information), std::vector<std::string>{"Loading..."});
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"Loading path is null or emtpy! Skipping!"});
    EXPECT_FALSE(UniqueIDManager::pathToLoad.has_value());
    EXPECT_EQ(UniqueIDManager::Instance()->GetObjectByUniqueID(id), gsm);
  }
}

// The reset happens during LoadGame itself, the scene change only with the next step. The registry
// is therefore checked before that step and the scenes after it.
TEST_F(GameStateManagerTest, LoadGameResetsTheRegistryRemembersThePathAndLoadsTheStartSceneAlone) {
  std::vector<std::string> built;
  GameStateManager* gsm = nullptr;
  // The level scene brings its own registry and manager.
  SceneManager::RegisterScene("Ward", [&](platform::engine::Scene) {
    built.push_back("Ward");
    GameObject::Create("UniqueIDManager")->AddComponent<UniqueIDManager>();
    // A plain object that marks the old scene: its absence at the end shows that the scene was
    // unloaded.
    GameObject::Create("Altlast");
    // Assigned when the scene is built, which is why the pointer is checked only after LoadScene
    // and a step.
    gsm = GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
  });
  SceneManager::RegisterScene(GameStateManager::kStartScene,
                              [&](platform::engine::Scene) { built.push_back("StartScene"); });
  SceneManager::LoadScene("Ward");
  Engine::Step(0.0);
  ASSERT_NE(gsm, nullptr);
  ASSERT_NE(GameObject::Find("Altlast"), nullptr);
  // Copied before loading, since the manager belongs to the old scene and goes away with it.
  const std::string id = gsm->ID;
  ASSERT_EQ(UniqueIDManager::Instance()->GetObjectByUniqueID(id), gsm);
  LogCapture log;
  gsm->LoadGame(std::string("/saves/Schicht_3.xml"));
  EXPECT_EQ(log.Texts(LogLevel::Information), std::vector<std::string>{"Loading..."});
  EXPECT_EQ(UniqueIDManager::pathToLoad, std::optional<std::string>("/saves/Schicht_3.xml"));
  EXPECT_EQ(UniqueIDManager::Instance()->GetObjectByUniqueID(id), nullptr);
  EXPECT_EQ(UniqueIDManager::Instance()->State(), GameStates::Resetted);
  Engine::Step(0.0);
  EXPECT_EQ(built, (std::vector<std::string>{"Ward", "StartScene"}));
  // One scene means that the start scene replaced the old one instead of being added to it.
  EXPECT_EQ(SceneManager::SceneCount(), 1);
  EXPECT_EQ(SceneManager::GetActiveScene().Name(), GameStateManager::kStartScene);
  EXPECT_EQ(GameObject::Find("Altlast"), nullptr);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

}  // namespace
