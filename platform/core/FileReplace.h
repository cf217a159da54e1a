#pragma once

// Replacing files safely: new texts go to temporary files renamed into place,
// so a failed write keeps the previous files.

#include <cstddef>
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

// Replaces one file whose text comes in blocks, for output too large to hold
// in memory. Open creates a temporary file beside the target, path + ".tmp",
// or path + ".<n>.tmp" (n from 1) when that name is taken, so that no
// existing file is ever overwritten by a temporary; Write appends to it;
// Close finishes it; Commit renames it into place. A writer that goes, or is
// abandoned, without Commit removes its temporary, so a failed write keeps
// the previous file as it was. Closed writers may wait for their Commit in
// any number: a closed writer holds no open file.
//
// Every step answers none on success; after a failed step the writer only
// removes its temporary.
class FileReplaceWriter {
public:
  FileReplaceWriter() = default;
  ~FileReplaceWriter();
  FileReplaceWriter(FileReplaceWriter&& other) noexcept;
  FileReplaceWriter& operator=(FileReplaceWriter&& other) noexcept;
  FileReplaceWriter(const FileReplaceWriter&) = delete;
  FileReplaceWriter& operator=(const FileReplaceWriter&) = delete;

  std::optional<FileReplaceFailure> Open(std::string path, MissingFolders folders);
  std::optional<FileReplaceFailure> Write(const void* data, std::size_t size);
  // Closes the temporary file (Commit does it too).
  std::optional<FileReplaceFailure> Close();
  // Renames the temporary into place; the writer is done afterwards.
  std::optional<FileReplaceFailure> Commit();
  // Removes the temporary; the target keeps what it held.
  void Abandon();

  // The target, and the temporary while there is one ("" otherwise).
  const std::string& Path() const { return m_path; }
  const std::string& TemporaryPath() const { return m_temporary; }

private:
  std::string m_path;
  std::string m_temporary;
  int m_fd = -1;
  bool m_failed = false;
};

}  // namespace platform
