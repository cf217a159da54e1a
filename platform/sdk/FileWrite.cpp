#include "platform/sdk/FileWrite.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace platform::sdk {

namespace fs = std::filesystem;

namespace {
std::set<std::string>& ReportedFailures() {
  static std::set<std::string> names;
  return names;
}
}  // namespace

std::optional<std::string> AppendToFile(const std::string& path, std::string_view text) {
  const fs::path file(path);
  std::error_code error;
  if (file.has_parent_path()) {
    fs::create_directories(file.parent_path(), error);
    if (error) return error.message();
  }
  std::ofstream out(file, std::ios::binary | std::ios::app);
  if (!out) return std::string("the file could not be opened");
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) return std::string("the file could not be written");
  return std::nullopt;
}

bool AppendJsonLine(std::string_view fileName, const nlohmann::ordered_json& object) {
  const std::string path = Paths::Combine(Paths::PersistentDataFolder(), fileName);
  const std::string line = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  const std::optional<std::string> failure = AppendToFile(path, line);
  if (!failure) return true;
  if (ReportedFailures().insert(std::string(fileName)).second)
    Log::Error("Could not append to " + std::string(fileName) + ": " + *failure);
  return false;
}

void ResetAppendFailures() { ReportedFailures().clear(); }

}  // namespace platform::sdk
