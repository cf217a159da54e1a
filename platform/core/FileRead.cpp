/*
 * Reads a file into a string or a byte vector through one shared template. The path's kind is
 * settled before the file is opened, then the content is gathered block by block, and a failure
 * leaves the output empty.
 */
#include "platform/core/FileRead.h"

#include <filesystem>
#include <fstream>

namespace platform {

namespace {

template <class Bytes>
std::optional<FileReadFailure> ReadInto(const std::string& path, Bytes& out, FileKinds kinds) {
  namespace fs = std::filesystem;
  out.clear();
  if (path.empty()) return FileReadFailure::NotFound;
  std::error_code code;
  const fs::file_status status = fs::status(path, code);
  // Tested before the error code, which may also be set for a missing path and would turn NotFound
  // into Unreadable.
  if (status.type() == fs::file_type::not_found) return FileReadFailure::NotFound;
  if (code) return FileReadFailure::Unreadable;
  const bool plain = fs::is_regular_file(status);
  // Refused before opening, since opening a pipe can wait for a writer.
  if (fs::is_directory(status) || (!plain && kinds == FileKinds::PlainOnly)) return FileReadFailure::NotAFile;
  std::ifstream in(path, std::ios::binary);
  if (!in) return FileReadFailure::Unreadable;
  // Read in blocks to the end: the size known beforehand is only a hint
  // (the file may change meanwhile). istream::read turns a failing read
  // into the stream's bad state rather than an exception.
  if (plain) {
    const std::uintmax_t size = fs::file_size(path, code);
    if (!code && size > 0) out.reserve(static_cast<std::size_t>(size));
  }
  char block[16384];
  while (in) {
    in.read(block, sizeof block);
    // A short last block sets the stream's fail state yet still delivers bytes, so the count
    // decides. 40000 bytes arrive as 16384, 16384 and 7232.
    const std::streamsize n = in.gcount();
    if (n <= 0) break;
    out.insert(out.end(), block, block + n);
  }
  // Reaching the end sets only the eof and fail bits; bad means a real read error.
  if (in.bad()) {
    out.clear();
    return FileReadFailure::Unreadable;
  }
  return std::nullopt;
}

}  // namespace

std::string_view FileReadFailureText(FileReadFailure failure) {
  switch (failure) {
    case FileReadFailure::NotFound: return "File not found";
    case FileReadFailure::NotAFile: return "Not a file";
    case FileReadFailure::Unreadable: break;
  }
  return "Cannot read the file";
}

std::optional<FileReadFailure> ReadWholeFile(const std::string& path, std::string& out, FileKinds kinds) {
  return ReadInto(path, out, kinds);
}

std::optional<FileReadFailure> ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out,
                                             FileKinds kinds) {
  return ReadInto(path, out, kinds);
}

}  // namespace platform
