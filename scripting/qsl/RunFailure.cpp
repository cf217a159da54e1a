// Where and why a script's run failed. The statements a failure left are
// found again in the script's text by cutting and splitting it as
// compiling does, with the places of what was cut.
#include "scripting/qsl/RunFailure.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "scripting/qsl/BlockCutter.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/QSLCode.h"
#include "scripting/qsl/StatementSplitter.h"

namespace qsl {

namespace {

// A piece of the script: a unit's text and the offset at which it begins.
struct Piece {
  std::string_view text;
  std::size_t base = 0;
};

// One statement of a unit as compiling makes it, and the span of the
// unit's text it comes from (up to where the next statement begins).
struct Statement {
  std::string text;
  std::size_t begin = 0;
  std::size_t end = 0;
};

// A unit's text cut and split as Interpreter::Compile does it: its
// statements and its blocks, placed in the unit's text. Fails as compiling
// would (a "\'" outside a literal).
struct Layout {
  std::vector<Statement> statements;
  std::vector<Piece> blocks;
};

Layout Lay(std::string_view text) {
  CutPlaces places;
  int number = 0;
  // The names are never read: only the blocks' order and places count.
  const CutResult cut = CutBlocks(text, [&] { return std::to_string(number++); }, &places);
  std::vector<std::size_t> starts;
  std::vector<std::string> texts = SplitStatements(cut.text, ';', &starts);
  Layout layout;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    RemoveLineBreaksAndTabs(texts[i]);
    const std::size_t begin = places.SourceOffset(starts[i]);
    const std::size_t end = i + 1 < starts.size() ? places.SourceOffset(starts[i + 1]) : text.size();
    layout.statements.push_back({std::move(texts[i]), begin, end});
  }
  // A body is the script's own text, copied unchanged by the cutter.
  for (std::size_t k = 0; k < cut.blocks.size(); ++k)
    layout.blocks.push_back({text.substr(places.bodies[k], cut.blocks[k].body.size()), places.bodies[k]});
  return layout;
}

// Every block of the piece and of its blocks, in text order, placed in the
// script. A block that does not compile holds no blocks that could run.
void CollectBlocks(const Piece& piece, std::vector<Piece>& out) {
  Layout layout;
  try {
    layout = Lay(piece.text);
  } catch (const std::exception&) {
    return;
  }
  for (const Piece& block : layout.blocks) {
    const Piece placed{block.text, piece.base + block.base};
    out.push_back(placed);
    CollectBlocks(placed, out);
  }
}

// A statement's text with the number of every block name left out: the
// numbers a compile gave are not the ones a second cut gives.
std::string WithoutBlockNumbers(std::string_view text) {
  constexpr std::string_view kName = "'QSL_Function_";
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(kName, from)) != std::string_view::npos;) {
    at += kName.size();
    out.append(text.substr(from, at - from));
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    from = at;
  }
  out.append(text.substr(from));
  return out;
}

// The statement `index` of the piece, placed in the script; false when the
// piece has no such statement or it reads otherwise than the failure
// quoted it.
bool Place(const Piece& piece, const Interpreter::FailedStatement& failed, Statement& out) {
  const Layout layout = Lay(piece.text);
  if (failed.index >= layout.statements.size()) return false;
  const Statement& s = layout.statements[failed.index];
  if (WithoutBlockNumbers(s.text) != WithoutBlockNumbers(failed.text)) return false;
  out = {s.text, piece.base + s.begin, piece.base + s.end};
  return true;
}

}  // namespace

std::string FailureMessage(const std::exception& failure) {
  constexpr std::string_view kWrap = "QSL interpreter caught an exception:\n";
  const auto* own = dynamic_cast<const platform::Exception*>(&failure);
  std::string message = own ? own->MessageText() : std::string(failure.what());
  std::size_t from = 0;
  while (message.compare(from, kWrap.size(), kWrap) == 0) from += kWrap.size();
  // An error line ends where its text does (a listing of the functions
  // ends in blank lines).
  std::size_t to = message.size();
  while (to > from && (message[to - 1] == '\n' || message[to - 1] == '\r')) --to;
  return message.substr(from, to - from);
}

int FailedStatementLine(const Interpreter& interpreter, std::string_view script) {
  const std::vector<Interpreter::FailedStatement>& failed = interpreter.FailedStatements();
  if (failed.empty()) return 0;
  const Interpreter::FailedStatement& top = failed.back();
  if (!top.unit || !top.unit->Code() || *top.unit->Code() != script) return 0;
  try {
    Statement at;
    if (!Place({script, 0}, top, at)) return 0;
    std::vector<Piece> blocks;
    CollectBlocks({script, 0}, blocks);
    // Inwards, as long as the next unit is a block of the script.
    for (auto inner = failed.rbegin() + 1; inner != failed.rend(); ++inner) {
      if (!inner->unit || !inner->unit->Code()) break;
      const std::string& body = *inner->unit->Code();
      const Piece* block = nullptr;
      for (const Piece& b : blocks) {
        if (b.text != body) continue;
        if (!block) block = &b;
        if (b.base >= at.begin && b.base < at.end) {
          block = &b;
          break;
        }
      }
      if (!block || !Place(*block, *inner, at)) break;
    }
    return 1 + static_cast<int>(std::count(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(at.begin), '\n'));
  } catch (const std::exception&) {
    // The script does not cut as it compiled: no line to name.
    return 0;
  }
}

}  // namespace qsl
