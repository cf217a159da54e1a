#pragma once

// DateTime: the date and time of day of a script value, in ticks, with its
// invariant text forms.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qsl {

// A date and time of day of a script value, without time zone: ticks of 100
// nanoseconds since 0001-01-01 00:00:00, up to the end of the year 9999 (the
// calendar of platform::DateTime), read and written in the invariant forms.
class DateTime {
public:
  static constexpr std::int64_t kTicksPerSecond = 10'000'000;
  static constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

  constexpr DateTime() = default;
  constexpr explicit DateTime(std::int64_t ticks) : m_ticks(ticks) {}
  // Nullopt for a day that does not exist or a time outside 0:00 to 23:59:59.
  static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                           int second = 0, std::int64_t fractionTicks = 0);

  // Reads the invariant forms, with optional blanks around:
  //   yyyy-MM-dd, yyyy-MM-ddTHH:mm[:ss[.fffffff]], yyyy-MM-dd HH:mm[:ss[.fffffff]],
  //   M/d/yyyy, M/d/yyyy H:mm[:ss].
  // Nullopt for any other text.
  static std::optional<DateTime> Parse(std::string_view text);

  std::int64_t Ticks() const { return m_ticks; }
  // The invariant text: "MM/dd/yyyy HH:mm:ss", e.g. "03/01/2024 07:05:00".
  std::string ToString() const;

  friend constexpr bool operator==(DateTime a, DateTime b) { return a.m_ticks == b.m_ticks; }
  friend constexpr auto operator<=>(DateTime a, DateTime b) { return a.m_ticks <=> b.m_ticks; }

private:
  std::int64_t m_ticks = 0;
};

}  // namespace qsl
