/*
 * Computes with decimals held as a 96-bit magnitude, a sign and a scale of 0 to 28 decimal places.
 * Most operations build their result in the wider U256, then hand it to Normalize, which drops
 * surplus digits, rounds half to even and reports overflow. Operands of different scales are first
 * brought to the larger one by Aligned, so that their magnitudes can be added, compared or divided
 * as integers. FromParts is the gate through which finished values pass; it checks the limits and
 * keeps zero free of a minus sign.
 */
#include "scripting/qsl/Decimal.h"

#include <charconv>
#include <cmath>

#include "platform/core/Ascii.h"
#include "platform/core/Numbers.h"

namespace qsl {
namespace {

// A 256-bit unsigned integer: room for a 96-bit magnitude scaled by 10^28
// (aligning two scales) or multiplied by another 96-bit magnitude.
struct U256 {
  std::uint64_t w[4] = {0, 0, 0, 0};  // least significant first

  static U256 From(UInt128 v) {
    U256 r;
    r.w[0] = static_cast<std::uint64_t>(v);
    r.w[1] = static_cast<std::uint64_t>(v >> 64);
    return r;
  }
  bool IsZero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
  // 96 bits are all of w[0] and the low half of w[1].
  bool FitsMagnitude() const { return w[3] == 0 && w[2] == 0 && (w[1] >> 32) == 0; }
  UInt128 Low128() const { return (static_cast<UInt128>(w[1]) << 64) | w[0]; }
  bool Odd() const { return (w[0] & 1) != 0; }
  // False when the product leaves 256 bits.
  bool MulSmall(std::uint64_t m) {
    UInt128 carry = 0;
    for (auto& word : w) {
      // Cannot overflow: the largest product of two 64-bit words plus a 64-bit carry stays below
      // 2^128. When the method returns false, the words already hold the truncated product.
      UInt128 p = static_cast<UInt128>(word) * m + carry;
      word = static_cast<std::uint64_t>(p);
      carry = p >> 64;
    }
    return carry == 0;
  }
  void AddSmall(std::uint64_t a) {
    for (auto& word : w) {
      std::uint64_t before = word;
      word += a;
      // A sum smaller than the old word means that it wrapped, and then 1 is carried into the next
      // word.
      if (word >= before) return;
      a = 1;
    }
  }
  // Divides in place; returns the remainder.
  std::uint64_t DivSmall(std::uint64_t d) {
    UInt128 rem = 0;
    for (int i = 3; i >= 0; --i) {
      // The remainder is below d, so each quotient fits one word. d must not be 0.
      UInt128 cur = (rem << 64) | w[i];
      w[i] = static_cast<std::uint64_t>(cur / d);
      rem = cur % d;
    }
    return static_cast<std::uint64_t>(rem);
  }
  static int Compare(const U256& a, const U256& b) {
    for (int i = 3; i >= 0; --i)
      if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
    return 0;
  }
  // a + b; both callers stay far below 2^256.
  static U256 Add(const U256& a, const U256& b) {
    U256 r;
    std::uint64_t carry = 0;
    for (int i = 0; i < 4; ++i) {
      UInt128 s = static_cast<UInt128>(a.w[i]) + b.w[i] + carry;
      r.w[i] = static_cast<std::uint64_t>(s);
      carry = static_cast<std::uint64_t>(s >> 64);
    }
    return r;
  }
  // a - b for a >= b.
  static U256 Sub(const U256& a, const U256& b) {
    U256 r;
    std::uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint64_t x = a.w[i], y = b.w[i];
      std::uint64_t d = x - y - borrow;
      // The second case matters when the words are equal but a borrow is pending: 5 - 5 - 1 wraps
      // and must borrow again.
      borrow = (x < y || (x == y && borrow)) ? 1 : 0;
      r.w[i] = d;
    }
    return r;
  }
  static U256 Mul(UInt128 a, UInt128 b) {
    const std::uint64_t a0 = static_cast<std::uint64_t>(a), a1 = static_cast<std::uint64_t>(a >> 64);
    const std::uint64_t b0 = static_cast<std::uint64_t>(b), b1 = static_cast<std::uint64_t>(b >> 64);
    U256 r;
    const std::uint64_t as[2] = {a0, a1}, bs[2] = {b0, b1};
    for (int i = 0; i < 2; ++i) {
      UInt128 carry = 0;
      for (int j = 0; j < 2; ++j) {
        // At its largest this sum is exactly 2^128 - 1, so it still fits.
        UInt128 p = static_cast<UInt128>(as[i]) * bs[j] + r.w[i + j] + carry;
        r.w[i + j] = static_cast<std::uint64_t>(p);
        carry = p >> 64;
      }
      r.w[i + 2] += static_cast<std::uint64_t>(carry);
    }
    return r;
  }
  bool Bit(int i) const { return (w[i / 64] >> (i % 64)) & 1; }
  void ShiftLeft1() {
    // Goes from the top word down, because each word needs the old top bit of the one below it.
    for (int i = 3; i > 0; --i) w[i] = (w[i] << 1) | (w[i - 1] >> 63);
    w[0] <<= 1;
  }
  // a mod b for b != 0, by binary long division.
  static U256 Mod(const U256& a, const U256& b) {
    U256 r;
    for (int i = 255; i >= 0; --i) {
      r.ShiftLeft1();
      if (a.Bit(i)) r.w[0] |= 1;
      // The remainder is below b before each step, so after doubling and adding one bit it is
      // below 2b, and a single subtraction is enough.
      if (Compare(r, b) >= 0) r = Sub(r, b);
    }
    return r;
  }
};

constexpr UInt128 Pow10(int n) {
  UInt128 r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

// The magnitude of d scaled up to `scale` places (scale >= d's scale).
U256 Aligned(const Decimal& d, int scale) {
  U256 m = U256::From(d.Magnitude());
  // 1.5 (15 at scale 1) aligned to 3 places becomes 1500. A 96-bit magnitude times at most 10^28
  // stays below 2^190, so the result of MulSmall needs no check.
  for (int s = d.Scale(); s < scale; ++s) m.MulSmall(10);
  return m;
}

// Brings an exact result (magnitude, scale, sign, and whether non-zero digits
// were already dropped below the magnitude) into range: at most 28 places and
// 96 bits, rounding halves to even.
Decimal::Status Normalize(U256 mag, int scale, bool negative, bool sticky, Decimal& out) {
  // Digits go one at a time, but rounding waits until enough are gone, so that the value is
  // rounded once. Dropping one digit from 25 gives 2 (a tie, already even) and from 35 gives 4;
  // with `sticky` set, 25 gives 3, because the value lies above the tie.
  int lastDigit = 0;
  bool reduced = false;
  for (;;) {
    while (scale > Decimal::kMaxScale || !mag.FitsMagnitude()) {
      // With no decimal places left to give up, the whole part itself is too large.
      if (scale == 0) return Decimal::Status::Overflow;
      // The digit dropped before this one now lies below the rounding digit, so it only counts as
      // zero or not. On the first drop of a pass there is none, hence the test of `reduced`.
      if (reduced) sticky = sticky || lastDigit != 0;
      lastDigit = static_cast<int>(mag.DivSmall(10));
      --scale;
      reduced = true;
    }
    if (!reduced) break;
    reduced = false;
    const bool up = lastDigit > 5 || (lastDigit == 5 && (sticky || mag.Odd()));
    if (!up) break;
    mag.AddSmall(1);
    // Rounding up may carry into a 97th bit; then one more place goes.
    if (mag.FitsMagnitude()) break;
    // The magnitude is now exactly 2^96, with nothing below it. The next pass drops its last
    // digit, a 6, and rounds up again.
    sticky = false;
  }
  // FromParts cannot refuse here: the loop has enforced both upper limits, and callers pass no
  // negative scale.
  out = *Decimal::FromParts(mag.Low128(), negative, scale);
  return Decimal::Status::Ok;
}

std::string MagnitudeDigits(UInt128 m) {
  if (m == 0) return "0";
  // A 128-bit number has at most 39 digits. They come out lowest first and are reversed below.
  char buf[40];
  int n = 0;
  while (m != 0) {
    buf[n++] = static_cast<char>('0' + static_cast<int>(m % 10));
    m /= 10;
  }
  std::string s;
  s.reserve(static_cast<size_t>(n));
  while (n > 0) s.push_back(buf[--n]);
  return s;
}

// Decimal of a binary floating value rounded to `digits` significant digits.
std::optional<Decimal> FromBinary(double value, int digits) {
  if (!std::isfinite(value)) return std::nullopt;
  if (value == 0) return Decimal();
  char buf[64];
  // One digit stands before the point, so digits - 1 after it give `digits` significant ones. The
  // single 0.1 prints as 1.000000e-01, giving magnitude 1000000 and scale 6 + 1 = 7; cutting the
  // zeros at the end leaves 0.1.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits - 1);
  std::string_view s(buf, static_cast<size_t>(res.ptr - buf));
  bool negative = false;
  size_t i = 0;
  if (s[i] == '-') {
    negative = true;
    ++i;
  }
  UInt128 mag = 0;
  int count = 0;
  for (; i < s.size() && s[i] != 'e'; ++i) {
    if (s[i] == '.') continue;
    mag = mag * 10 + static_cast<UInt128>(s[i] - '0');
    ++count;
  }
  int exp = 0;
  const char* e = s.data() + i + 1;
  // std::from_chars accepts a minus sign but no plus sign.
  if (*e == '+') ++e;
  std::from_chars(e, s.data() + s.size(), exp);
  // value = mag × 10^(exp - (count - 1))
  int scale = (count - 1) - exp;
  // Such a value is at least 10^29, above the largest 96-bit magnitude of about 7.9 × 10^28.
  if (scale < -28) return std::nullopt;
  // With at most 15 digits the value is below 10^-45, far under half of the last decimal place, so
  // it rounds to zero.
  if (scale > 60) return Decimal();
  U256 m = U256::From(mag);
  for (; scale < 0; ++scale)
    if (!m.MulSmall(10)) return std::nullopt;
  Decimal out;
  if (Normalize(m, scale, negative, false, out) != Decimal::Status::Ok) return std::nullopt;
  // Drop the trailing zeros of the fraction that the fixed digit count left.
  UInt128 mm = out.Magnitude();
  int sc = out.Scale();
  // Stops at scale 0, so the zeros of a whole number such as 100 stay.
  while (sc > 0 && mm % 10 == 0) {
    mm /= 10;
    --sc;
  }
  return Decimal::FromParts(mm, out.Negative(), sc);
}

}  // namespace

Decimal Decimal::FromInt64(std::int64_t value) {
  const bool negative = value < 0;
  // Negating through unsigned keeps INT64_MIN defined.
  const std::uint64_t mag = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  return *FromParts(mag, negative, 0);
}

std::optional<Decimal> Decimal::FromParts(UInt128 magnitude, bool negative, int scale) {
  if (magnitude > kMaxMagnitude || scale < 0 || scale > kMaxScale) return std::nullopt;
  Decimal d;
  d.m_lo = static_cast<std::uint64_t>(magnitude);
  d.m_hi = static_cast<std::uint32_t>(magnitude >> 64);
  d.m_scale = static_cast<std::uint8_t>(scale);
  // Zero never takes a sign here, whatever the caller asks for.
  d.m_negative = negative && magnitude != 0;
  return d;
}

// Takes a sign, digits and one point, with blanks around. ".5" and "5." are read; "1e3" and
// "1,000" give nullopt. Zeros after the point are kept as scale, so "1.50" stays "1.50".
std::optional<Decimal> Decimal::Parse(std::string_view text) {
  size_t i = 0, n = text.size();
  while (i < n && platform::IsBlank(text[i], platform::BlankSet::Number)) ++i;
  while (n > i && platform::IsBlank(text[n - 1], platform::BlankSet::Number)) --n;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  U256 mag;
  int scale = 0;
  bool sticky = false, anyDigit = false, point = false;
  bool full = false;  // no further digit fits the 256-bit accumulator
  for (; i < n; ++i) {
    const char c = text[i];
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    anyDigit = true;
    const int digit = c - '0';
    if (!point) {
      // Integer digits: beyond 2^200 the value can never fit 96 bits.
      if (!mag.MulSmall(10)) return std::nullopt;
      mag.AddSmall(static_cast<std::uint64_t>(digit));
      if (mag.w[3] >> 8) return std::nullopt;
      continue;
    }
    if (full || scale >= 60) {
      full = true;
      // Digits beyond 60 places are no longer stored, but a non-zero one can still break a tie in
      // Normalize.
      sticky = sticky || digit != 0;
      continue;
    }
    mag.MulSmall(10);
    mag.AddSmall(static_cast<std::uint64_t>(digit));
    ++scale;
  }
  // Refuses an empty text, a lone sign and a lone point.
  if (!anyDigit) return std::nullopt;
  Decimal out;
  if (Normalize(mag, scale, negative, sticky, out) != Status::Ok) return std::nullopt;
  return out;
}

// Cutting to 15 digits removes binary noise: the double sum of 0.1 and 0.2 becomes 0.3. A single
// is good for 7 digits.
std::optional<Decimal> Decimal::FromDouble(double value) { return FromBinary(value, 15); }
std::optional<Decimal> Decimal::FromSingle(float value) { return FromBinary(static_cast<double>(value), 7); }

std::string Decimal::ToString() const {
  std::string digits = MagnitudeDigits(Magnitude());
  const size_t scale = m_scale;
  // Ensures a digit before the point: magnitude 5 at scale 3 is padded to "0005" and printed as
  // "0.005".
  if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
  std::string out;
  if (m_negative && !IsZero()) out.push_back('-');
  out.append(digits, 0, digits.size() - scale);
  if (scale > 0) {
    out.push_back('.');
    out.append(digits, digits.size() - scale, scale);
  }
  return out;
}

double Decimal::ToDouble() const {
  // Through the text, so the double is the correctly rounded one.
  return platform::num::ParseXmlDouble(ToString()).value;
}

std::optional<std::int64_t> Decimal::ToInt64() const {
  const UInt128 p = Pow10(m_scale);
  UInt128 q = Magnitude() / p;
  const UInt128 r = Magnitude() % p;
  const UInt128 twice = r * 2;
  // Rounds half to even: 2.5 gives quotient 2 and remainder 5, a tie on an even number, so 2
  // stays; 3.5 becomes 4.
  if (twice > p || (twice == p && (q & 1))) ++q;
  if (m_negative) {
    // The negative side reaches one further, to 2^63. Negating as unsigned below keeps that value
    // defined.
    if (q > static_cast<UInt128>(INT64_MAX) + 1) return std::nullopt;
    return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(q));
  }
  if (q > static_cast<UInt128>(INT64_MAX)) return std::nullopt;
  return static_cast<std::int64_t>(q);
}

