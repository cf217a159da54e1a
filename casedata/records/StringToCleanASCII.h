#pragma once

// Cleaning names down to ASCII, as image ids need them.

#include <string>
#include <string_view>

// Cleaning names down to ASCII, as image ids need them.
class StringToCleanASCII {
public:
  // True when the text holds a character outside U+0000..U+007F.
  static bool ContainsNonAsciiCharacters(std::string_view input);
  // The text without its characters outside U+0000..U+007F (dropped, not
  // replaced). Raises platform::Exception "XXXX" when nothing is left.
  static std::string RemoveSpecialCharacters(std::string_view input);
};
