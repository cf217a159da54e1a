#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform::sdk {

// Appends text to the file at path (made with its missing folders when
// absent), opening and closing it for this one call. Answers none on
// success, else why it failed.
std::optional<std::string> AppendToFile(const std::string& path, std::string_view text);

// Replaces the file at path with text: the text goes to path + ".tmp"
// beside it (folders made when missing), which is then renamed over the
// file, so a failed write leaves the previous file as it was. Answers none
// on success, else why it failed (the temporary file is removed then).
std::optional<std::string> ReplaceFile(const std::string& path, std::string_view text);

// One file to replace: its path and its new text.
struct FileReplacement {
  std::string path;
  std::string text;
};

// Replaces several files together: every text is written to its temporary
// file first, and only when all were written are they renamed into place
// (in order). A failed write leaves every previous file as it was.
std::optional<std::string> ReplaceFiles(std::span<const FileReplacement> files);

// Appends the object as one line of JSON (UTF-8, line feed) to the file of
// that name in the persistent data folder. A failure is logged as an error
// once per file name and process; answers whether the line was written.
bool AppendJsonLine(std::string_view fileName, const nlohmann::ordered_json& object);

// Forgets which files already reported a failure (tests).
void ResetAppendFailures();

}  // namespace platform::sdk
