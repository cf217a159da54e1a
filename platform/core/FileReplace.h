#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// One file to replace: its path and its new text.
struct FileReplacement {
  std::string path;
  std::string text;
};

// Why a replacement failed: the step that failed and the reason.
struct FileReplaceFailure {
  enum class Step { Folder, Write, Rename };
  Step step;
  std::string reason;
};

// Whether missing folders above a replaced file are made.
enum class MissingFolders { Fail, Create };

// Replaces several files together: every text is written to path + ".tmp"
// beside its file first, and only when all were written are they renamed
// into place (in order), so a failed write leaves every previous file as it
// was. On a failure every temporary file not yet renamed is removed; files
// renamed before a failed rename keep their new text. Answers none on
// success.
std::optional<FileReplaceFailure> ReplaceFiles(std::span<const FileReplacement> files, MissingFolders folders);

// ReplaceFiles for one file.
std::optional<FileReplaceFailure> ReplaceFile(const std::string& path, std::string_view text, MissingFolders folders);

}  // namespace platform
