#pragma once

// StoreFolder: a fresh persistent data folder for one test, with the store
// and progression forgotten.

#include <atomic>
#include <filesystem>
#include <string>

#include "game/core/JsonPlayerPrefs.h"
#include "game/core/Progression.h"
#include "platform/core/Paths.h"
#include "platform/testing/TempFolder.h"

namespace gametest {

// A fresh persistent data folder for one test: the store and the
// progression are forgotten on entry and exit, so each test reads its own
// files.
class StoreFolder {
public:
  StoreFolder() : m_folder(UniqueName()) {
    platform::Paths::SetPersistentDataFolder(m_folder.Path());
    Progression::DropInstance();
    JsonPlayerPrefs::DropInstance();
  }
  ~StoreFolder() {
    Progression::DropInstance();
    JsonPlayerPrefs::DropInstance();
    platform::Paths::SetPersistentDataFolder(std::nullopt);
  }
  StoreFolder(const StoreFolder&) = delete;
  StoreFolder& operator=(const StoreFolder&) = delete;

  std::string File(const std::string& name = JsonPlayerPrefs::kFileName) const { return m_folder.Path(name); }
  bool Exists(const std::string& name = JsonPlayerPrefs::kFileName) const {
    return std::filesystem::exists(File(name));
  }
  std::string Read(const std::string& name = JsonPlayerPrefs::kFileName) const { return m_folder.Read(name); }
  void Write(const std::string& text, const std::string& name = JsonPlayerPrefs::kFileName) const {
    m_folder.Write(name, text);
  }

private:
  // One folder per store, also when a test makes several.
  static std::string UniqueName() {
    static std::atomic<int> counter{0};
    return "game_" + std::to_string(counter++);
  }

  platform::testing::TempFolder m_folder;
};

}  // namespace gametest