namespace {

Decimal::Status AddSigned(const Decimal& a, bool bNegative, const Decimal& b, Decimal& out) {
  const int scale = a.Scale() > b.Scale() ? a.Scale() : b.Scale();
  const U256 x = Aligned(a, scale), y = Aligned(b, scale);
  if (a.Negative() == bNegative) return Normalize(U256::Add(x, y), scale, a.Negative(), false, out);
  const int c = U256::Compare(x, y);
  if (c >= 0) return Normalize(U256::Sub(x, y), scale, a.Negative(), false, out);
  return Normalize(U256::Sub(y, x), scale, bNegative, false, out);
}

}  // namespace

Decimal::Status Decimal::Add(const Decimal& a, const Decimal& b, Decimal& out) {
  return AddSigned(a, b.Negative(), b, out);
}

Decimal::Status Decimal::Subtract(const Decimal& a, const Decimal& b, Decimal& out) {
  return AddSigned(a, !b.Negative(), b, out);
}

Decimal::Status Decimal::Multiply(const Decimal& a, const Decimal& b, Decimal& out) {
  // The exact product has at most 192 bits and 56 places, which Normalize then cuts down.
  return Normalize(U256::Mul(a.Magnitude(), b.Magnitude()), a.Scale() + b.Scale(), a.Negative() != b.Negative(),
                   false, out);
}

