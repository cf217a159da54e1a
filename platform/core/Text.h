#pragma once

// Text helpers: the nullable text Str, joining, Unicode blanks and trimming,
// UTF-8 decoding and encoding, and splitting.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A text that may be absent (null). UTF-8 inside; compared byte for byte.
using Str = std::optional<std::string>;

// True when the text is null or has no characters.
inline bool IsNullOrEmpty(const Str& s) { return !s || s->empty(); }
inline bool IsNullOrEmpty(const std::string& s) { return s.empty(); }

// The characters of a text, or the empty text for null.
inline const std::string& TextOf(const Str& s) {
  static const std::string empty;
  return s ? *s : empty;
}

namespace detail {
inline void AppendPart(std::string& out, const Str& s) {
  if (s) out += *s;
}
inline void AppendPart(std::string& out, std::string_view s) { out += s; }
inline void AppendPart(std::string& out, const std::string& s) { out += s; }
inline void AppendPart(std::string& out, const char* s) {
  if (s) out += s;
}
inline void AppendPart(std::string& out, char c) { out.push_back(c); }
}  // namespace detail

// Joins texts; a null part adds nothing.
template <class... Parts>
std::string Concat(const Parts&... parts) {
  std::string out;
  (detail::AppendPart(out, parts), ...);
  return out;
}

// Ordinal equality of two possibly-null texts: null equals only null.
inline bool OrdinalEquals(const Str& a, const Str& b) { return a == b; }

// ---- Unicode blanks ------------------------------------------------------

// True for the Unicode white-space characters: tab to carriage return, space,
// next line (U+0085), no-break space (U+00A0), ogham space mark (U+1680), the
// spaces U+2000 to U+200A, line and paragraph separator (U+2028, U+2029),
// narrow no-break space (U+202F), medium mathematical space (U+205F) and
// ideographic space (U+3000).
bool IsWhiteSpace(char32_t c);

// Removes leading and/or trailing Unicode white space from UTF-8 text.
// Invalid UTF-8 bytes are never removed.
std::string Trim(std::string_view s);
std::string TrimStart(std::string_view s);
std::string TrimEnd(std::string_view s);

// ---- UTF-8 ---------------------------------------------------------------

// Decodes one code point at `pos` and advances `pos` past it. An invalid or
// truncated sequence yields U+FFFD and advances by one byte.
char32_t DecodeUtf8(std::string_view s, size_t& pos);
// Appends the UTF-8 form of a code point (U+FFFD for invalid values).
void AppendUtf8(std::string& out, char32_t c);

// ---- Splitting -----------------------------------------------------------

// Splits at every occurrence of the separator; empty parts are kept, so
// "a..b" gives "a", "", "b" and "" gives one empty part.
std::vector<std::string> Split(std::string_view s, char separator);

}  // namespace platform
