#pragma once

// GameSettings: the folders, switches and machine names the game core reads
// of the run's configuration.

#include <string>

// What the game core reads of the run's configuration and of the content
// loader: the log and evaluation folders, the log-file switch, the content
// folder and the operating system's user and machine names. While the
// content loader (DataFiles) exists, Current() reads them from it; before
// that (and in tests without a loader) the defaults below hold.
//
// The log and evaluation folders lie in the persistent data folder (the
// content folder is read-only): <persistent data folder>/Logs and
// <persistent data folder>/Evaluation.
struct GameSettings {
  bool EnableLogFiles = false;
  std::string Path_LogFiles;
  std::string Path_Evaluation;
  // The read-only content folder.
  std::string UserDataPath;
  std::string Username;
  std::string HostName;

  // The settings of this run: the loader's when it exists, else the
  // defaults (made on first use).
  static GameSettings& Current();
  // A record with the defaults (folders of the platform paths, names of the platform).
  static GameSettings Defaults();
  // Puts the defaults back (tests, and a change of folders).
  static void Reset();
};
