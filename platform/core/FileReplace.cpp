/*
 * Replaces files by writing a temporary beside each target and renaming it over the target.
 * ReplaceFiles handles a group in two passes, writing everything before the first rename, and
 * ReplaceFile is a group of one. FileReplaceWriter spreads the same work over Open, Write, Close
 * and Commit, with its descriptor and temporary name recording what is still to be cleaned up.
 */
#include "platform/core/FileReplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

// Cleanup runs after another failure or in a destructor, so its own error is dropped.
void RemoveQuietly(const std::string& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace

std::optional<FileReplaceFailure> ReplaceFiles(std::span<const FileReplacement> files, MissingFolders folders) {
  using Step = FileReplaceFailure::Step;
  std::vector<std::string> written;
  // Undoes the writing pass: no target has been touched yet, so removing the temporaries restores
  // the earlier state.
  const auto abandon = [&written](Step step, std::string why) -> std::optional<FileReplaceFailure> {
    for (const std::string& temporary : written) RemoveQuietly(temporary);
    return FileReplaceFailure{step, std::move(why)};
  };
  for (const FileReplacement& file : files) {
    const fs::path target(file.path);
    if (folders == MissingFolders::Create && target.has_parent_path()) {
      std::error_code error;
      fs::create_directories(target.parent_path(), error);
      if (error) return abandon(Step::Folder, error.message());
    }
    const std::string temporary = file.path + ".tmp";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return abandon(Step::Write, "the temporary file could not be opened");
    // Recorded before the write, so that a half-written temporary is removed too.
    written.push_back(temporary);
    out.write(file.text.data(), static_cast<std::streamsize>(file.text.size()));
    // Closing flushes the stream's buffer, so a full disk may show only here; the check has to
    // follow it.
    out.close();
    if (!out) return abandon(Step::Write, "the temporary file could not be written");
  }
  // The first pass recorded one temporary per file in the same order, so index i pairs them.
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::error_code error;
    fs::rename(written[i], files[i].path, error);
    if (error) {
      // The files renamed so far stay; the rest keep their previous text.
      for (std::size_t j = i; j < written.size(); ++j) RemoveQuietly(written[j]);
      return FileReplaceFailure{Step::Rename, error.message()};
    }
  }
  return std::nullopt;
}

std::optional<FileReplaceFailure> ReplaceFile(const std::string& path, std::string_view text, MissingFolders folders) {
  const FileReplacement file{path, std::string(text)};
  return ReplaceFiles(std::span<const FileReplacement>(&file, 1), folders);
}

FileReplaceWriter::~FileReplaceWriter() { Abandon(); }

// Emptying the source's descriptor and temporary name leaves its destructor nothing to close or
// remove.
FileReplaceWriter::FileReplaceWriter(FileReplaceWriter&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_temporary(std::exchange(other.m_temporary, {})),
      m_fd(std::exchange(other.m_fd, -1)),
      m_failed(other.m_failed) {}

FileReplaceWriter& FileReplaceWriter::operator=(FileReplaceWriter&& other) noexcept {
  if (this != &other) {
    // This writer's own unfinished temporary goes first, or its descriptor would leak when
    // overwritten.
    Abandon();
    m_path = std::move(other.m_path);
    m_temporary = std::exchange(other.m_temporary, {});
    m_fd = std::exchange(other.m_fd, -1);
    m_failed = other.m_failed;
  }
  return *this;
}

std::optional<FileReplaceFailure> FileReplaceWriter::Open(std::string path, MissingFolders folders) {
  using Step = FileReplaceFailure::Step;
  Abandon();
  m_path = std::move(path);
  m_failed = false;
  const fs::path target(m_path);
  if (folders == MissingFolders::Create && target.has_parent_path()) {
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error) return FileReplaceFailure{Step::Folder, error.message()};
  }
  // O_EXCL: a name that is taken is passed over, never truncated.
  for (int n = 0; n < 100; ++n) {
    // For "a.txt" the names tried are "a.txt.tmp", "a.txt.1.tmp" and so on up to "a.txt.99.tmp".
    std::string temporary = n == 0 ? m_path + ".tmp" : m_path + "." + std::to_string(n) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      m_fd = fd;
      m_temporary = std::move(temporary);
      return std::nullopt;
    }
    // Only a taken name is worth another try; a missing folder or denied access would fail for the
    // next name as well.
    if (errno != EEXIST) return FileReplaceFailure{Step::Write, std::strerror(errno)};
  }
  return FileReplaceFailure{Step::Write, "every name for a temporary file is taken"};
}

std::optional<FileReplaceFailure> FileReplaceWriter::Write(const void* data, std::size_t size) {
  using Step = FileReplaceFailure::Step;
  if (m_fd < 0 || m_failed) return FileReplaceFailure{Step::Write, "the temporary file is not open"};
  const char* at = static_cast<const char*>(data);
  // One call may take only part of the block, so the loop advances until nothing is left. A size
  // of zero succeeds without a call.
  while (size > 0) {
    const ssize_t n = ::write(m_fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The flag sticks until the next Open, so a later Commit cannot put a partial text in place.
      m_failed = true;
      return FileReplaceFailure{Step::Write, n < 0 ? std::strerror(errno) : "nothing was written"};
    }
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

std::optional<FileReplaceFailure> FileReplaceWriter::Close() {
  using Step = FileReplaceFailure::Step;
  if (m_fd >= 0) {
    // The descriptor is forgotten before the result is known, so a failed close is not repeated on
    // a number that may be reused.
    const int rc = ::close(std::exchange(m_fd, -1));
    if (rc != 0) {
      m_failed = true;
      return FileReplaceFailure{Step::Write, std::strerror(errno)};
    }
  }
  // A second Close after a good one passes here, which lets Commit follow an explicit Close.
  if (m_failed || m_temporary.empty()) return FileReplaceFailure{Step::Write, "the temporary file was not written"};
  return std::nullopt;
}

std::optional<FileReplaceFailure> FileReplaceWriter::Commit() {
  if (auto failure = Close()) {
    Abandon();
    return failure;
  }
  std::error_code error;
  fs::rename(m_temporary, m_path, error);
  if (error) {
    Abandon();
    return FileReplaceFailure{FileReplaceFailure::Step::Rename, error.message()};
  }
  // With the name cleared, the destructor's Abandon finds nothing to remove.
  m_temporary.clear();
  return std::nullopt;
}

// Both fields are reset as they are used, so repeated calls do nothing more.
void FileReplaceWriter::Abandon() {
  if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
  if (!m_temporary.empty()) RemoveQuietly(std::exchange(m_temporary, {}));
}

}  // namespace platform
