#pragma once

// Appending text and JSON lines to files, as the SDKs write their records.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform::sdk {

// Appends text to the file at path (made with its missing folders when
// absent), opening and closing it for this one call. Answers none on
// success, else why it failed.
std::optional<std::string> AppendToFile(const std::string& path, std::string_view text);

// Appends the object as one line of JSON (UTF-8, line feed) to the file of
// that name in the persistent data folder. A failure is logged as an error
// once per file name and process; answers whether the line was written.
bool AppendJsonLine(std::string_view fileName, const nlohmann::ordered_json& object);

// Forgets which files already reported a failure (tests).
void ResetAppendFailures();

}  // namespace platform::sdk
