/*
 * Converts between calendar parts, a count of 100 ns ticks and the XML text form. FromParts is the
 * gate for range checks: ParseXml reads the digits by a cursor and hands the parts to it, then
 * adds the offset and any carried second. ToXml goes the other way, splitting the ticks by ToParts
 * and padding each part. Ticks hold the clock time as written, so the offset is stored beside them
 * and is not added in.
 */
#include "platform/core/DateTime.h"

#include <cstdlib>

#include "platform/core/Ascii.h"

namespace platform {
namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, as it indexes the table directly.
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Days from 0001-01-01 to the first of January of year y.
std::int64_t DaysToYear(int y) {
  // Counts the full years before y and adds their leap days. For 2001, p is 2000: 730000 + 500 -
  // 20 + 5 = 730485 days.
  std::int64_t p = y - 1;
  return p * 365 + p / 4 - p / 100 + p / 400;
}

// Collects the digits from the last to the first and then reverses them. Zeros fill up to the
// width, so 7 in width 2 gives "07"; a longer number is not cut. The value must not be negative.
void AppendDigits(std::string& out, std::int64_t v, int width) {
  char buf[24];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0 || n < width);
  while (n > 0) out.push_back(buf[--n]);
}

// A cursor over the text for the parser.
struct Cursor {
  std::string_view s;
  std::size_t i = 0;
  // Reads exactly count digits. On failure the cursor may already have moved, so callers give up
  // instead of trying another form.
  bool Digits(int count, int& value) {
    value = 0;
    for (int k = 0; k < count; ++k) {
      if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
      value = value * 10 + (s[i++] - '0');
    }
    return true;
  }
  bool Take(char c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  bool AtEnd() const { return i == s.size(); }
};


}  // namespace

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            std::int64_t fractionTicks, DateTimeKind kind) {
  // The month is tested before DaysInMonth is called, which keeps its table index in range.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || fractionTicks < 0 ||
      fractionTicks >= kTicksPerSecond)
    return std::nullopt;
  std::int64_t days = DaysToYear(year);
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  // The first day of a month adds nothing. 2024-03-01 is 738885 + 31 + 29 + 0 = 738945 days.
  days += day - 1;
  DateTime d;
  d.ticks = days * kTicksPerDay + (static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second) * kTicksPerSecond +
            fractionTicks;
  d.kind = kind;
  return d;
}

void DateTime::ToParts(int& year, int& month, int& day, int& hour, int& minute, int& second,
                       std::int64_t& fractionTicks) const {
  // Ticks are a public field, so values outside the calendar are clamped to its first or last
  // moment.
  std::int64_t t = ticks < 0 ? 0 : (ticks > kMaxTicks ? kMaxTicks : ticks);
  std::int64_t days = t / kTicksPerDay;
  std::int64_t rest = t % kTicksPerDay;
  // Whole 400-, 100-, 4- and 1-year periods.
  std::int64_t n400 = days / 146097;
  days %= 146097;
  std::int64_t n100 = days / 36524;
  // The last day of a 400-year period has index 146096, which divided by 36524 gives 4. It still
  // belongs to the fourth century, hence 3.
  if (n100 == 4) n100 = 3;
  days -= n100 * 36524;
  std::int64_t n4 = days / 1461;
  days %= 1461;
  std::int64_t n1 = days / 365;
  // Likewise index 1460, the last day of a leap year that ends a 4-year period, would give a fifth
  // year.
  if (n1 == 4) n1 = 3;
  days -= n1 * 365;
  year = static_cast<int>(n400 * 400 + n100 * 100 + n4 * 4 + n1 + 1);
  month = 1;
  while (days >= DaysInMonth(year, month)) days -= DaysInMonth(year, month++);
  day = static_cast<int>(days) + 1;
  std::int64_t secs = rest / kTicksPerSecond;
  fractionTicks = rest % kTicksPerSecond;
  hour = static_cast<int>(secs / 3600);
  minute = static_cast<int>(secs / 60 % 60);
  second = static_cast<int>(secs % 60);
}

