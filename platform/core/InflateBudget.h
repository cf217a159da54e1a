#pragma once

// The bytes one archive read may inflate, which bound what a small archive
// packed to expand enormously can claim, and their text in errors.

#include <cstdint>
#include <string>

namespace platform {

// The bytes that one read of an archive may produce, counted over every
// entry the read inflates (nested archives and what is inflated inside them
// included) and every copy of inflated bytes the read hands out again. It
// bounds the memory that a small archive packed to expand a thousandfold can
// claim: readers check an entry's stated size against what remains before
// they inflate it, and stop once the output passes what remains, since the
// stated size is outside input.
//
// Not safe to share between threads; each read owns its own.
class InflateBudget {
public:
  // 512 MiB: far above any case archive of the game, far below what a
  // 32-bit count or the memory of a player's machine allows.
  static constexpr std::uint64_t kDefaultBytes = std::uint64_t{512} << 20;

  constexpr explicit InflateBudget(std::uint64_t bytes = kDefaultBytes) : m_limit(bytes) {}

  constexpr std::uint64_t Limit() const { return m_limit; }
  // What has been taken so far, and what is left.
  constexpr std::uint64_t Used() const { return m_used; }
  constexpr std::uint64_t Remaining() const { return m_limit - m_used; }
  // Of Used(), the bytes that were inflated (not copied).
  constexpr std::uint64_t Inflated() const { return m_inflated; }

  // Takes `bytes` from what remains; false, taking nothing, when fewer
  // remain. `inflated` tells inflated output from copies.
  constexpr bool Take(std::uint64_t bytes, bool inflated = true) {
    if (bytes > Remaining()) return false;
    m_used += bytes;
    if (inflated) m_inflated += bytes;
    return true;
  }

private:
  std::uint64_t m_limit;
  std::uint64_t m_used = 0;
  std::uint64_t m_inflated = 0;
};

// The budget as error texts name it: "512 MiB" for whole mebibytes, else
// "<n> bytes".
inline std::string BudgetText(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace platform
