/*
 * Cuts a script text into statements in one forward pass, driven by a mode that tells plain text,
 * literals and comments apart. Two lambdas keep the optional offsets in step with the text
 * collected so far, so each statement gets one start. The clean-up helper for line breaks and tabs
 * shares the pass's test for dropped characters.
 */
#include "scripting/qsl/StatementSplitter.h"

#include <algorithm>

#include "casedata/base/KovantException.h"

namespace qsl {

namespace {
enum class Mode { None, Literal, LineComment, BlockComment };
bool IsDropped(char c) { return c == '\n' || c == '\t' || c == '\r'; }
}  // namespace

std::vector<std::string> SplitStatements(std::string_view text, char separator, std::vector<std::size_t>* starts) {
  std::vector<std::string> statements;
  std::string current;
  // Where the current statement begins (with starts only): its first
  // character, and its first character other than a blank.
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t first = kNone;
  std::size_t shown = kNone;
  // Does nothing once a character other than a blank has been seen. For "a; b" the second
  // statement's first piece begins at 2 with a blank, and its recorded start is 3.
  const auto copied = [&](std::size_t from, std::size_t to) {
    if (!starts || shown != kNone) return;
    if (first == kNone) first = from;
    const std::size_t k = text.find_first_not_of(' ', from);
    if (k < to) shown = k;
  };
  const auto push = [&] {
    if (starts) {
      starts->push_back(shown != kNone ? shown : first);
      first = shown = kNone;
    }
    statements.push_back(std::move(current));
  };
  if (starts) starts->clear();
  Mode mode = Mode::None;
  char previous = '\0';
  const std::size_t n = text.size();
  const char specials[] = {'/', '\'', '\n', '\t', '\r', separator};
  // The size is passed because the array has no terminating null.
  const std::string_view plainStops(specials, sizeof specials);
  for (std::size_t i = 0; i < n; ++i) {
    // Runs of ordinary characters are copied at once.
    if (mode == Mode::None || mode == Mode::Literal) {
      const std::size_t next = text.find_first_of(mode == Mode::None ? plainStops
                                                                     : std::string_view("'\\"),
                                                  i);
      const std::size_t stop = next == std::string_view::npos ? n : next;
      if (stop > i) {
        copied(i, stop);
        current.append(text.substr(i, stop - i));
        if (mode == Mode::None) previous = text[stop - 1];
        i = stop;
        if (i >= n) break;
      }
    }
    const char c = text[i];
    switch (mode) {
      case Mode::None:
        if (c == '/' && i + 1 < n && (text[i + 1] == '/' || text[i + 1] == '*')) {
          mode = text[i + 1] == '/' ? Mode::LineComment : Mode::BlockComment;
          ++i;
          // Forgets a backslash before the comment, so a quote right after the comment opens a
          // literal.
          previous = '\0';
          continue;
        }
        if (c == '\'') {
          if (previous == '\\') throw QSLException("\\' is only allowed in strings", std::string());
          mode = Mode::Literal;
          copied(i, i + 1);
          current.push_back(c);
        } else if (c == separator) {
          // Nothing collected means no entry, so ";;" adds none. The clear() below gives the
          // moved-from string a defined state.
          if (!current.empty()) push();
          current.clear();
        } else if (!IsDropped(c)) {
          copied(i, i + 1);
          current.push_back(c);
        }
        previous = c;
        break;
      case Mode::Literal:
        // No call to copied is needed here: the opening quote is not a blank and has already fixed
        // the start.
        current.push_back(c);
        if (c == '\\') {
          if (i + 1 < n) current.push_back(text[++i]);
        } else if (c == '\'') {
          mode = Mode::None;
          previous = c;
        }
        break;
      case Mode::LineComment:
        // The line feed goes with the comment, so "a//x", a line feed and "b" join to "ab".
        if (c == '\n') mode = Mode::None;
        break;
      case Mode::BlockComment:
        if (c == '/' && text[i - 1] == '*') mode = Mode::None;
        break;
    }
  }
  // A literal still open at the end of the text arrives here as part of the last statement,
  // without an error.
  if (!current.empty()) push();
  return statements;
}

void RemoveLineBreaksAndTabs(std::string& statement) {
  statement.erase(std::remove_if(statement.begin(), statement.end(), IsDropped), statement.end());
}

}  // namespace qsl
