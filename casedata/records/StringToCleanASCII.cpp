#include "casedata/records/StringToCleanASCII.h"

#include <algorithm>

#include "platform/core/Exception.h"

namespace {

// In UTF-8 every byte of a character beyond U+007F has its high bit set,
// and every byte of an ASCII character has it clear.
bool IsAscii(char c) { return (static_cast<unsigned char>(c) & 0x80u) == 0; }

}  // namespace

bool StringToCleanASCII::ContainsNonAsciiCharacters(std::string_view input) {
  return !std::all_of(input.begin(), input.end(), IsAscii);
}

std::string StringToCleanASCII::RemoveSpecialCharacters(std::string_view input) {
  std::string out;
  std::copy_if(input.begin(), input.end(), std::back_inserter(out), IsAscii);
  if (out.empty()) throw platform::Exception(std::string("XXXX"));
  return out;
}