// Long division, one decimal digit at a time. 1 / 8 starts with quotient 0 and remainder 1, takes
// the digits 1, 2 and 5, and ends with 125 at scale 3, which is 0.125.
Decimal::Status Decimal::Divide(const Decimal& a, const Decimal& b, Decimal& out) {
  if (b.IsZero()) return Status::DivideByZero;
  const UInt128 divisor = b.Magnitude();
  const bool negative = a.Negative() != b.Negative();
  UInt128 q = a.Magnitude() / divisor;
  UInt128 r = a.Magnitude() % divisor;
  int scale = a.Scale() - b.Scale();
  // A negative scale must be paid off with whole digits, which must fit.
  while (scale < 0) {
    const UInt128 r10 = r * 10;
    q = q * 10 + r10 / divisor;
    r = r10 % divisor;
    if (q > kMaxMagnitude) return Status::Overflow;
    ++scale;
  }
  // Further places while the quotient is inexact and still fits.
  while (r != 0 && scale < kMaxScale) {
    const UInt128 r10 = r * 10;
    const UInt128 next = q * 10 + r10 / divisor;
    // Another digit would not fit 96 bits, so the remainder is left for the rounding below.
    if (next > kMaxMagnitude) break;
    q = next;
    r = r10 % divisor;
    ++scale;
  }
  if (r != 0) {
    const UInt128 twice = r * 2;
    // May lift q to 2^96, which Normalize then reduces.
    if (twice > divisor || (twice == divisor && (q & 1))) ++q;
  }
  U256 m = U256::From(q);
  return Normalize(m, scale, negative, false, out);
}

