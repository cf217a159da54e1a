#pragma once

// Small helpers of the case engine's log and debug texts.

#include <cstdint>
#include <string>

namespace casedata_engine {

// Booleans as the engine writes them: "True", "False".
inline const char* BoolText(bool value) { return value ? "True" : "False"; }

// ts - enter in 64 bits, so that no stored entry time overflows.
inline std::int64_t Elapsed(int ts, int enter) {
  return static_cast<std::int64_t>(ts) - static_cast<std::int64_t>(enter);
}

}  // namespace casedata_engine
