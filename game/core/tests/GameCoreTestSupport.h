#pragma once

// Test support of the game core: a reset to a fresh start, a game clock at a
// given second, a data folder, a table of calls that each log one error.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/SaveGameData.h"
#include "baselib/TimeManager.h"
#include "baselib/XmlData.h"
#include "game/core/BWKLogger.h"
#include "game/core/BudgetService.h"
#include "game/core/DoctorService.h"
#include "game/core/FrontEndService.h"
#include "game/core/GameSettings.h"
#include "game/core/GlobalVariables.h"
#include "game/core/HospitalDirectory.h"
#include "game/core/QuestService.h"
#include "game/core/tests/StoreFolder.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/CrashReporting.h"
#include "platform/sdk/FileWrite.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/testing/TestSupport.h"

namespace gametest {

// Every test of the game core starts as a fresh process would: no global
// context, no registered beds and no registered service of a later part,
// default settings, a logger without session and the SDK stand-ins switched
// on.
inline const bool kGameCoreResetRegistered = (platform::testing::AddResetHook([] {
                                                GlobalVariables::Init();
                                                GlobalVariables::ClearHostRegistrars();
                                                Hospital::Directory::Reset();
                                                BudgetService::Reset();
                                                QuestService::Reset();
                                                DoctorService::Reset();
                                                UIControllerService::Reset();
                                                ScorePanelService::Reset();
                                                ClickHintService::Reset();
                                                MusicService::Reset();
                                                GameSettings::Reset();
                                                BWKLogger::ResetStatics();
                                                platform::sdk::Analytics::Reset();
                                                platform::sdk::SocialSdk::Reset();
                                                platform::sdk::CrashReporting::Reset();
                                                platform::sdk::ResetAppendFailures();
                                              }),
                                              true);

// A game clock standing at the second, as a loaded save places it.
inline TimeManager* PlaceGameClockAt(int second) {
  auto* clock = platform::engine::GameObject::Create("Clock")->AddComponent<TimeManager>();
  auto record = std::make_shared<SaveGameData>();
  record->XmlData->Add("TS", platform::Str(std::to_string(second)));
  record->XmlData->Add("lastTS", second);
  clock->Load(std::make_shared<LoadGameData>(record.get()));
  return clock;
}

// A call that logs exactly one error, such as a call into a service that is
// not registered.
struct OneErrorCase {
  const char* name;
  std::function<void()> call;
  const char* error;
};

// Runs each case and expects its one error line (its own answers are checked
// inside the call).
inline void ExpectOneErrorEach(const std::vector<OneErrorCase>& cases) {
  for (const OneErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::LogCapture log;
    c.call();
    EXPECT_EQ(log.Texts(platform::LogLevel::Error), std::vector<std::string>{c.error});
  }
}

// A fresh persistent data folder whose settings point the log and
// evaluation folders into it.
class DataFolder : public StoreFolder {
public:
  DataFolder() { GameSettings::Reset(); }
  ~DataFolder() { GameSettings::Reset(); }

  std::string Path(const std::string& name) const { return File(name); }
  // The lines of a text file (without their line feeds).
  std::vector<std::string> Lines(const std::string& name) const {
    std::vector<std::string> lines;
    std::istringstream text(Read(name));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
};

}  // namespace gametest
