// Text templates: texts with embedded blocks whose values are spliced into
// the text (every case text shown to the player passes through here).

#include <limits>

#include "casedata/base/KovantException.h"
#include "platform/core/Numbers.h"
#include "platform/core/Text.h"
#include "scripting/qsl/BlockCutter.h"
#include "scripting/qsl/Expression.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/Nesting.h"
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

// The position of the first block marker at or after pos (npos for none),
// with its length.
std::size_t FindMarker(std::string_view text, std::size_t pos, std::size_t& length) {
  while (pos < text.size()) {
    const std::size_t quote = text.find('\'', pos);
    if (quote == std::string_view::npos) break;
    length = MarkerLength(text, quote);
    if (length != 0) return quote;
    pos = quote + 1;
  }
  return std::string_view::npos;
}

// The templates kept at most; more clear the store.
constexpr std::size_t kMaxTemplates = 256;

}  // namespace


std::string Interpreter::BlockName(std::int64_t number) { return "QSL_Function_" + platform::num::FormatInt(number); }

Value Interpreter::RunTemplateBlock(PreparedTemplate& t, std::size_t index) {
  // The steps of RunAtNewLevel(unit, {}, "Call('<name>')"), the block
  // taken from the template's entry while no table holds the blocks.
  if (Stack.Level == 0) {
    m_timing = m_maxTime >= 0;
    if (m_timing) m_started = Now();
  }
  const std::int64_t number = t.blocks.First + static_cast<std::int64_t>(index);
  Value value;
  {
    qsl::Nesting::Add nesting(kRunNesting);
    QSLStack::LevelScope level(Stack);
    QSLStack::StackEntry& entry = Stack.CurrentEntry();
    entry.m_unit = t.unit.get();
    // Once the blocks went into the unit's table, the table serves the
    // rest of the expansion.
    if (t.blocks.escaped) entry.m_functions = &t.unit->qsl_functions;
    else entry.m_template = &t.blocks;
    BindParameters({});
    LastUnitKeeper last(*this, t.unit);
    try {
      const Ptr<RuntimeFunction>* block = nullptr;
      if (entry.m_template) {
        block = &t.blocks.blocks[index];
      } else {
        const std::string name = BlockName(number);
        block = Stack.FindFunctionSlot(name, std::hash<std::string_view>()(name));
        if (!block || !*block)
          throw QSLException(platform::Concat("Calling [", name, "] failed"), std::string());
      }
      // The run holds the unit: it may replace the block.
      value = RunAtNewLevel((*block)->Code, {}, nullptr);
    } catch (const std::exception& failure) {
      // The unit now shows the statement it ran, as the full way's does.
      const std::string call = "Call('" + BlockName(number) + "')";
      t.unit->SetCode(call + ";");
      t.unit->CompiledCode.assign(1, call);
      if (const auto* own = dynamic_cast<const platform::Exception*>(&failure))
        throw QSLException("QSL interpreter caught an exception:\n" + own->MessageText(), call, own->Clone());
      throw QSLException(std::string("QSL interpreter caught an exception:\n") + failure.what(), call,
                         platform::ToInner(failure));
    }
  }
  if (Stack.Level == 0) m_retired.clear();
  if (Stack.Level == 0 && m_timing && m_maxTime >= 0 && Logging) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Now() - m_started).count();
    if (elapsed > m_maxTime)
      Logging(platform::Concat("QSL Interpreter time warning: ", platform::num::FormatInt(elapsed),
                               " Code: Call('", BlockName(number), "');"));
  }
  return value;
}

bool Interpreter::ExpandPrepared(PreparedTemplate& t, std::string& out) {
  const std::size_t count = t.blocks.blocks.size();
  // The numbers the cut would take; the full way handles the counter's
  // turn back to 0 and a template expanded inside its own expansion.
  if (t.busy || m_blockCounter > std::numeric_limits<std::int32_t>::max() - static_cast<std::int32_t>(count))
    return false;
  t.blocks.First = m_blockCounter;
  t.blocks.escaped = false;
  m_blockCounter += static_cast<std::int32_t>(count);
  struct Busy {
    bool& flag;
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
  } busy(t.busy);
  out.reserve(t.lastSize > t.cutText.size() ? t.lastSize : t.cutText.size());
  const std::string_view cutText = t.cutText;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto [at, length] = t.markers[i];
    out.append(cutText.substr(pos, at - pos));
    qsl::AppendText(out, RunTemplateBlock(t, i));
    pos = at + length;
  }
  out.append(cutText.substr(pos));
  t.lastSize = out.size();
  return true;
}

long Interpreter::HeldHere(const Ptr<QSLCode>& unit) const {
  long held = m_lastUnit == unit ? 1 : 0;
  for (const auto& entry : Stack.m_entries) held += entry->m_hold == unit ? 1 : 0;
  return held;
}

