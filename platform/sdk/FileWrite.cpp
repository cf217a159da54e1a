#include "platform/sdk/FileWrite.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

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

namespace {

void RemoveQuietly(const std::string& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace

std::optional<std::string> ReplaceFiles(std::span<const FileReplacement> files) {
  std::vector<std::string> written;
  const auto abandon = [&written](std::string why) -> std::optional<std::string> {
    for (const std::string& temporary : written) RemoveQuietly(temporary);
    return why;
  };
  for (const FileReplacement& file : files) {
    const fs::path target(file.path);
    std::error_code error;
    if (target.has_parent_path()) {
      fs::create_directories(target.parent_path(), error);
      if (error) return abandon(error.message());
    }
    const std::string temporary = file.path + ".tmp";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return abandon("the temporary file could not be opened");
    written.push_back(temporary);
    out.write(file.text.data(), static_cast<std::streamsize>(file.text.size()));
    out.flush();
    if (!out) return abandon("the temporary file could not be written");
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::error_code error;
    fs::rename(written[i], files[i].path, error);
    if (error) {
      // The files renamed so far stay; the rest keep their previous text.
      for (std::size_t j = i; j < written.size(); ++j) RemoveQuietly(written[j]);
      return error.message();
    }
  }
  return std::nullopt;
}

std::optional<std::string> ReplaceFile(const std::string& path, std::string_view text) {
  const FileReplacement file{path, std::string(text)};
  return ReplaceFiles(std::span<const FileReplacement>(&file, 1));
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