Decimal::Status Decimal::Remainder(const Decimal& a, const Decimal& b, Decimal& out) {
  if (b.IsZero()) return Status::DivideByZero;
  const int scale = a.Scale() > b.Scale() ? a.Scale() : b.Scale();
  // On a common scale the remainder is that of two integers: 5.5 and 2 become 55 and 20, leaving
  // 15, or 1.5. The sign follows a, so -7 and 3 give -1.
  const U256 r = U256::Mod(Aligned(a, scale), Aligned(b, scale));
  return Normalize(r, scale, a.Negative(), false, out);
}

Decimal Decimal::Negated() const {
  Decimal d = *this;
  d.m_negative = !m_negative && !IsZero();
  return d;
}

int Decimal::Compare(const Decimal& a, const Decimal& b) {
  if (a.IsZero() && b.IsZero()) return 0;
  if (a.Negative() != b.Negative()) return a.Negative() ? -1 : 1;
  // Aligning makes 1.5 and 1.50 equal. For two negative values the larger magnitude is the smaller
  // number, so the result is turned round.
  const int scale = a.Scale() > b.Scale() ? a.Scale() : b.Scale();
  const int c = U256::Compare(Aligned(a, scale), Aligned(b, scale));
  return a.Negative() ? -c : c;
}

}  // namespace qsl
