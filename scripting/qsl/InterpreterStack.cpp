// The interpreter's scope stack: one entry per running unit, with the
// look-ups that walk it from the innermost entry outwards.

#include <algorithm>
#include <utility>

#include "casedata/base/KovantException.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/RaisePoint.h"

namespace {

const QSLCode::AliasTable& EmptyAliases() {
  static const QSLCode::AliasTable empty;
  return empty;
}
const QSLCode::FunctionTable& EmptyFunctions() {
  static const QSLCode::FunctionTable empty;
  return empty;
}

using qsl::detail::Fail;

}  // namespace

// ---- QSLStack ---------------------------------------------------------------

const QSLCode::AliasTable& Interpreter::QSLStack::StackEntry::FuncNames() const {
  return m_aliases ? *m_aliases : EmptyAliases();
}
const QSLCode::FunctionTable& Interpreter::QSLStack::StackEntry::TemplateOrEmptyFunctions() const {
  if (m_template) const_cast<StackEntry*>(this)->MakeTemplateTable();
  return m_functions ? *m_functions : EmptyFunctions();
}

const Ptr<RuntimeFunction>* Interpreter::QSLStack::TemplateBlocks::Find(std::string_view name) const {
  constexpr std::string_view kPrefix = "QSL_Function_";
  if (!name.starts_with(kPrefix)) return nullptr;
  const std::string_view digits = name.substr(kPrefix.size());
  // The names are the decimal texts of the numbers, without leading zeros.
  if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) return nullptr;
  std::int64_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return nullptr;
    number = number * 10 + (c - '0');
  }
  if (number < First || number - First >= static_cast<std::int64_t>(blocks.size())) return nullptr;
  return &blocks[static_cast<std::size_t>(number - First)];
}

void Interpreter::QSLStack::StackEntry::MakeTemplateTable() {
  // The table is the template unit's, so that the later markers of the
  // expansion see what a script changed in it.
  TemplateBlocks* blocks = m_template;
  m_template = nullptr;
  blocks->escaped = true;
  QSLCode::FunctionTable& table = m_unit->qsl_functions;
  for (std::size_t i = 0; i < blocks->blocks.size(); ++i)
    table.SetItem(Interpreter::BlockName(blocks->First + static_cast<std::int64_t>(i)), blocks->blocks[i]);
  m_functions = &table;
}
QSLCode::AliasTable& Interpreter::QSLStack::StackEntry::MutableAliases() {
  if (!m_aliases) {
    if (!m_ownAliases) m_ownAliases = std::make_unique<QSLCode::AliasTable>();
    m_aliases = m_ownAliases.get();
  }
  return *m_aliases;
}
QSLCode::FunctionTable& Interpreter::QSLStack::StackEntry::MutableFunctions() {
  if (m_template) MakeTemplateTable();
  if (!m_functions) {
    if (!m_ownFunctions) m_ownFunctions = std::make_unique<QSLCode::FunctionTable>();
    m_functions = m_ownFunctions.get();
  }
  return *m_functions;
}
void Interpreter::QSLStack::StackEntry::ClearOwnTables() {
  if (m_ownAliases && !m_ownAliases->empty()) m_ownAliases->Clear();
  if (m_ownFunctions && !m_ownFunctions->empty()) m_ownFunctions->Clear();
}

void Interpreter::QSLStack::ThrowEmpty() { Fail("The QSL stack is empty"); }

Interpreter::QSLStack::QSLStack() : m_memo(new Memo[2 * kMemoFirstSets]), m_memoMask(kMemoFirstSets - 1) {}

void Interpreter::QSLStack::GrowMemo() {
  const std::size_t sets = MemoSets();
  std::unique_ptr<Memo[]> old = std::exchange(m_memo, std::unique_ptr<Memo[]>(new Memo[4 * sets]));
  m_memoMask = 2 * sets - 1;
  // The entries of old set i go to new set i or i + sets, which take none
  // from another old set; the older entry first, so that the newer one of
  // two that meet again comes first.
  for (std::size_t i = 0; i < 2 * sets; ++i) {
    const Memo& from = old[i ^ 1];
    if (from.level < 0) continue;
    Memo* to = MemoSet(from.hash, from.level);
    to[1] = to[0];
    to[0] = from;
  }
}

void Interpreter::QSLStack::AddEntry() { m_entries.push_back(std::make_unique<StackEntry>()); }

namespace {
std::size_t HashOf(std::string_view name) { return std::hash<std::string_view>()(name); }
}  // namespace

const Ptr<RuntimeFunction>* Interpreter::QSLStack::FindFunction(const std::string& name) const {
  return const_cast<QSLStack*>(this)->FindFunctionSlot(name, HashOf(name));
}

Ptr<RuntimeFunction>* Interpreter::QSLStack::WalkForSlot(std::string_view name, std::size_t hash, bool write) {
  // A name with an alias is walked, not remembered: Resolve would follow
  // the alias instead.
  if (FindAlias(name, hash)) return WalkFunctions(name, hash, write);
  return WalkAndRemember(name, hash, write);
}

Ptr<RuntimeFunction>* Interpreter::QSLStack::Search(std::string_view name, std::size_t hash) {
  if (const Str* alias = FindAlias(name, hash)) {
    if (alias->has_value() && !(*alias)->empty()) return const_cast<Ptr<RuntimeFunction>*>(FindFunction(**alias));
    return WalkFunctions(name, hash, false);
  }
  return WalkAndRemember(name, hash, false);
}

