#pragma once

// The content author's check of a case or state machine archive: read as the
// game reads it, the first error reported with its entry and position.

#include <string>
#include <string_view>

#include "platform/core/TypeInfo.h"

namespace content {

// What checking a case archive (".kxc") or a state machine archive
// (".kcf") found.
struct ArchiveReport {
  bool ok = false;
  // The entry where the first error lies ("" for the archive itself) and,
  // inside a nested state machine archive, its entry.
  std::string entry;
  std::string innerEntry;
  // Position inside an XML entry (1-based; 0 when unknown).
  int line = 0;
  int column = 0;
  std::string message;
};

// True for a file name ending ".kxc" or ".kcf".
bool IsArchiveFile(std::string_view file);

// Reads the bytes exactly as the game's reader does (a state machine
// archive when `stateMachine`), and checks the layout of every picture.
// Never throws for bad input: the first error is in the report.
ArchiveReport CheckCaseArchive(const platform::ByteArray& bytes, bool stateMachine);

// "<file>!<entry>[!<inner entry>][:<line>:<column>]: <message>".
std::string FormatArchiveError(std::string_view file, const ArchiveReport& report);

}  // namespace content
