#pragma once

// The run's configuration record: folders, game-data name, scenario language
// and switches, set by the loader and the options script.

#include <cstdint>
#include <string>

#include "platform/core/InflateBudget.h"

// The run's configuration: the folders the game writes to and reads from,
// the game-data folder name, the language of scenarios and a few switches.
// The loader (DataFiles::Initialize) owns the one record of a run and sets
// the defaults; the options script "Options.qsl" may change the switches
// while the start-up load runs. Fields in declaration order.
struct Config {
  // Where log files go (the persistent data folder + "/Logs").
  std::string Path_LogFiles;
  // The save-game folder (application-data folder + "/KOVANT"), also handed
  // to the identity registry.
  std::string Path_SaveGames;
  // Where evaluation files go (the persistent data folder + "/Evaluation").
  std::string Path_Evaluation;
  // The folder of case archives (the user data folder + "CaseFiles").
  std::string Path_Cases;
  // The folder of scenario files (the user data folder + "Scenarios").
  std::string Path_Scenarios;
  // The game-data folder name under "GameData/" ("develop").
  std::string GameData;
  // The language of the scenarios offered ("de_de").
  std::string Localization;
  // Read by nothing in the game; true from the constructor.
  bool CompressSaveGames = true;
  bool AllowFirstPersonView = false;
  // Log files are written only with this on (and on the desktop player).
  bool EnableLogFiles = false;
  bool EnableEvaluationFiles = false;
  // The background music plays only with this on.
  bool BackgroundMusic = false;
  // The bytes one read of a case archive may inflate (its entries, nested
  // archives and pictures together); a larger archive fails to load.
  std::uint64_t CaseArchiveReadBudget = platform::InflateBudget::kDefaultBytes;
};