const Interpreter::QSLStack::Memo* Interpreter::QSLStack::RecallSecond(const Memo& m, std::string_view name,
                                                                     std::size_t hash) const {
  return m.Is(name, hash, Level) && StillHolds(m) ? &m : nullptr;
}

Interpreter::QSLStack::Found Interpreter::QSLStack::Memo::Refresh() const {
  const Found found = FoundIn(slot);
  function = found.function;
  code = found.code;
  return found;
}

Ptr<RuntimeFunction>* Interpreter::QSLStack::WalkAndRemember(std::string_view name, std::size_t hash, bool write) {
  Ptr<RuntimeFunction>* slot = WalkFunctions(name, hash, write);
  if (Level == 0 || Size() > kMemoLevels || name.size() > kMemoName) return slot;
  for (std::size_t i = 0; i < Size(); ++i)
    if (m_entries[i]->m_template) return slot;
  // The name takes the first entry of its set; what was there moves to the
  // second, unless it is the name's own (the scopes changed since).
  Memo* set = MemoSet(hash, Level);
  if (!set[0].Is(name, hash, Level)) {
    // A third name for a full set: more sets first, while the memo may grow
    // (the two may still share a set after a doubling).
    while (set[1].level >= 0 && !set[1].Is(name, hash, Level) && MemoSets() < kMemoSets) {
      GrowMemo();
      set = MemoSet(hash, Level);
      if (set[0].Is(name, hash, Level)) break;
    }
    if (!set[0].Is(name, hash, Level)) set[1] = set[0];
  }
  Memo& m = set[0];
  std::uint64_t* version = m.versions;
  for (std::size_t i = Size(); i-- > 0; version += 2) {
    const StackEntry& entry = *m_entries[i];
    version[0] = VersionOf(entry.m_aliases);
    version[1] = VersionOf(entry.m_functions);
  }
  m.hash = hash;
  m.level = Level;
  m.size = static_cast<std::uint8_t>(name.size());
  std::copy(name.begin(), name.end(), m.name);
  m.slot = slot;
  (void)m.Refresh();
  return slot;
}

Ptr<RuntimeFunction>* Interpreter::QSLStack::TemplateBlock(StackEntry& entry, std::string_view name, bool write) {
  const Ptr<RuntimeFunction>* block = entry.m_template->Find(name);
  if (!block) return nullptr;
  if (!write) return const_cast<Ptr<RuntimeFunction>*>(block);
  entry.MakeTemplateTable();
  return nullptr;
}

const Ptr<RuntimeFunction>* Interpreter::QSLStack::Resolve(const std::string& name) const {
  return Resolve(std::string_view(name), HashOf(name));
}

std::string Interpreter::QSLStack::GetQSLFunctionName(std::string_view alias) const {
  const Str* target = FindAlias(alias, HashOf(alias));
  return target ? target->value_or(std::string()) : std::string();
}

void Interpreter::QSLStack::AddFunctionName(const std::string& alias, const std::string& name) {
  CurrentEntry().MutableAliases().Add(alias, name);
}

void Interpreter::QSLStack::SetFunctionName(const std::string& alias, const std::string& name) {
  CurrentEntry().MutableAliases().SetItem(alias, name);
}

Ptr<RuntimeFunction> Interpreter::QSLStack::GetQSLFunction(std::string_view name) const {
  const Ptr<RuntimeFunction>* f = FindFunction(std::string(name));
  return f ? *f : nullptr;
}

void Interpreter::QSLStack::AddQSLFunction(const std::string& name, Ptr<RuntimeFunction> function) {
  if (!CurrentEntry().MutableFunctions().TryAdd(name, std::move(function)))
    Fail("The QSL function [" + name + "] already exist in this context");  // sic: "exist"
}

void Interpreter::QSLStack::SetExistingQSLFunction(const std::string& name, Ptr<RuntimeFunction> function) {
  for (std::size_t i = Size(); i-- > 0;) {
    StackEntry& entry = *m_entries[i];
    if (entry.m_template && entry.m_template->Find(name)) entry.MakeTemplateTable();
    if (!entry.m_functions || entry.m_functions->empty()) continue;
    if (entry.m_functions->Find(name)) {
      entry.m_functions->SetItem(name, std::move(function));
      return;
    }
  }
  Fail("The QSL function [" + name + "] does not exist in this context");
}

Ptr<QSLCode> Interpreter::QSLStack::GetContext() const {
  auto context = std::make_shared<QSLCode>();
  for (std::size_t i = 0; i < Size(); ++i) {
    for (const auto& [alias, name] : m_entries[i]->FuncNames()) context->FuncNames.SetItem(alias, name);
    for (const auto& [name, function] : m_entries[i]->qsl_functions()) context->qsl_functions.SetItem(name, function);
  }
  return context;
}

// ---- QSLCode made from an interpreter ---------------------------------------

QSLCode::QSLCode(const Interpreter& interpreter) {
  Ptr<QSLCode> context = interpreter.Stack.GetContext();
  qsl_functions = std::move(context->qsl_functions);
  FuncNames = std::move(context->FuncNames);
}

