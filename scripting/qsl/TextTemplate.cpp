// Text templates: texts with embedded blocks whose values are spliced into
// the text (every case text shown to the player passes through here).

#include "casedata/base/KovantException.h"
#include "platform/core/Text.h"
#include "scripting/qsl/BlockCutter.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/Operators.h"

using qsl::Value;

namespace {

constexpr std::string_view kMarker = "'QSL_Function_";

// The length of the block marker ("'QSL_Function_" digits "'") at pos, or 0.
std::size_t MarkerLength(std::string_view text, std::size_t pos) {
  if (text.substr(pos, kMarker.size()) != kMarker) return 0;
  std::size_t end = pos + kMarker.size();
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  if (end >= text.size() || text[end] != '\'') return 0;
  return end + 1 - pos;
}

}  // namespace

std::string Interpreter::ParseString(const Str& text, bool catchFailures) {
  if (!text) return std::string();
  try {
    if (text->starts_with("#QSL"))
      throw QSLException("This syntax is not supported anymore: " + *text, std::string());
    if (text->find('{') == std::string::npos) return *text;
    qsl::CutResult cut = qsl::CutBlocks(*text, [this] { return UniqueID(); });
    // One unit without tables of its own holds the cut blocks; each marker
    // runs it with the statement that calls its block.
    auto unit = std::make_shared<QSLCode>();
    unit->SetHasOwnTables(false);
    for (qsl::CutBlock& block : cut.blocks) {
      unit->qsl_functions.SetItem(std::move(block.name), std::make_shared<RuntimeFunction>(
                                                             -1, std::make_shared<QSLCode>(std::move(block.body))));
    }
    std::string out;
    out.reserve(cut.text.size());
    const std::string_view cutText = cut.text;
    std::size_t pos = 0;
    while (pos < cutText.size()) {
      const std::size_t quote = cutText.find('\'', pos);
      if (quote == std::string_view::npos) break;
      const std::size_t length = MarkerLength(cutText, quote);
      if (length == 0) {
        out.append(cutText.substr(pos, quote + 1 - pos));
        pos = quote + 1;
        continue;
      }
      out.append(cutText.substr(pos, quote - pos));
      // The unit's statement is "Call(" + the marker + ");"; it runs
      // without being parsed, since every marker's text is new.
      const std::string name(cutText.substr(quote + 1, length - 2));
      const std::string call = "Call('" + name + "')";
      unit->SetCode(call + ";");
      unit->CompiledCode.assign(1, call);
      unit->Compiled = true;
      qsl::AppendText(out, RunAtNewLevel(unit, {}, &name));
      pos = quote + length;
    }
    out.append(cutText.substr(pos));
    return out;
  } catch (const QSLException& failure) {
    if (!catchFailures) throw;
    return failure.MessageText() + "\n\nCode: " + platform::TextOf(failure.QSLCode());
  } catch (const std::exception& failure) {
    if (!catchFailures) throw;
    if (const auto* own = dynamic_cast<const platform::Exception*>(&failure)) return own->MessageText();
    return failure.what();
  }
}
