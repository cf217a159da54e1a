#include "platform/sdk/CrashReporting.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/FileReplace.h"

namespace platform::sdk {

namespace {

struct State {
  std::vector<std::pair<std::string, std::string>> metadata;
  std::vector<std::string> exceptions;
};

State& Get() {
  static State state;
  return state;
}

void WriteMetadata() {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [key, value] : Get().metadata) object[key] = value;
  const std::string path = Paths::Combine(Paths::PersistentDataFolder(), "crash_metadata.json");
  const std::string text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  if (const std::optional<FileReplaceFailure> failure = platform::ReplaceFile(path, text, MissingFolders::Create))
    Log::Error("Could not write crash_metadata.json: " + failure->reason);
}

}  // namespace

void CrashReporting::SetUserMetadata(const std::string& key, const std::string& value) {
  auto& metadata = Get().metadata;
  bool found = false;
  for (auto& [k, v] : metadata) {
    if (k == key) {
      v = value;
      found = true;
    }
  }
  if (!found) metadata.emplace_back(key, value);
  WriteMetadata();
}

const std::vector<std::pair<std::string, std::string>>& CrashReporting::UserMetadata() { return Get().metadata; }

void CrashReporting::LogException(const std::string& message) {
  Get().exceptions.push_back(message);
  Log::Error("Exception: " + message);
}

const std::vector<std::string>& CrashReporting::LoggedExceptions() { return Get().exceptions; }

void CrashReporting::Reset() { Get() = State{}; }

}  // namespace platform::sdk
