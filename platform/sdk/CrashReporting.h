#pragma once

// CrashReporting: the engine's crash reporting, with the user metadata that
// reports carry.

#include <string>
#include <utility>
#include <vector>

namespace platform::sdk {

// The engine's crash reporting. The stand-in keeps the user metadata that
// crash reports carry and writes it, after every change, as one JSON object
// (keys in the order first set) to "crash_metadata.json" in the persistent
// data folder; a logged exception goes to the engine log as an error
// ("Exception: " + message) and is counted.
class CrashReporting {
public:
  static void SetUserMetadata(const std::string& key, const std::string& value);
  static const std::vector<std::pair<std::string, std::string>>& UserMetadata();
  // Reports an exception without throwing it.
  static void LogException(const std::string& message);
  static const std::vector<std::string>& LoggedExceptions();
  // No metadata and no exceptions (tests); the file is left as it is.
  static void Reset();
};

}  // namespace platform::sdk
