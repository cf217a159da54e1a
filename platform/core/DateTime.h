#pragma once

// The calendar date and time (100 ns ticks, with its kind and offset) and its
// XML Schema text form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What the clock time of a DateTime refers to.
enum class DateTimeKind : std::uint8_t {
  Unspecified,  // no zone: written without offset
  Utc,          // universal time: written with "Z"
  Local,        // a local time with a known offset from universal time
};

// A date and time of the proleptic Gregorian calendar from year 1 to 9999,
// in ticks of 100 nanoseconds since 0001-01-01T00:00:00, with the kind of
// clock it was read on. A Local value keeps the offset it was read with, so
// it is written back unchanged (no machine zone is consulted).
struct DateTime {
  std::int64_t ticks = 0;
  DateTimeKind kind = DateTimeKind::Unspecified;
  // Minutes east of universal time; meaningful for Local only.
  std::int16_t offsetMinutes = 0;

  static constexpr std::int64_t kTicksPerSecond = 10'000'000;
  static constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
  // 9999-12-31T23:59:59.9999999.
  static constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;

  // The value of the calendar date and time; none when a part is out of
  // range (month 1..12, day within the month, hour 0..23, minute and second
  // 0..59, fraction below one second in ticks).
  static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                           int second = 0, std::int64_t fractionTicks = 0,
                                           DateTimeKind kind = DateTimeKind::Unspecified);

  // The calendar parts of the value.
  void ToParts(int& year, int& month, int& day, int& hour, int& minute, int& second,
               std::int64_t& fractionTicks) const;

  // The XML Schema form: "yyyy-MM-ddTHH:mm:ss", then "." and up to seven
  // fraction digits without trailing zeros (nothing for a whole second),
  // then "Z" for Utc, "+hh:mm"/"-hh:mm" for Local, nothing for Unspecified.
  std::string ToXml() const;

  // Reads the XML Schema dateTime form (optional surrounding blanks, a
  // fraction of any length, rounded to ticks, an optional "Z" or offset) and
  // the date-only form "yyyy-MM-dd" (with optional zone). None when the text
  // has another form or names an impossible date.
  static std::optional<DateTime> ParseXml(std::string_view text);

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

}  // namespace platform
