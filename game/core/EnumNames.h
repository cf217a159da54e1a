#pragma once

// The name of an enumeration value from its table of names, or its number
// when outside the table.

#include <array>
#include <cstddef>
#include <string>

// The name of an enumeration value from its table of names in value order
// (values from 0); a value outside the table reads as its number, as the
// engine writes such values. The number's text lives until the next call on
// the same thread.
template <std::size_t N>
const char* EnumValueName(const std::array<const char*, N>& names, long long value) {
  if (value >= 0 && static_cast<unsigned long long>(value) < N) return names[static_cast<std::size_t>(value)];
  thread_local std::string number;
  number = std::to_string(value);
  return number.c_str();
}
