#include "platform/core/FileReplace.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

void RemoveQuietly(const std::string& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace

std::optional<FileReplaceFailure> ReplaceFiles(std::span<const FileReplacement> files, MissingFolders folders) {
  using Step = FileReplaceFailure::Step;
  std::vector<std::string> written;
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
    written.push_back(temporary);
    out.write(file.text.data(), static_cast<std::streamsize>(file.text.size()));
    out.close();
    if (!out) return abandon(Step::Write, "the temporary file could not be written");
  }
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

}  // namespace platform
