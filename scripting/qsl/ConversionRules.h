#pragma once

// The conversion rules that the operators share with the conversions of
// values (Conversions.cpp): their failures (raised through the raise point
// of RaisePoint.h) and the conversions to the comparison types.

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Numbers.h"
#include "scripting/qsl/RaisePoint.h"
#include "scripting/qsl/Value.h"

namespace qsl::detail {

// "Invalid cast from '<from>' to '<to>'."
[[noreturn]] void FailCast(ValueKind from, const char* to);
// "The input string '<text>' was not in a correct format."
[[noreturn]] void FailFormat(std::string_view text);
// "Value was either too large or too small for <type>."
[[noreturn]] void FailRange(const char* type);
// "Attempted to divide by zero."
[[noreturn]] void FailDivideByZero();

// Round half to even, then range check, as integer conversions of reals do.
template <class Int>
bool RealToInt(double v, Int& out) {
  if (std::isnan(v)) return false;
  const double r = platform::num::RoundHalfEven(v);
  // Both bounds are exact powers of two in double.
  const double lo = -std::ldexp(1.0, static_cast<int>(sizeof(Int) * 8 - 1));
  if (r < lo || r >= -lo) return false;
  out = static_cast<Int>(r);
  return true;
}

// The value converted to the comparison type; failures as the conversions
// of the language.
std::int64_t ConvertInt64(const Value& v);
std::int32_t ConvertInt32(const Value& v);
float ConvertSingle(const Value& v);
Decimal ConvertDecimal(const Value& v);
DateTime ConvertDateTime(const Value& v);

}  // namespace qsl::detail
