#include "game/core/GameSettings.h"

#include "platform/core/Paths.h"
#include "platform/engine/Platform.h"

namespace {
GameSettings& Slot() {
  static GameSettings settings = GameSettings::Defaults();
  return settings;
}
}  // namespace

GameSettings GameSettings::Defaults() {
  GameSettings s;
  const std::string data = platform::Paths::PersistentDataFolder();
  s.Path_LogFiles = platform::Paths::Combine(data, "Logs");
  s.Path_Evaluation = platform::Paths::Combine(data, "Evaluation");
  s.UserDataPath = platform::Paths::ContentFolder();
  s.Username = platform::engine::Platform::UserName();
  s.HostName = platform::engine::Platform::HostName();
  return s;
}

GameSettings& GameSettings::Current() { return Slot(); }

void GameSettings::Reset() { Slot() = Defaults(); }
