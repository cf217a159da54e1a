/*
 * Translates orders between text and PlayerOrder through one word table that both directions
 * share, so a kind's word is the same read or written. A single order that does not parse yields
 * none. The course reader walks the text line by line and turns the first such none into an
 * exception carrying the file name and line number.
 */
#include "app/play/PlayerOrder.h"

#include "platform/core/Exception.h"
#include "platform/core/FileRead.h"
#include "platform/core/Numbers.h"

namespace play {

namespace {

constexpr struct {
  OrderKind kind;
  const char* word;
} kWords[] = {{OrderKind::Examination, "exam"}, {OrderKind::Treatment, "treat"}, {OrderKind::Lab, "lab"},
              {OrderKind::Drug, "drug"},        {OrderKind::Question, "ask"},    {OrderKind::Diagnosis, "diag"},
              {OrderKind::Transfer, "transfer"}};

}  // namespace

const char* OrderKindWord(OrderKind kind) {
  for (const auto& w : kWords)
    if (w.kind == kind) return w.word;
  // Reached by a kind without a table entry; ParseOrder knows no such word, so that text would not
  // read back.
  return "?";
}

std::optional<PlayerOrder> ParseOrder(std::string_view text) {
  const std::size_t first = text.find(':');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto when = platform::num::ParseInt32(text.substr(0, first));
  if (!when.ok() || when.value < 0) return std::nullopt;
  const std::string_view word = text.substr(first + 1, second - first - 1);
  // Only the first two colons separate, so the id keeps later ones: "90:exam:a:b" gives second 90
  // and id "a:b".
  const std::string_view id = text.substr(second + 1);
  if (id.empty()) return std::nullopt;
  for (const auto& w : kWords) {
    if (word == w.word) return PlayerOrder{when.value, w.kind, std::string(id)};
  }
  return std::nullopt;
}

std::string ToString(const PlayerOrder& order) {
  return std::to_string(order.second) + ":" + OrderKindWord(order.kind) + ":" + order.id;
}

std::vector<PlayerOrder> ParseCourse(std::string_view text, const std::string& shownName) {
  std::vector<PlayerOrder> orders;
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a newline; npos + 1 would wrap to 0 and hand the same text back
    // forever, so the text is emptied instead.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before the skips below, so the number in an error matches the line in the file.
    ++lineNumber;
    // Must precede the empty test, or a blank line ending in "\r\n" would be taken for a bad
    // order.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const auto order = ParseOrder(line);
    if (!order)
      throw platform::FormatException(shownName + ":" + std::to_string(lineNumber) +
                                      ": not an order: " + std::string(line));
    orders.push_back(*order);
  }
  return orders;
}

std::string CourseFile(const std::string& caseName) { return "courses/" + caseName + ".txt"; }

std::vector<PlayerOrder> ReadCourse(const std::string& contentFolder, const std::string& caseName) {
  const std::string shown = CourseFile(caseName);
  std::string text;
  if (const auto failure = platform::ReadWholeFile(contentFolder + "/" + shown, text)) {
    // A missing file means an empty course; other read failures throw.
    if (*failure == platform::FileReadFailure::NotFound) return {};
    throw platform::IOException(shown + ": " + std::string(platform::FileReadFailureText(*failure)));
  }
  return ParseCourse(text, shown);
}

}  // namespace play
