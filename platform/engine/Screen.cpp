/*
 * Keeps the requested screen mode and the quality level in one function-local state object that
 * the static methods of both classes read and write. SetResolution checks the size, updates the
 * current mode and then appends a copy of it to the history. Each class's Reset restores its own
 * fields only, so resetting the screen leaves the quality level as it was.
 */
#include "platform/engine/Screen.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace platform::engine {
namespace {

constexpr Resolution kStartResolution{1920, 1080, 60};
constexpr int kStartQuality = 3;

struct DisplayState {
  Resolution current = kStartResolution;
  bool fullScreen = true;
  std::vector<Resolution> history;
  int quality = kStartQuality;
};

DisplayState& State() {
  static DisplayState state;
  return state;
}

}  // namespace

std::string Resolution::ToString() const {
  return std::to_string(width) + " x " + std::to_string(height) + " @ " + std::to_string(refreshRate) + "Hz";
}

Resolution Screen::CurrentResolution() { return State().current; }

bool Screen::FullScreen() { return State().fullScreen; }

void Screen::SetResolution(int width, int height, bool fullScreen) {
  if (width < 1 || height < 1) {
    Log::Warning("Screen resolution refused: " + std::to_string(width) + " x " + std::to_string(height));
    return;
  }
  auto& state = State();
  state.current.width = width;
  state.current.height = height;
  state.fullScreen = fullScreen;
  // Appended even when the mode equals the previous one; the entry carries the kept refresh rate
  // but not the fullScreen flag.
  state.history.push_back(state.current);
}

const std::vector<Resolution>& Screen::ResolutionHistory() { return State().history; }

void Screen::Reset() {
  auto& state = State();
  state.current = kStartResolution;
  state.fullScreen = true;
  state.history.clear();
}

const std::vector<std::string>& QualitySettings::Names() {
  static const std::vector<std::string> names{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
  return names;
}

int QualitySettings::GetQualityLevel() { return State().quality; }

void QualitySettings::SetQualityLevel(int level) {
  // Six names give the range 0 to 5, so 9 becomes 5 and -2 becomes 0.
  State().quality = std::clamp(level, 0, static_cast<int>(Names().size()) - 1);
}

void QualitySettings::Reset() { State().quality = kStartQuality; }

}  // namespace platform::engine
