/*
 * Turns numbers into text and back, and rounds floating values or converts them to integers,
 * mostly through thin public wrappers over shared templates. Formatting extracts the shortest
 * digits and the position of the decimal point, then picks a plain or an exponent layout from
 * them. Floating reads check the spelling first and let std::from_chars compute the value, while
 * integer reads build it digit by digit. A ParseResult starts with status Format, so returning it
 * untouched reports malformed text.
 */
#include "platform/core/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/Ascii.h"

namespace platform::num {
namespace {

// Shortest round-trip digits of a finite, non-zero value, and the position of
// the decimal point relative to the first digit (digits "15", point 2 means
// 15; point -1 means 0.015).
struct Digits {
  std::string digits;
  int point = 0;
};

template <class F>
Digits ShortestDigits(F value) {
  char buf[64];
  // Scientific form "d.ddde[+-]xx" carries the shortest digits and exponent.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view s(buf, static_cast<size_t>(res.ptr - buf));
  Digits d;
  size_t e = s.find('e');
  for (size_t i = 0; i < e; ++i)
    if (s[i] >= '0' && s[i] <= '9') d.digits.push_back(s[i]);
  int exp = 0;
  // from_chars rejects a leading "+" but takes "-", so only the plus is skipped. For 15 the buffer
  // holds "1.5e+01", which gives digits "15", exponent 1 and point 2.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
  d.point = exp + 1;
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// The precision only steers the choice of layout and never drops a digit. The special values and
// zero return early and the sign is written first, so ShortestDigits gets a positive, finite
// value.
template <class F>
std::string FormatNumber(F value, int precision, const char* inf, const char* negInf) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? inf : negInf;
  std::string out;
  if (std::signbit(value)) out.push_back('-');
  if (value == 0) {
    out.push_back('0');
    return out;
  }
  Digits d = ShortestDigits(std::fabs(value));
  const int count = static_cast<int>(d.digits.size());
  // A value with more digits than the precision stays plain as long as its point lies within those
  // digits. With a single digit and precision 15, 1e14 has point 15 and prints in full, while 1e15
  // has point 16 and becomes "1E+15". At the small end 0.0001 has point -3 and stays plain;
  // 0.00001 has point -4 and does not.
  const int maxDigits = count > precision ? count : precision;
  if (d.point > maxDigits || d.point < -3) {
    out.push_back(d.digits[0]);
    if (count > 1) {
      out.push_back('.');
      out.append(d.digits, 1, std::string::npos);
    }
    int exp = d.point - 1;
    out.push_back('E');
    out.push_back(exp < 0 ? '-' : '+');
    std::string e = std::to_string(exp < 0 ? -exp : exp);
    if (e.size() < 2) out.push_back('0');
    out += e;
    return out;
  }
  if (d.point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-d.point), '0');
    out += d.digits;
    return out;
  }
  // A whole number: 1500 has digits "15" and point 4, so two zeros are appended.
  if (d.point >= count) {
    out += d.digits;
    out.append(static_cast<size_t>(d.point - count), '0');
    return out;
  }
  out.append(d.digits, 0, static_cast<size_t>(d.point));
  out.push_back('.');
  out.append(d.digits, static_cast<size_t>(d.point), std::string::npos);
  return out;
}


bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the XML Schema lexical form of a finite number (sign already
// removed) and estimates its decimal magnitude, so that an out-of-range
// result can be told apart as overflow or underflow.
bool CheckDecimalForm(std::string_view s, long long& magnitude, bool& allZero) {
  size_t i = 0;
  size_t intDigits = 0, fracDigits = 0;
  long long firstNonZero = 0;  // position of the first significant digit
  bool seen = false;
  allZero = true;
  while (i < s.size() && IsDigit(s[i])) {
    if (s[i] != '0' && !seen) {
      seen = true;
      firstNonZero = 0;
      allZero = false;
    }
    if (seen) ++firstNonZero;
    ++intDigits;
    ++i;
  }
  long long leadingFracZeros = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) {
      if (s[i] != '0' && !seen) {
        seen = true;
        allZero = false;
        firstNonZero = -leadingFracZeros;
      } else if (!seen) {
        ++leadingFracZeros;
      }
      ++fracDigits;
      ++i;
    }
  }
  // A digit is needed on at least one side of the point, so "." and "e5" fail here.
  if (intDigits + fracDigits == 0) return false;
  long long exp = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i >= s.size()) return false;
    while (i < s.size() && IsDigit(s[i])) {
      // Further digits are consumed but no longer added once exp reaches 100000000, so a very long
      // exponent cannot overflow. The caller only asks whether the magnitude is positive.
      if (exp < 100000000) exp = exp * 10 + (s[i] - '0');
      ++i;
    }
    if (neg) exp = -exp;
  }
  if (i != s.size()) return false;
  // The magnitude is the power of ten when the value is written as 0.d…: "123" gives 3, "0.05"
  // gives -1 and "0.05e3" gives 2.
  magnitude = firstNonZero + exp;
  return true;
}

