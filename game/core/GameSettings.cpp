#include "game/core/GameSettings.h"

#include "content/loader/DataFiles.h"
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

GameSettings& GameSettings::Current() {
  // Once the content loader exists, its configuration and names are the
  // source (the options script may change the switch during the start-up load).
  if (DataFiles::Exists()) {
    const DataFiles& loader = DataFiles::Instance();
    GameSettings& s = Slot();
    s.EnableLogFiles = loader.Config.EnableLogFiles;
    s.Path_LogFiles = loader.Config.Path_LogFiles;
    s.Path_Evaluation = loader.Config.Path_Evaluation;
    s.UserDataPath = loader.UserDataPath();
    s.Username = loader.Username;
    s.HostName = loader.HostName;
  }
  return Slot();
}

void GameSettings::Reset() { Slot() = Defaults(); }
