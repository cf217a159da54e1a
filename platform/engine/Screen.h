#pragma once

// The screen and quality settings: the screen mode and graphics level asked
// for, answered as the current ones.

#include <string>
#include <vector>

namespace platform::engine {

// A screen mode: size in pixels and refresh rate in hertz.
struct Resolution {
  int width = 0;
  int height = 0;
  int refreshRate = 60;

  bool operator==(const Resolution&) const = default;
  // "<width> x <height> @ <refreshRate>Hz".
  std::string ToString() const;
};

// The screen. The game runs headless, so this stand-in shows nothing: it
// records the mode that was asked for and answers it as the current one.
// Until something sets a mode the screen reads 1920 x 1080 at 60 Hz, full
// screen. Main thread only.
class Screen {
public:
  // The mode the screen shows.
  static Resolution CurrentResolution();
  static int Width() { return CurrentResolution().width; }
  static int Height() { return CurrentResolution().height; }
  static bool FullScreen();

  // Switches to width x height (refresh rate kept). Sizes below 1 are
  // refused with a warning and change nothing.
  static void SetResolution(int width, int height, bool fullScreen);

  // Every mode set so far, in order (for tests and the headless log).
  static const std::vector<Resolution>& ResolutionHistory();

  // Back to the start mode, with an empty history.
  static void Reset();
};

// The graphics quality levels of the project ("Very Low" .. "Ultra"); the
// stand-in records the level that was chosen.
class QualitySettings {
public:
  // The level names, lowest first.
  static const std::vector<std::string>& Names();
  // The current level's index; the start level is "High" (3).
  static int GetQualityLevel();
  // Levels outside the names are clamped to the nearest one.
  static void SetQualityLevel(int level);

  // Back to the start level.
  static void Reset();
};

}  // namespace platform::engine
