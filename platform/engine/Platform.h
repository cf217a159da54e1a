#pragma once

// Platform: questions about the platform the game runs on, which tests can
// answer either way.

#include <optional>
#include <string>

namespace platform::engine {

// Questions about the platform the game runs on. Every check for "the
// desktop player" goes through IsDesktopPlayer, so tests can answer it
// either way; the other answers can be fixed by tests the same way.
class Platform {
public:
  // True on the desktop build (our Linux build), where save games, log files
  // and evaluation files are written.
  static bool IsDesktopPlayer();
  // Makes IsDesktopPlayer answer value (none: the build's own answer).
  static void SetDesktopPlayerOverride(std::optional<bool> value);

  // True when the game runs inside the engine's editor. Our programs never
  // do, so it is false unless a test says otherwise. Content read through a
  // local file request then needs a "file://" location.
  static bool IsEditor();
  static void SetEditorOverride(std::optional<bool> value);

  // True in a build without optimisation (NDEBUG not defined).
  static bool IsDebugBuild();
  static void SetDebugBuildOverride(std::optional<bool> value);

  // The operating system's name of the user running the game: $USER, else
  // the account name of the process's user id, else "Unknown".
  static std::string UserName();
  static void SetUserNameOverride(std::optional<std::string> value);
  // The machine name (gethostname), else "localhost".
  static std::string HostName();
  static void SetHostNameOverride(std::optional<std::string> value);

  // The engine's name of the running platform: "LinuxPlayer" (or
  // "LinuxEditor" inside the editor).
  static std::string PlatformName();

  // Removes every override.
  static void ResetOverrides();
};

}  // namespace platform::engine
