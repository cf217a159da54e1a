#pragma once

// Reading a whole file into memory, with the reason when it cannot be read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Why a whole file could not be read.
enum class FileReadFailure {
  NotFound,    // no file at the path (or no path)
  NotAFile,    // a folder (or, with FileKinds::PlainOnly, any entry that is not a plain file)
  Unreadable,  // it could not be opened, or reading it failed midway
};

// Which entries are read. A program given a path on its command line reads
// what a shell hands it (a pipe such as /dev/stdin or "<(...)", a device);
// the engine's file requests read plain files only, so that nothing in a
// content folder can keep a request waiting.
enum class FileKinds { AllButFolders, PlainOnly };

// "File not found", "Not a file" or "Cannot read the file".
std::string_view FileReadFailureText(FileReadFailure failure);

// Reads the whole file at `path`, byte for byte, into `out`. Answers none
// on success; on a failure `out` is left empty. A folder or a failing read
// is reported here, where reading through a stream iterator would throw
// from the middle of the read and a stream copy would give no bytes and no
// error.
std::optional<FileReadFailure> ReadWholeFile(const std::string& path, std::string& out,
                                             FileKinds kinds = FileKinds::AllButFolders);
std::optional<FileReadFailure> ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out,
                                             FileKinds kinds = FileKinds::AllButFolders);

}  // namespace platform
