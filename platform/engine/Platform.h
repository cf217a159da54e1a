#pragma once

#include <optional>

namespace platform::engine {

// Questions about the platform the game runs on. Every check for "the
// desktop player" goes through IsDesktopPlayer, so tests can answer it
// either way.
class Platform {
public:
  // True on the desktop build (our Linux build), where save games, log files
  // and evaluation files are written.
  static bool IsDesktopPlayer();
  // Makes IsDesktopPlayer answer value (none: the build's own answer).
  static void SetDesktopPlayerOverride(std::optional<bool> value);
};

}  // namespace platform::engine