template <class F>
ParseResult<F> ParseXmlFloating(std::string_view text) {
  ParseResult<F> r;
  std::string_view s = platform::TrimBlanks(text, platform::BlankSet::Xml);
  if (s == "NaN") return {std::numeric_limits<F>::quiet_NaN(), ParseStatus::Ok};
  if (s == "INF" || s == "+INF") return {std::numeric_limits<F>::infinity(), ParseStatus::Ok};
  if (s == "-INF") return {-std::numeric_limits<F>::infinity(), ParseStatus::Ok};
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  long long magnitude = 0;
  bool allZero = true;
  // Must run before from_chars, which on its own would also accept spellings such as "inf" and
  // "nan", or a second minus sign.
  if (!CheckDecimalForm(s, magnitude, allZero)) return r;
  F value{};
  auto res = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value unchanged here and does not tell which end of the range was
    // passed. "1e999" has magnitude 1000 and becomes infinity, "1e-999" has -998 and becomes zero;
    // the sign is applied below.
    value = (!allZero && magnitude > 0) ? std::numeric_limits<F>::infinity() : F(0);
  } else if (res.ec != std::errc() || res.ptr != s.data() + s.size()) {
    return r;
  }
  r.value = negative ? -value : value;
  r.status = ParseStatus::Ok;
  return r;
}

template <class T>
ParseResult<T> ParseInteger(std::string_view text) {
  ParseResult<T> r;
  std::string_view s = platform::TrimBlanks(text, platform::BlankSet::Number);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return r;
  // The whole text is checked before any arithmetic, so one that is both too long and malformed
  // reports Format, not Overflow.
  for (char c : s)
    if (!IsDigit(c)) return r;
  // Accumulate toward the sign, so that the minimum value fits.
  T value = 0;
  for (char c : s) {
    T digit = static_cast<T>(c - '0');
    if (negative) {
      if constexpr (std::numeric_limits<T>::is_signed) {
        // The test comes before the multiplication, so the value itself never overflows. For int32
        // at -214748364, digit 8 gives the bound -2147483640 / 10 = -214748364 and is accepted,
        // reaching the minimum; digit 9 gives -214748363 and reports Overflow.
        if (value < (std::numeric_limits<T>::min() + digit) / 10) return {0, ParseStatus::Overflow};
        value = static_cast<T>(value * 10 - digit);
      } else {
        // An unsigned type takes a minus sign only before zeros: "-0" reads as 0, while "-5" is
        // Overflow rather than Format.
        if (value != 0 || digit != 0) return {0, ParseStatus::Overflow};
      }
    } else {
      if (value > (std::numeric_limits<T>::max() - digit) / 10) return {0, ParseStatus::Overflow};
      value = static_cast<T>(value * 10 + digit);
    }
  }
  return {value, ParseStatus::Ok};
}

template <class I>
I Saturate(double value) {
  if (std::isnan(value)) return 0;
  double t = std::trunc(value);
  // The bounds as doubles: the minimum is exact, the maximum + 1 is exact.
  constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
  // Negating the minimum gives maximum + 1 only for signed types, so this template must not be
  // used with unsigned ones.
  constexpr double hiPlusOne = -lo;
  if (t < lo) return std::numeric_limits<I>::min();
  // The int64 maximum has no exact double, hence the comparison with 2^63 by >=. Both range checks
  // must precede the cast, which is undefined for values that do not fit.
  if (t >= hiPlusOne) return std::numeric_limits<I>::max();
  return static_cast<I>(t);
}

}  // namespace

std::string FormatGeneral(double value) { return FormatNumber(value, 15, "Infinity", "-Infinity"); }
std::string FormatGeneral(float value) { return FormatNumber(value, 7, "Infinity", "-Infinity"); }
std::string FormatXml(double value) { return FormatNumber(value, 15, "INF", "-INF"); }
std::string FormatXml(float value) { return FormatNumber(value, 7, "INF", "-INF"); }

std::string FormatInt(std::int64_t value) { return std::to_string(value); }
std::string FormatUInt(std::uint64_t value) { return std::to_string(value); }

ParseResult<double> ParseXmlDouble(std::string_view text) { return ParseXmlFloating<double>(text); }
ParseResult<float> ParseXmlFloat(std::string_view text) { return ParseXmlFloating<float>(text); }

ParseResult<std::int32_t> ParseInt32(std::string_view text) { return ParseInteger<std::int32_t>(text); }
ParseResult<std::int64_t> ParseInt64(std::string_view text) { return ParseInteger<std::int64_t>(text); }
ParseResult<std::uint16_t> ParseUInt16(std::string_view text) { return ParseInteger<std::uint16_t>(text); }
ParseResult<std::uint32_t> ParseUInt32(std::string_view text) { return ParseInteger<std::uint32_t>(text); }
ParseResult<std::uint64_t> ParseUInt64(std::string_view text) { return ParseInteger<std::uint64_t>(text); }

ParseResult<bool> ParseXmlBool(std::string_view text) {
  std::string_view s = platform::TrimBlanks(text, platform::BlankSet::Xml);
  if (s == "true" || s == "1") return {true, ParseStatus::Ok};
  if (s == "false" || s == "0") return {false, ParseStatus::Ok};
  return {};
}

// Follows the current floating-point rounding mode; in the default one 2.5 gives 2 and 3.5 gives
// 4.
double RoundHalfEven(double value) { return std::nearbyint(value); }

double RoundHalfEven(double value, int digits) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (digits < 0) digits = 0;
  if (digits > 15) digits = 15;
  if (!(std::fabs(value) < 1e16)) return value;  // also passes NaN through
  // For example, 0.125 with two digits scales to 12.5, rounds to 12 and returns 0.12.
  const double p = kPowers[digits];
  // nearbyint rounds halves to even in the default rounding mode.
  return std::nearbyint(value * p) / p;
}

std::int32_t FloatToInt32(double value) { return Saturate<std::int32_t>(value); }
std::int64_t FloatToInt64(double value) { return Saturate<std::int64_t>(value); }

}  // namespace platform::num
