/*
 * Drives four static front-end services through one fake that implements all their interfaces, and
 * compares the calls it recorded with the messages logged. Without a registration each call logs
 * one error and is skipped or answers false; with one, calls and answers pass through and nothing
 * is logged. The services hold a plain pointer to a fake on the test's stack, so the reset hooks
 * from GameCoreTestSupport.h have to clear it before another test runs.
 */
#include "game/core/FrontEndService.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/PanelData.h"
#include "game/core/tests/GameCoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

// One fake of every front-end service: it records each call as text, keeps
// the panels it was shown and answers what the test sets.
class RecordingFrontEnd : public IUIController, public IScorePanel, public IClickHintSystem, public IMusicManager {
public:
  bool IsWindowOpen() const override { return windowOpen; }
  // Reads the ID at once and so needs a record. The service has to stop a null one before it gets
  // here.
  void ShowPanel(Ptr<PanelData> data) override {
    calls.push_back("ShowPanel " + data->PanelID);
    panels.push_back(data);
  }
  void OpenWindow(const std::string& windowId) override { calls.push_back("OpenWindow " + windowId); }
  bool IsAnimating() const override { return animating; }
  // Each flag leaves its own trace in the text: (true, false) gives "Clickability all" and (false,
  // true) gives "Clickability restricted with inactive".
  void UpdateButtonClickability(bool enableAll, bool includeInactive) override {
    calls.push_back(std::string("Clickability ") + (enableAll ? "all" : "restricted") +
                    (includeInactive ? " with inactive" : ""));
  }
  // FormatGeneral writes 2.0f as "2", which the expected texts rely on.
  void StartMenuMusic(float seconds) override { calls.push_back("MenuMusic " + platform::num::FormatGeneral(seconds)); }
  void StartGameMusic(float seconds) override { calls.push_back("GameMusic " + platform::num::FormatGeneral(seconds)); }

  bool windowOpen = false;
  bool animating = false;
  // One list for all four services, so the order of calls can be checked across them.
  std::vector<std::string> calls;
  std::vector<Ptr<PanelData>> panels;
};

void RegisterEverywhere(RecordingFrontEnd* fake) {
  // The same pointer converts to a different interface in each of the four calls.
  UIControllerService::Register(fake);
  ScorePanelService::Register(fake);
  ClickHintService::Register(fake);
  MusicService::Register(fake);
}

Ptr<PanelData> Panel(const std::string& id) {
  auto panel = std::make_shared<PanelData>();
  panel->PanelID = id;
  return panel;
}

TEST(FrontEndServiceTest, WithoutServiceEveryCallLogsOneErrorNamingItAndAnswersFalse) {
  // The arguments are part of the expected messages, with flags as True and False and 2.0f as 2.
  // The window row raises a WindowDataGameEvent, and the error that names OpenWindow shows that
  // the event ends in UIControllerService.
  gametest::ExpectOneErrorEach({
      {"IsWindowOpen", [] { EXPECT_FALSE(UIControllerService::IsWindowOpen()); },
       "No [UIController] is registered: IsWindowOpen reads false"},
      {"ShowPanel", [] { UIControllerService::ShowPanel(Panel("WinLossPanel")); },
       "No [UIController] is registered: ShowPanel(WinLossPanel) is skipped"},
      {"WindowDataGameEvent", [] { WindowDataGameEvent().Raise("FileCabinet"); },
       "No [UIController] is registered: OpenWindow(FileCabinet) is skipped"},
      {"IsAnimating", [] { EXPECT_FALSE(ScorePanelService::IsAnimating()); },
       "No [ScorePanel] is registered: IsAnimating reads false"},
      {"UpdateButtonClickability", [] { ClickHintService::UpdateButtonClickability(true, false); },
       "No [ClickHintSystem] is registered: UpdateButtonClickability(True, False) is skipped"},
      {"StartMenuMusic", [] { MusicService::StartMenuMusic(2.0f); },
       "No [MusicManager] is registered: StartMenuMusic(2) is skipped"},
      {"StartGameMusic", [] { MusicService::StartGameMusic(0.5f); },
       "No [MusicManager] is registered: StartGameMusic(0.5) is skipped"},
  });
}

