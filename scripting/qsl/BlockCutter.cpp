#include "scripting/qsl/BlockCutter.h"

#include <algorithm>

#include "casedata/base/KovantException.h"

namespace qsl {

namespace {
enum class Mode { None, Literal, LineComment, BlockComment };
}  // namespace

std::size_t CutPlaces::SourceOffset(std::size_t cutOffset) const {
  // The last step at or before the offset; none (no steps): the texts are
  // the same.
  auto after = std::upper_bound(steps.begin(), steps.end(), cutOffset,
                                [](std::size_t offset, const auto& step) { return offset < step.first; });
  if (after == steps.begin()) return cutOffset;
  --after;
  return after->second + (cutOffset - after->first);
}

CutResult CutBlocks(std::string_view text, FunctionRef<std::string()> nextNumber, CutPlaces* places) {
  CutResult result;
  if (places) {
    places->steps.assign(1, {0, 0});
    places->bodies.clear();
  }
  if (text.find('{') == std::string_view::npos) {
    result.text.assign(text);
    return result;
  }
  result.text.reserve(text.size());
  std::string& out = result.text;
  Mode mode = Mode::None;
  int depth = -1;
  std::string body;
  std::string name;
  char previous = '\0';  // the character read before, in no mode
  const std::size_t n = text.size();
  // The texts go on in step from here: the next cut character is the source
  // character after `i`.
  const auto step = [&](std::size_t i) {
    if (places) places->steps.emplace_back(out.size(), i + 1);
  };
  for (std::size_t i = 0; i < n; ++i) {
    // Runs of ordinary characters are copied at once.
    if (depth >= 0) {
      const std::size_t next = text.find_first_of("{}", i);
      const std::size_t stop = next == std::string_view::npos ? n : next;
      if (stop > i) {
        body.append(text.substr(i, stop - i));
        i = stop;
        if (i >= n) break;
      }
    } else if (mode == Mode::None) {
      const std::size_t next = text.find_first_of("'/{", i);
      const std::size_t stop = next == std::string_view::npos ? n : next;
      if (stop > i) {
        out.append(text.substr(i, stop - i));
        previous = text[stop - 1];
        i = stop;
        if (i >= n) break;
      }
    } else if (mode == Mode::Literal) {
      const std::size_t next = text.find_first_of("'\\", i);
      const std::size_t stop = next == std::string_view::npos ? n : next;
      if (stop > i) {
        out.append(text.substr(i, stop - i));
        i = stop;
        if (i >= n) break;
      }
    }
    const char c = text[i];
    if (depth >= 0) {
      if (c == '{') {
        ++depth;
      } else if (c == '}') {
        if (depth == 0) {
          result.blocks.push_back({std::move(name), std::move(body)});
          name.clear();
          body.clear();
          depth = -1;
          previous = '\0';
          step(i);
          continue;
        }
        --depth;
      }
      body.push_back(c);
      continue;
    }
    switch (mode) {
      case Mode::None:
        if (c == '\'') {
          if (previous == '\\') throw QSLException("\\' is only allowed in strings", std::string());
          mode = Mode::Literal;
          out.push_back(c);
        } else if (c == '/' && i + 1 < n && (text[i + 1] == '/' || text[i + 1] == '*')) {
          mode = text[i + 1] == '/' ? Mode::LineComment : Mode::BlockComment;
          ++i;
        } else if (c == '{') {
          name = "QSL_Function_" + nextNumber();
          out.push_back('\'');
          out += name;
          out.push_back('\'');
          depth = 0;
          if (places) places->bodies.push_back(i + 1);
        } else {
          out.push_back(c);
        }
        previous = c;
        break;
      case Mode::Literal:
        if (c == '\\') {
          if (i + 1 < n && text[i + 1] == '\'') {
            out += "\\'";
            ++i;
          } else {
            out += "\\\\";
            step(i);
          }
        } else {
          out.push_back(c);
          if (c == '\'') {
            mode = Mode::None;
            previous = c;
          }
        }
        break;
      case Mode::LineComment:
        if (c == '\n') {
          mode = Mode::None;
          previous = '\0';
          step(i);
        }
        break;
      case Mode::BlockComment:
        // The "*" may be the one that opened the comment ("/*/" is a whole
        // comment), as the cutter has always read it.
        if (c == '/' && text[i - 1] == '*') {
          mode = Mode::None;
          previous = '\0';
          step(i);
        }
        break;
    }
  }
  // A block never closed is dropped, and so is its place.
  if (places && depth >= 0) places->bodies.pop_back();
  return result;
}

}  // namespace qsl
