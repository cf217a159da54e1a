/*
 * Checks the engine's answers about its surroundings: platform and user, screen mode and quality
 * level. These settings are global and the tests use no fixture, so each test resets the engine
 * itself and then confirms that the defaults are back. EXPECT checks do not stop a test, so a
 * failed one still lets the reset run.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Screen.h"

using namespace platform;
using namespace platform::engine;

namespace {

TEST(EnvironmentTest, OverridesAnswerUntilTheEngineIsReset) {
  EXPECT_FALSE(Platform::IsEditor());
  EXPECT_EQ(Platform::PlatformName(), "LinuxPlayer");
  // The real names differ between machines, so they are kept here to compare with after the reset.
  const std::string user = Platform::UserName();
  const std::string host = Platform::HostName();
  EXPECT_FALSE(user.empty());
  EXPECT_FALSE(host.empty());
#if defined(NDEBUG)
  EXPECT_FALSE(Platform::IsDebugBuild());
#else
  EXPECT_TRUE(Platform::IsDebugBuild());
#endif

  Platform::SetEditorOverride(true);
  Platform::SetDebugBuildOverride(false);
  Platform::SetDesktopPlayerOverride(false);
  // The non-ASCII letter, the apostrophe and the slash must come back unchanged.
  Platform::SetUserNameOverride("Dr. Ö'Neill");
  Platform::SetHostNameOverride("station/7");
  EXPECT_TRUE(Platform::IsEditor());
  EXPECT_EQ(Platform::PlatformName(), "LinuxEditor");
  EXPECT_FALSE(Platform::IsDebugBuild());
  EXPECT_FALSE(Platform::IsDesktopPlayer());
  EXPECT_EQ(Platform::UserName(), "Dr. Ö'Neill");
  EXPECT_EQ(Platform::HostName(), "station/7");

  Engine::Reset();
  EXPECT_FALSE(Platform::IsEditor());
  EXPECT_TRUE(Platform::IsDesktopPlayer());
  EXPECT_EQ(Platform::UserName(), user);
  EXPECT_EQ(Platform::HostName(), host);
}

TEST(EnvironmentTest, ScreenRecordsTheModesAskedFor) {
  EXPECT_EQ(Screen::CurrentResolution(), (Resolution{1920, 1080, 60}));
  EXPECT_TRUE(Screen::FullScreen());

  struct Row {
    int width;
    int height;
    bool fullScreen;
    bool taken;
  };
  // Zero or negative sizes are refused with a warning and change nothing. Rows 2 and 3 ask for
  // windowed mode, yet full screen stays on from row 1 until row 4 turns it off. The history thus
  // grows 1, 1, 1, 2.
  const Row rows[] = {
      {1280, 720, true, true},
      {0, 720, false, false},
      {800, -1, false, false},
      {1024, 768, false, true},
  };
  LogCapture log;
  Resolution expected{1920, 1080, 60};
  bool expectedFull = true;
  std::size_t taken = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
    Screen::SetResolution(row.width, row.height, row.fullScreen);
    if (row.taken) {
      expected = {row.width, row.height, 60};
      expectedFull = row.fullScreen;
      ++taken;
    }
    EXPECT_EQ(Screen::CurrentResolution(), expected);
    EXPECT_EQ(Screen::FullScreen(), expectedFull);
    EXPECT_EQ(Screen::ResolutionHistory().size(), taken);
  }
  EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 2u);
  EXPECT_EQ(Screen::Width(), 1024);
  EXPECT_EQ(Screen::CurrentResolution().ToString(), "1024 x 768 @ 60Hz");

  Engine::Reset();
  EXPECT_EQ(Screen::CurrentResolution(), (Resolution{1920, 1080, 60}));
  EXPECT_TRUE(Screen::ResolutionHistory().empty());
}

TEST(EnvironmentTest, QualityLevelsAreClampedToTheNamedOnes) {
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
  const int last = static_cast<int>(QualitySettings::Names().size()) - 1;
  // Levels outside the range move to its nearer end: -4 gives 0 and 99 gives the last index, which
  // is taken from the number of names.
  const std::pair<int, int> rows[] = {{0, 0}, {2, 2}, {-4, 0}, {99, last}, {last, last}};
  for (const auto& [asked, got] : rows) {
    SCOPED_TRACE(asked);
    QualitySettings::SetQualityLevel(asked);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), got);
  }
  Engine::Reset();
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
}

}  // namespace