std::string DateTime::ToXml() const {
  int y, mo, d, h, mi, s;
  std::int64_t f;
  ToParts(y, mo, d, h, mi, s, f);
  std::string out;
  out.reserve(33);
  AppendDigits(out, y, 4);
  out.push_back('-');
  AppendDigits(out, mo, 2);
  out.push_back('-');
  AppendDigits(out, d, 2);
  out.push_back('T');
  AppendDigits(out, h, 2);
  out.push_back(':');
  AppendDigits(out, mi, 2);
  out.push_back(':');
  AppendDigits(out, s, 2);
  if (f > 0) {
    std::string frac;
    // Padding to seven digits first keeps the leading zeros: 1200 ticks become "0001200" and then
    // "00012".
    AppendDigits(frac, f, 7);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    out.push_back('.');
    out += frac;
  }
  if (kind == DateTimeKind::Utc) {
    out.push_back('Z');
  } else if (kind == DateTimeKind::Local) {
    int off = offsetMinutes;
    // The sign is taken before the division, since -30 minutes has 0 hours and would lose it: the
    // result is "-00:30".
    out.push_back(off < 0 ? '-' : '+');
    off = std::abs(off);
    AppendDigits(out, off / 60, 2);
    out.push_back(':');
    AppendDigits(out, off % 60, 2);
  }
  return out;
}

std::optional<DateTime> DateTime::ParseXml(std::string_view text) {
  text = TrimBlanks(text, BlankSet::Xml);
  Cursor c{text};
  int y, mo, d, h = 0, mi = 0, s = 0;
  std::int64_t frac = 0;
  if (!c.Digits(4, y) || !c.Take('-') || !c.Digits(2, mo) || !c.Take('-') || !c.Digits(2, d)) return std::nullopt;
  // Without a "T" the time stays midnight, and a zone may still follow the date.
  if (c.Take('T')) {
    if (!c.Digits(2, h) || !c.Take(':') || !c.Digits(2, mi) || !c.Take(':') || !c.Digits(2, s)) return std::nullopt;
    if (c.Take('.')) {
      int digits = 0;
      std::int64_t scale = kTicksPerSecond / 10;
      bool roundUp = false;
      while (c.i < text.size() && text[c.i] >= '0' && text[c.i] <= '9') {
        int v = text[c.i++] - '0';
        // Seven digits fill the ticks, the eighth decides the rounding and later ones are merely
        // skipped.
        if (digits < 7) frac += v * scale, scale /= 10;
        else if (digits == 7) roundUp = v >= 5;
        ++digits;
      }
      if (digits == 0) return std::nullopt;
      if (roundUp) ++frac;
    }
  }
  DateTimeKind kind = DateTimeKind::Unspecified;
  int offset = 0;
  if (c.Take('Z')) {
    kind = DateTimeKind::Utc;
  } else if (c.i < text.size() && (text[c.i] == '+' || text[c.i] == '-')) {
    bool neg = text[c.i++] == '-';
    int oh, om;
    if (!c.Digits(2, oh) || !c.Take(':') || !c.Digits(2, om) || oh > 14 || om > 59) return std::nullopt;
    kind = DateTimeKind::Local;
    offset = (oh * 60 + om) * (neg ? -1 : 1);
  }
  if (!c.AtEnd()) return std::nullopt;
  // Rounding can fill a whole second: ".99999995" gives 9999999 + 1 ticks. FromParts would refuse
  // that fraction, so it gets 0 and the second is added to the ticks, where it rolls over into
  // minutes, days or years.
  bool carry = frac >= kTicksPerSecond;
  auto r = FromParts(y, mo, d, h, mi, s, carry ? 0 : frac, kind);
  if (!r) return std::nullopt;
  if (carry) {
    // A carry out of the last second of year 9999 has no representable result.
    if (r->ticks + kTicksPerSecond > kMaxTicks) return std::nullopt;
    r->ticks += kTicksPerSecond;
  }
  r->offsetMinutes = static_cast<std::int16_t>(offset);
  return r;
}

}  // namespace platform
