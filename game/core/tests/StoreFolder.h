#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "game/core/JsonPlayerPrefs.h"
#include "game/core/Progression.h"
#include "platform/core/Paths.h"

namespace gametest {

// A fresh persistent data folder for one test: the store and the
// progression are forgotten on entry and exit, so each test reads its own
// files.
class StoreFolder {
public:
  StoreFolder() {
    static std::atomic<int> counter{0};
    m_path = std::filesystem::temp_directory_path() /
             ("na-game-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
    platform::Paths::SetPersistentDataFolder(m_path.string());
    Progression::DropInstance();
    JsonPlayerPrefs::DropInstance();
  }
  ~StoreFolder() {
    Progression::DropInstance();
    JsonPlayerPrefs::DropInstance();
    platform::Paths::SetPersistentDataFolder(std::nullopt);
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  StoreFolder(const StoreFolder&) = delete;
  StoreFolder& operator=(const StoreFolder&) = delete;

  std::string File(const std::string& name = JsonPlayerPrefs::kFileName) const { return (m_path / name).string(); }
  bool Exists(const std::string& name = JsonPlayerPrefs::kFileName) const {
    return std::filesystem::exists(m_path / name);
  }
  std::string Read(const std::string& name = JsonPlayerPrefs::kFileName) const {
    std::ifstream file(File(name), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  void Write(const std::string& text, const std::string& name = JsonPlayerPrefs::kFileName) const {
    std::ofstream(File(name), std::ios::binary) << text;
  }

private:
  std::filesystem::path m_path;
};

}  // namespace gametest
