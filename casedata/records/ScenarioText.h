#pragma once

// Small text helpers for the scenario records' display texts and scripts:
// flags and joined lists.

#include <string>
#include <vector>

#include "casedata/base/Record.h"

// Pieces of the scenario records' display texts and scripts.
namespace casedata_detail {

// "true" or "false".
inline const char* Flag(bool value) { return value ? "true" : "false"; }

// The texts joined with "," and no blanks (null entries as nothing).
inline std::string JoinPlain(const std::vector<Str>& texts) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ',';
    if (texts[i]) out += *texts[i];
  }
  return out;
}

// Each text between single quotes, joined with "," (null entries as '').
inline std::string JoinQuoted(const std::vector<Str>& texts) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ',';
    out += '\'';
    if (texts[i]) out += *texts[i];
    out += '\'';
  }
  return out;
}

}  // namespace casedata_detail
