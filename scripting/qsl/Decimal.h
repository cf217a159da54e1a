#pragma once

// Decimal: the exact decimal numbers of script values, with their arithmetic
// and text forms.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qsl {

__extension__ typedef unsigned __int128 UInt128;

// An exact decimal number: a 96-bit magnitude, a sign and a scale of 0 to 28
// decimal places (value = ±magnitude / 10^scale). The scale is kept as the
// arithmetic gives it, so 3.5 × 2 is 7.0 and prints so.
//
// Results that need more than 96 bits or more than 28 places are rounded to
// fit, halves to even; a result whose integer part does not fit fails with
// Status::Overflow. The operations never throw; the caller turns a status
// into its own error.
class Decimal {
public:
  static constexpr int kMaxScale = 28;
  // 2^96 - 1, the largest magnitude.
  static constexpr UInt128 kMaxMagnitude = (static_cast<UInt128>(1) << 96) - 1;

  enum class Status { Ok, Overflow, DivideByZero };

  // Zero with scale 0.
  constexpr Decimal() = default;
  static Decimal FromInt64(std::int64_t value);
  // Nullopt when the magnitude exceeds 96 bits or the scale lies outside 0..28.
  static std::optional<Decimal> FromParts(UInt128 magnitude, bool negative, int scale);

  // Optional blanks, an optional "+" or "-", digits with an optional "." and
  // fraction (".5" and "5." are accepted), optional blanks; no exponent and
  // no group separators. Places beyond what fits are rounded, halves to even.
  // Nullopt for a malformed text or an integer part that does not fit.
  static std::optional<Decimal> Parse(std::string_view text);
  // The value rounded to 15 (double) or 7 (single) significant digits, with
  // trailing zeros of the fraction dropped. Nullopt for NaN, infinities and
  // magnitudes that do not fit.
  static std::optional<Decimal> FromDouble(double value);
  static std::optional<Decimal> FromSingle(float value);

  UInt128 Magnitude() const { return (static_cast<UInt128>(m_hi) << 64) | m_lo; }
  bool Negative() const { return m_negative; }
  int Scale() const { return m_scale; }
  bool IsZero() const { return m_lo == 0 && m_hi == 0; }

  // Digits with "." before the last Scale() of them and "-" for a negative,
  // non-zero value: 7.0, -0.25, 100. Zero never shows a sign.
  std::string ToString() const;
  // The nearest double.
  double ToDouble() const;
  // Rounded to an integer, halves to even; nullopt when it does not fit.
  std::optional<std::int64_t> ToInt64() const;

  static Status Add(const Decimal& a, const Decimal& b, Decimal& out);
  static Status Subtract(const Decimal& a, const Decimal& b, Decimal& out);
  static Status Multiply(const Decimal& a, const Decimal& b, Decimal& out);
  // The exact quotient when it fits, else the quotient rounded to the
  // places that fit (at most 28).
  static Status Divide(const Decimal& a, const Decimal& b, Decimal& out);
  // a - b × trunc(a / b): the sign of a, the larger of the two scales.
  static Status Remainder(const Decimal& a, const Decimal& b, Decimal& out);
  // -a.
  Decimal Negated() const;

  // Value order: -1, 0 or 1. Scale does not matter (1.0 equals 1).
  static int Compare(const Decimal& a, const Decimal& b);

private:
  std::uint64_t m_lo = 0;
  std::uint32_t m_hi = 0;
  std::uint8_t m_scale = 0;
  bool m_negative = false;
};

}  // namespace qsl
