/*
 * Reads and writes the date texts of scripts, and leaves the calendar rules to platform::DateTime.
 * Parse trims the text and moves a Reader over it once, from left to right; the length of the
 * first number and the separator after it choose the form. The parts are only split there, and
 * FromParts then decides whether they name a real moment. ToString goes the other way but writes
 * whole seconds only, so a fraction does not survive a round trip.
 */
#include "scripting/qsl/DateTime.h"

#include "platform/core/Ascii.h"
#include "platform/core/DateTime.h"

namespace qsl {
namespace {

// A small cursor over the date text.
struct Reader {
  std::string_view s;
  size_t i = 0;
  bool End() const { return i >= s.size(); }
  bool Peek(char c) const { return i < s.size() && s[i] == c; }
  // Moves on only when the character matches, so a failed Take lets the caller try another
  // separator at the same place.
  bool Take(char c) {
    if (!Peek(c)) return false;
    ++i;
    return true;
  }
  // minDigits to maxDigits decimal digits.
  bool Number(int minDigits, int maxDigits, int& out) {
    // Stops after maxDigits even when more digits follow; those then fail the caller's next step.
    // `out` is written on failure too.
    int count = 0, v = 0;
    while (i < s.size() && count < maxDigits && s[i] >= '0' && s[i] <= '9') {
      v = v * 10 + (s[i] - '0');
      ++i;
      ++count;
    }
    out = v;
    return count >= minDigits;
  }
};


// [H]H:mm[:ss[.fffffff]]
bool ReadTime(Reader& r, int& h, int& mi, int& s, std::int64_t& frac) {
  // Only the shape is checked here: "25:00" passes, and FromParts has to refuse it.
  if (!r.Number(1, 2, h) || !r.Take(':') || !r.Number(2, 2, mi)) return false;
  s = 0;
  frac = 0;
  if (r.Take(':')) {
    if (!r.Number(2, 2, s)) return false;
    if (r.Take('.')) {
      int digits = 0;
      std::int64_t f = 0;
      while (!r.End() && r.s[r.i] >= '0' && r.s[r.i] <= '9') {
        // Seven digits make whole ticks. Further digits are consumed but dropped, without
        // rounding.
        if (digits < 7) {
          f = f * 10 + (r.s[r.i] - '0');
          ++digits;
        }
        ++r.i;
      }
      if (digits == 0) return false;
      // Pads to seven places: ".5" reads as 5 and becomes 5000000 ticks, half a second.
      for (; digits < 7; ++digits) f *= 10;
      frac = f;
    }
  }
  return true;
}

}  // namespace

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            std::int64_t fractionTicks) {
  const auto d = platform::DateTime::FromParts(year, month, day, hour, minute, second, fractionTicks);
  if (!d) return std::nullopt;
  return DateTime(d->ticks);
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
  size_t b = 0, e = text.size();
  // A date text of a script: the blanks are the script's own.
  while (b < e && platform::IsBlank(text[b], platform::BlankSet::Script)) ++b;
  while (e > b && platform::IsBlank(text[e - 1], platform::BlankSet::Script)) --e;
  Reader r{text.substr(b, e - b)};
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  std::int64_t frac = 0;
  int first = 0;
  if (!r.Number(1, 4, first)) return std::nullopt;
  // The length tells a four-digit year from a month, which the value alone cannot: "0003" and "3"
  // are both 3.
  const size_t firstLength = r.i;
  if (r.Take('-')) {
    // yyyy-MM-dd
    if (firstLength != 4) return std::nullopt;
    y = first;
    if (!r.Number(2, 2, mo) || !r.Take('-') || !r.Number(2, 2, d)) return std::nullopt;
    // Once a separator is taken a time must follow, so "2024-03-01T" is refused.
    if (r.Take('T') || r.Take(' ')) {
      while (r.Take(' ')) {
      }
      if (!ReadTime(r, h, mi, s, frac)) return std::nullopt;
    }
  } else if (r.Take('/')) {
    // M/d/yyyy
    if (firstLength > 2) return std::nullopt;
    mo = first;
    if (!r.Number(1, 2, d) || !r.Take('/') || !r.Number(4, 4, y)) return std::nullopt;
    if (r.Take(' ')) {
      while (r.Take(' ')) {
      }
      if (!ReadTime(r, h, mi, s, frac)) return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  // Anything left over makes the whole text invalid, as in "2024-03-01x".
  if (!r.End()) return std::nullopt;
  return FromParts(y, mo, d, h, mi, s, frac);
}

std::string DateTime::ToString() const {
  platform::DateTime calendar;
  calendar.ticks = m_ticks;
  int y, m, d, h, mi, s;
  std::int64_t fraction;
  calendar.ToParts(y, m, d, h, mi, s, fraction);
  char buf[24];
  auto two = [](char* p, int v) {
    p[0] = static_cast<char>('0' + v / 10);
    p[1] = static_cast<char>('0' + v % 10);
  };
  two(buf, m);
  buf[2] = '/';
  two(buf + 3, d);
  buf[5] = '/';
  // The year goes out as two pairs, 2024 as 20 and 24, which needs a year of at most four digits.
  two(buf + 6, y / 100);
  two(buf + 8, y % 100);
  buf[10] = ' ';
  two(buf + 11, h);
  buf[13] = ':';
  two(buf + 14, mi);
  buf[16] = ':';
  two(buf + 17, s);
  return std::string(buf, 19);
}

}  // namespace qsl
