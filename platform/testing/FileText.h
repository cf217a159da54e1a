#pragma once

// Whole files in tests: golden files, shipped content and files a test wrote.

#include <string>

#include "platform/core/FileRead.h"

namespace platform::testing {

// The bytes of the file at path; empty when it cannot be read (the reader
// leaves it so, and the test then fails on what it compares the text with).
inline std::string FileText(const std::string& path) {
  std::string text;
  (void)platform::ReadWholeFile(path, text);
  return text;
}

}  // namespace platform::testing
