#pragma once

// A fresh folder below the system's temporary folder for one test, removed
// with everything in it when the test ends.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/testing/FileText.h"

namespace platform::testing {

class TempFolder {
public:
  // The folder's name holds the process id and `name`, so that test
  // programs running side by side keep apart.
  explicit TempFolder(std::string_view name)
      : m_path(std::filesystem::temp_directory_path() /
               ("na_" + std::string(name) + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string Path() const { return m_path.string(); }
  std::string Path(std::string_view relative) const { return (m_path / relative).string(); }

  // Writes bytes to the file at relative, creating its folders.
  void Write(std::string_view relative, std::string_view bytes) const {
    const auto file = m_path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // The bytes of the file at relative; empty when it cannot be read.
  std::string Read(std::string_view relative) const { return FileText(Path(relative)); }

private:
  std::filesystem::path m_path;
};

}  // namespace platform::testing
