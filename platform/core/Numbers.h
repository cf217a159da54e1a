#pragma once

// Number text and number conversions. Nothing here goes through the C or C++
// locale: "." is always the decimal mark and there are no group separators.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::num {

// ---- Writing ---------------------------------------------------------------

// The general number text: the shortest digits that read back as the same
// value, laid out without exponent while the decimal point lies within the
// first 15 (double) or 7 (float) digit places, or within the digits when there
// are more, and not more than three zeros after the point; otherwise as
// "d.dddE+XX" with a signed exponent of at least two digits.
// Examples: 0.1 -> "0.1", 1e15 -> "1E+15", 1e-5 -> "1E-05", -0.0 -> "-0".
// The special values are "Infinity", "-Infinity" and "NaN".
std::string FormatGeneral(double value);
std::string FormatGeneral(float value);

// The XML form of a number: the general text with "INF", "-INF" and "NaN" for
// the special values. Reads back exactly through ParseXmlDouble/ParseXmlFloat.
std::string FormatXml(double value);
std::string FormatXml(float value);

// Decimal digits with "-" before a negative value.
std::string FormatInt(std::int64_t value);
std::string FormatUInt(std::uint64_t value);

// ---- Reading ---------------------------------------------------------------

// Why a number text could not be read.
enum class ParseStatus { Ok, Format, Overflow };

template <class T>
struct ParseResult {
  T value{};
  ParseStatus status = ParseStatus::Format;
  bool ok() const { return status == ParseStatus::Ok; }
};

// An XML Schema double or float: optional blanks (space, tab, CR, LF) around,
// an optional "+" or "-", digits with an optional "." and fraction (".5" and
// "5." are accepted), an optional exponent "E"/"e" with optional sign, or one
// of "INF", "+INF", "-INF", "NaN". Values beyond the range read as infinity
// of their sign, values below the smallest subnormal as zero of their sign;
// the float form rounds the text directly to single precision.
ParseResult<double> ParseXmlDouble(std::string_view text);
ParseResult<float> ParseXmlFloat(std::string_view text);

// A decimal integer with optional surrounding blanks (tab, LF, VT, FF, CR,
// space) and an optional leading "+" or "-". Overflow is reported apart from
// a malformed text.
ParseResult<std::int32_t> ParseInt32(std::string_view text);
ParseResult<std::int64_t> ParseInt64(std::string_view text);
ParseResult<std::uint16_t> ParseUInt16(std::string_view text);
ParseResult<std::uint32_t> ParseUInt32(std::string_view text);
ParseResult<std::uint64_t> ParseUInt64(std::string_view text);

// An XML Schema boolean: "true", "false", "1" or "0" with optional blanks.
ParseResult<bool> ParseXmlBool(std::string_view text);

// ---- Conversions -----------------------------------------------------------

// Rounds to `digits` decimal places, halves to the even neighbour, in the way
// of scaling by a power of ten, rounding to an integer and scaling back;
// values of magnitude 1e16 and above are returned unchanged (they carry no
// fraction). `digits` is clamped to 0..15.
double RoundHalfEven(double value, int digits);
// Rounds to the nearest integer value, halves to even.
double RoundHalfEven(double value);

// Conversion to an integer that is defined for every input: the value is
// truncated toward zero, NaN gives 0, and values beyond the target's range
// give the target's minimum or maximum.
std::int32_t FloatToInt32(double value);
std::int64_t FloatToInt64(double value);

}  // namespace platform::num