bool Interpreter::TemplateStillClean(const PreparedTemplate& t) const {
  // Kept for the next expansion only while nothing else holds its blocks
  // or their units and the blocks defined nothing of their own.
  if (t.blocks.escaped || t.unit.use_count() != 1 + HeldHere(t.unit) || !t.unit->qsl_functions.empty()) return false;
  for (const Ptr<RuntimeFunction>& f : t.blocks.blocks) {
    if (f.use_count() != 1 || f->Parameter != -1 || !f->Code || f->Code.use_count() != 1 + HeldHere(f->Code) ||
        !f->Code->qsl_functions.empty() || !f->Code->FuncNames.empty())
      return false;
  }
  return true;
}

void Interpreter::Prepare(const std::string& text, const qsl::CutResult& cut, std::int32_t firstNumber) {
  if (cut.blocks.empty()) return;
  // Only a template expanded a second time is kept: most texts of a case
  // are shown once, and a kept form costs about a kilobyte.
  if (!m_templates) m_templates = std::make_unique<TemplateStore>();
  std::unordered_set<std::size_t>& seen = m_templates->seen;
  if (seen.size() >= kMaxTemplates * 4) seen.clear();
  if (seen.insert(std::hash<std::string_view>()(text)).second) return;
  auto t = std::make_unique<PreparedTemplate>();
  for (std::size_t i = 0; i < cut.blocks.size(); ++i) {
    const qsl::CutBlock& block = cut.blocks[i];
    // A block with blocks inside takes numbers when it is compiled; the
    // counter must not have turned back to 0 during the cut.
    if (block.body.find('{') != std::string::npos) return;
    if (static_cast<std::int64_t>(firstNumber) + static_cast<std::int64_t>(i) > std::numeric_limits<std::int32_t>::max())
      return;
    if (block.name != BlockName(static_cast<std::int64_t>(firstNumber) + static_cast<std::int64_t>(i))) return;
    t->blocks.blocks.push_back(std::make_shared<RuntimeFunction>(-1, std::make_shared<QSLCode>(block.body)));
  }
  // Every marker must be one of the blocks, in order (a marker written in
  // the template's own text would not be).
  const std::string_view cutText = cut.text;
  std::size_t length = 0;
  for (std::size_t quote = FindMarker(cutText, 0, length); quote != std::string_view::npos;
       quote = FindMarker(cutText, quote + length, length)) {
    const std::size_t index = t->markers.size();
    if (index >= cut.blocks.size() || cutText.substr(quote + 1, length - 2) != cut.blocks[index].name) return;
    t->markers.emplace_back(quote, length);
  }
  if (t->markers.size() != cut.blocks.size()) return;
  t->cutText = cut.text;
  t->unit = std::make_shared<QSLCode>();
  t->unit->SetHasOwnTables(false);
  t->unit->Compiled = true;
  // A template being expanded keeps its form (this is then a nested
  // expansion of it); when the store is full, the forms not in use go.
  auto& kept = m_templates->kept;
  if (kept.count(text)) return;
  if (kept.size() >= kMaxTemplates) std::erase_if(kept, [](const auto& e) { return !e.second->busy; });
  kept.emplace(text, std::move(t));
}

std::string Interpreter::ParseString(const Str& text, bool catchFailures) {
  if (!text) return std::string();
  try {
    if (text->starts_with("#QSL"))
      throw QSLException("This syntax is not supported anymore: " + *text, std::string());
    if (text->find('{') == std::string::npos) return *text;
    if (auto found = m_templates ? m_templates->kept.find(*text) : decltype(m_templates->kept)::iterator();
        m_templates && found != m_templates->kept.end()) {
      // The blocks may expand templates too, which changes the store: the
      // kept form stays in place (it is busy), its iterator may not.
      PreparedTemplate& t = *found->second;
      const auto forgetWhenUsed = [&] {
        if (!TemplateStillClean(t)) m_templates->kept.erase(*text);
      };
      std::string out;
      bool expanded = false;
      try {
        expanded = ExpandPrepared(t, out);
      } catch (...) {
        forgetWhenUsed();
        throw;
      }
      if (expanded) {
        forgetWhenUsed();
        return out;
      }
    }
    const std::int32_t firstNumber = m_blockCounter;
    qsl::CutResult cut = qsl::CutBlocks(*text, [this] { return UniqueID(); });
    Prepare(*text, cut, firstNumber);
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
    std::size_t length = 0;
    for (std::size_t quote = FindMarker(cutText, 0, length); quote != std::string_view::npos;
         quote = FindMarker(cutText, pos, length)) {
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
