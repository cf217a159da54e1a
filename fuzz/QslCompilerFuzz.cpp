// Scripts come from case files, scenario files and save games: compiling
// any bytes must either give statements and blocks or fail with a
// QSLException, without a crash, a hang or a leak. The blocks are compiled
// in turn, as their first runs would compile them, down to any depth; the
// compiler itself never recurses, so deep nesting costs no stack.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "casedata/base/KovantException.h"
#include "scripting/qsl/BlockCutter.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/StatementSplitter.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// No statement keeps a line feed, tab or carriage return.
void CheckStatements(const QSLCode& code) {
  for (const std::string& s : code.CompiledCode) {
    Check(!s.empty());
    Check(s.find_first_of("\n\t\r") == std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // The two stages on their own.
  int counter = 0;
  try {
    const qsl::CutResult cut = qsl::CutBlocks(text, [&] { return std::to_string(counter++); });
    Check(cut.blocks.size() <= static_cast<std::size_t>(counter));
    qsl::SplitStatements(cut.text);
  } catch (const QSLException&) {
  }

  // The places of the pieces, which an error line names: every statement
  // begins inside the text, every block's body is the text's own.
  try {
    qsl::CutPlaces places;
    const qsl::CutResult cut = qsl::CutBlocks(text, [&] { return std::to_string(counter++); }, &places);
    std::vector<std::size_t> starts;
    Check(qsl::SplitStatements(cut.text, ';', &starts).size() == starts.size());
    for (const std::size_t start : starts) Check(start < cut.text.size() && places.SourceOffset(start) < text.size());
    Check(places.bodies.size() == cut.blocks.size());
    for (std::size_t k = 0; k < cut.blocks.size(); ++k)
      Check(text.substr(places.bodies[k], cut.blocks[k].body.size()) == cut.blocks[k].body);
  } catch (const QSLException&) {
  }

  // Compiling a unit and every block below it, breadth first.
  Interpreter interpreter("FUZZ");
  std::vector<Ptr<QSLCode>> pending{std::make_shared<QSLCode>(std::string(text))};
  std::size_t compiled = 0;
  while (!pending.empty() && compiled < 4096) {
    Ptr<QSLCode> unit = pending.back();
    pending.pop_back();
    ++compiled;
    try {
      interpreter.Compile(*unit);
    } catch (const QSLException&) {
      Check(!unit->Compiled && unit->CompiledCode.empty());
      continue;
    }
    Check(unit->Compiled);
    CheckStatements(*unit);
    for (const auto& [name, function] : unit->qsl_functions) {
      Check(name.rfind("QSL_Function_", 0) == 0);
      Check(function && function->Parameter == -1 && function->Code);
      pending.push_back(function->Code);
    }
  }
  return 0;
}
