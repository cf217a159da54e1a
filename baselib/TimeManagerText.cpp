// Date and duration texts of the game clock. Only the fixed two-digit (and
// four-digit year) fields exist; nothing goes through a locale.
#include <cstdint>
#include <cstdlib>

#include "baselib/TimeManager.h"

namespace {

struct Field {
  std::string_view token;
  int width;
  std::int64_t value;
};

void AppendPadded(std::string& out, std::int64_t value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (static_cast<int>(digits.size()) < width) out.append(static_cast<std::size_t>(width) - digits.size(), '0');
  out += digits;
}

// Copies pattern, replacing each token of fields by its value; a backslash
// copies the next character literally.
template <std::size_t N>
std::string Expand(std::string_view pattern, const Field (&fields)[N]) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern[i] == '\\') {
      if (i + 1 < pattern.size()) out.push_back(pattern[i + 1]);
      i += 2;
      continue;
    }
    bool matched = false;
    for (const Field& f : fields) {
      if (pattern.substr(i).starts_with(f.token)) {
        AppendPadded(out, f.value, f.width);
        i += f.token.size();
        matched = true;
        break;
      }
    }
    if (!matched) out.push_back(pattern[i++]);
  }
  return out;
}

}  // namespace

std::string TimeManager::FormatDate(const platform::DateTime& date, std::string_view pattern) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::int64_t fraction = 0;
  date.ToParts(year, month, day, hour, minute, second, fraction);
  const Field fields[] = {{"yyyy", 4, year}, {"MM", 2, month}, {"dd", 2, day},
                          {"HH", 2, hour},   {"mm", 2, minute}, {"ss", 2, second}};
  return Expand(pattern, fields);
}

std::string TimeManager::DefaultDateText(const platform::DateTime& date) {
  return FormatDate(date, "MM/dd/yyyy HH:mm:ss");
}

// "dd" the whole days, "hh" the hours without the days (00 to 23), "mm" and
// "ss" minutes and seconds; a negative span shows its amounts without sign.
std::string TimeManager::TimeDeltaToString(std::int32_t span, std::string_view pattern) {
  const std::int64_t total = std::llabs(static_cast<std::int64_t>(span));
  const Field fields[] = {
      {"dd", 2, total / 86400}, {"hh", 2, (total / 3600) % 24}, {"mm", 2, (total / 60) % 60}, {"ss", 2, total % 60}};
  return Expand(pattern, fields);
}
