#pragma once

// Process-unique change numbers that mark a collection in one state, taken by
// each thread in blocks.

#include <cstdint>

namespace platform {

// Numbers that are unique in the process and never 0, for marking one
// object in one state: a collection takes a new one at every change, so
// that equal numbers mean the same collection, unchanged, also across
// collections that one memory address held in turn. Every thread takes
// them in blocks, so that taking one costs no synchronisation.
std::uint64_t TakeChangeNumberBlock();
inline constexpr std::uint64_t kChangeNumberBlock = 1u << 16;
inline std::uint64_t NextChangeNumber() noexcept {
  thread_local std::uint64_t next = 0;
  thread_local std::uint64_t end = 0;
  if (next == end) [[unlikely]] {
    next = TakeChangeNumberBlock();
    end = next + kChangeNumberBlock;
  }
  return next++;
}

}  // namespace platform
