// The default ordering of texts: letters by base letter, then accent, then
// letter case, over the whole texts; digits before letters.

#include <cstdint>
#include <vector>

#include "platform/core/Ascii.h"
#include "platform/core/Text.h"
#include "scripting/qsl/Operators.h"

namespace qsl {

namespace {

// The collation weights of one character: the base letter, the accent and
// the case, compared in that order over the whole texts.
struct Weight {
  std::uint32_t primary;
  std::uint8_t secondary;
  std::uint8_t tertiary;
};

constexpr std::uint32_t kDigitBase = 0x1000;
constexpr std::uint32_t kLetterBase = 0x2000;
constexpr std::uint32_t kOtherBase = 0x10000;

std::uint32_t Letter(char lower) { return kLetterBase + static_cast<std::uint32_t>(lower - 'a'); }

// Latin-1 letters: base letter, accent number and case.
bool LatinWeight(char32_t c, std::vector<Weight>& out) {
  struct Entry {
    char32_t from, to;
    char base;
  };
  static const Entry table[] = {
      {0xC0, 0xC5, 'a'}, {0xC7, 0xC7, 'c'}, {0xC8, 0xCB, 'e'}, {0xCC, 0xCF, 'i'}, {0xD1, 0xD1, 'n'},
      {0xD2, 0xD6, 'o'}, {0xD8, 0xD8, 'o'}, {0xD9, 0xDC, 'u'}, {0xDD, 0xDD, 'y'},
  };
  if (c == 0xDF) {  // sharp s sorts as "ss"
    out.push_back({Letter('s'), 1, 0});
    out.push_back({Letter('s'), 1, 0});
    return true;
  }
  const bool lower = c >= 0xE0 && c <= 0xFF && c != 0xF7;
  const char32_t upper = lower ? c - 0x20 : c;
  if (c == 0xFF) {
    out.push_back({Letter('y'), 5, 0});
    return true;
  }
  for (const auto& e : table) {
    if (upper >= e.from && upper <= e.to) {
      out.push_back({Letter(e.base), static_cast<std::uint8_t>(1 + upper - e.from), static_cast<std::uint8_t>(lower ? 0 : 1)});
      return true;
    }
  }
  return false;
}

std::vector<Weight> Weights(std::string_view s) {
  std::vector<Weight> out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    const char32_t c = platform::DecodeUtf8(s, pos);
    if (c >= 'a' && c <= 'z') {
      out.push_back({Letter(static_cast<char>(c)), 0, 0});
    } else if (c >= 'A' && c <= 'Z') {
      out.push_back({Letter(platform::AsciiLower(static_cast<char>(c))), 0, 1});
    } else if (c >= '0' && c <= '9') {
      out.push_back({kDigitBase + static_cast<std::uint32_t>(c - '0'), 0, 0});
    } else if (c < 0x80) {
      out.push_back({static_cast<std::uint32_t>(c), 0, 0});
    } else if (!(c >= 0xC0 && c <= 0xFF && LatinWeight(c, out))) {
      out.push_back({kOtherBase + static_cast<std::uint32_t>(c), 0, 0});
    }
  }
  return out;
}

}  // namespace

int CompareText(std::string_view a, std::string_view b) {
  if (a == b) return 0;
  const auto wa = Weights(a), wb = Weights(b);
  const size_t n = wa.size() < wb.size() ? wa.size() : wb.size();
  for (size_t i = 0; i < n; ++i)
    if (wa[i].primary != wb[i].primary) return wa[i].primary < wb[i].primary ? -1 : 1;
  if (wa.size() != wb.size()) return wa.size() < wb.size() ? -1 : 1;
  for (size_t i = 0; i < n; ++i)
    if (wa[i].secondary != wb[i].secondary) return wa[i].secondary < wb[i].secondary ? -1 : 1;
  for (size_t i = 0; i < n; ++i)
    if (wa[i].tertiary != wb[i].tertiary) return wa[i].tertiary < wb[i].tertiary ? -1 : 1;
  return a < b ? -1 : 1;
}

}  // namespace qsl
