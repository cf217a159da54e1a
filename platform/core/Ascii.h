#pragma once

// ASCII letter case, the blank-character sets of the text forms, and a
// byte-wise text equality for short names.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {

// The blank sets. They differ on purpose, each being the rule of its text
// form, so a reader names the set it follows:
//  - Xml: space, tab, line feed, carriage return, the white space of XML
//    (around scalar texts and in the date and time forms of the records);
//  - Script: the Xml set and form feed, the blanks that separate the tokens
//    of scripts (and so the blanks around date texts read by scripts);
//  - Number: space and tab to carriage return (vertical tab and form feed
//    included), the blanks allowed around numbers and truth values read from
//    script texts in the invariant culture.
enum class BlankSet { Xml, Script, Number };

constexpr bool IsBlank(char c, BlankSet set) {
  switch (set) {
    case BlankSet::Xml: return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    case BlankSet::Script: return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    case BlankSet::Number: return c == ' ' || (c >= '\t' && c <= '\r');
  }
  return false;
}

// The text without the blanks of the set at both ends.
constexpr std::string_view TrimBlanks(std::string_view s, BlankSet set) {
  while (!s.empty() && IsBlank(s.front(), set)) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back(), set)) s.remove_suffix(1);
  return s;
}

namespace detail {
// Whether n bytes (sizeof(Word) <= n <= 2 * sizeof(Word)) agree, compared as
// their first and their last word, which overlap when n is short of two.
template <class Word>
inline bool EqualEnds(const char* a, const char* b, std::size_t n) noexcept {
  Word x0, y0, x1, y1;
  std::memcpy(&x0, a, sizeof(Word));
  std::memcpy(&y0, b, sizeof(Word));
  std::memcpy(&x1, a + n - sizeof(Word), sizeof(Word));
  std::memcpy(&y1, b + n - sizeof(Word), sizeof(Word));
  return ((x0 ^ y0) | (x1 ^ y1)) == 0;
}
}  // namespace detail

// Byte-wise equality of two texts, as ==, with the short texts that names
// are compared in at most two overlapping words instead of a library call.
inline bool EqualBytes(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n < 4) {
    for (std::size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  if (n > 16) return std::memcmp(a.data(), b.data(), n) == 0;
  if (n >= 8) return detail::EqualEnds<std::uint64_t>(a.data(), b.data(), n);
  return detail::EqualEnds<std::uint32_t>(a.data(), b.data(), n);
}

// "A" to "Z" as "a" to "z"; every other byte unchanged (UTF-8 sequences
// included).
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// Equality with ASCII letters compared regardless of case.
constexpr bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

}  // namespace platform