TEST(FrontEndServiceTest, RegisteredServicesSeeEveryCallInOrderAndTheirAnswersComeThrough) {
  RecordingFrontEnd fake;
  RegisterEverywhere(&fake);
  LogCapture log;
  const Ptr<PanelData> winLoss = Panel("WinLossPanel");
  UIControllerService::ShowPanel(winLoss);
  // Needs no subscription by the test: the event reaches the controller as OpenWindow with the
  // same text.
  WindowDataGameEvent().Raise("FileCabinet");
  ClickHintService::UpdateButtonClickability(true, true);
  ClickHintService::UpdateButtonClickability(true, false);
  ClickHintService::UpdateButtonClickability(false, true);
  MusicService::StartMenuMusic(2.0f);
  MusicService::StartGameMusic(2.0f);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"ShowPanel WinLossPanel", "OpenWindow FileCabinet",
                                                  "Clickability all with inactive", "Clickability all",
                                                  "Clickability restricted with inactive",
                                                  "MenuMusic 2", "GameMusic 2"}));
  ASSERT_EQ(fake.panels.size(), 1u);
  // The controller gets the very record that was passed in and no copy.
  EXPECT_EQ(fake.panels[0], winLoss);

  for (bool answer : {true, false}) {
    SCOPED_TRACE(answer);
    fake.windowOpen = answer;
    // The two flags get opposite values, so an answer taken from the wrong service would show.
    fake.animating = !answer;
    EXPECT_EQ(UIControllerService::IsWindowOpen(), answer);
    EXPECT_EQ(ScorePanelService::IsAnimating(), !answer);
  }
  EXPECT_TRUE(log.Entries().empty());
}

TEST(FrontEndServiceTest, ShowPanelWithoutRecordIsLoggedAndNeverReachesTheController) {
  RecordingFrontEnd fake;
  // The unregistered pass comes first, because the registration stays once it is made. Both passes
  // expect the same single error, so a missing record is reported ahead of a missing controller.
  for (bool registered : {false, true}) {
    SCOPED_TRACE(registered);
    if (registered) UIControllerService::Register(&fake);
    LogCapture log;
    UIControllerService::ShowPanel(nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"[UIController] ShowPanel got no PanelData and is skipped"});
  }
  EXPECT_TRUE(fake.calls.empty());
}

TEST(FrontEndServiceTest, PanelDataNamesTheInfoPanelByDefault) { EXPECT_EQ(PanelData().PanelID, "InfoPanel"); }

TEST(FrontEndServiceTest, UnregisteringAnotherServiceKeepsTheRegisteredOne) {
  RecordingFrontEnd first;
  RecordingFrontEnd second;
  RegisterEverywhere(&first);
  // Replaces the first fake in all four services.
  RegisterEverywhere(&second);
  // first is no longer registered anywhere, so these four calls must change nothing.
  UIControllerService::Unregister(&first);
  ScorePanelService::Unregister(&first);
  ClickHintService::Unregister(&first);
  MusicService::Unregister(&first);
  // The flags of first stay false, so the true answers below can come only from second.
  second.windowOpen = true;
  second.animating = true;
  LogCapture log;
  EXPECT_TRUE(UIControllerService::IsWindowOpen());
  EXPECT_TRUE(ScorePanelService::IsAnimating());
  UIControllerService::OpenWindow("Options");
  ClickHintService::UpdateButtonClickability(true, true);
  MusicService::StartGameMusic(2.0f);
  EXPECT_TRUE(first.calls.empty());
  EXPECT_EQ(second.calls,
            (std::vector<std::string>{"OpenWindow Options", "Clickability all with inactive", "GameMusic 2"}));
  EXPECT_TRUE(log.Entries().empty());
}

// A registered fake must not survive into the next test.
TEST(FrontEndServiceTest, TestResetForgetsTheRegisteredServices) {
  RecordingFrontEnd fake;
  RegisterEverywhere(&fake);
  // Runs while the fake is still alive; afterwards none of the four services may hold its address.
  platform::testing::RunResetHooks();
  EXPECT_EQ(UIControllerService::Current(), nullptr);
  EXPECT_EQ(ScorePanelService::Current(), nullptr);
  EXPECT_EQ(ClickHintService::Current(), nullptr);
  EXPECT_EQ(MusicService::Current(), nullptr);
}

}  // namespace
