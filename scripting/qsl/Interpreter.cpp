// The interpreter's core: compiling, running statements, name resolution,
// interpreter references and the literal form of values (the scope stack is
// in InterpreterStack.cpp).

#include "scripting/qsl/Interpreter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "casedata/base/KovantException.h"
#include "platform/core/ChangeNumber.h"
#include "platform/core/Numbers.h"
#include "platform/core/Text.h"
#include "scripting/qsl/BlockCutter.h"
#include "scripting/qsl/Expression.h"
#include "scripting/qsl/Nesting.h"
#include "scripting/qsl/QSL_Objects.h"
#include "scripting/qsl/RaisePoint.h"
#include "scripting/qsl/StatementSplitter.h"
#include "scripting/qsl/SyntaxTree.h"

using qsl::Value;
using qsl::ValueKind;

namespace {

using qsl::detail::Fail;

}  // namespace

// ---- construction and host functions ----------------------------------------

// One node of the tree of shared lists (see m_sharedNode): the function
// that its list adds to its parent's, and the longer lists made from it.
struct Interpreter::SharedListNode {
  SharedListNode* parent = nullptr;
  std::optional<QSLFunction> added;  // none for the root
  std::shared_ptr<Expression::FunctionList> list;
  std::vector<std::unique_ptr<SharedListNode>> longer;

  // The node that adds this function (the same one, by the same name and
  // count), or null.
  SharedListNode* Longer(const QSLFunction& f) const {
    for (const auto& node : longer) {
      const QSLFunction& g = *node->added;
      if (g.Identity() == f.Identity() && g.ID == f.ID && g.Parameter == f.Parameter) return node.get();
    }
    return nullptr;
  }
  // The list, made from the nearest node up the tree that has one when it
  // was dropped.
  const std::shared_ptr<Expression::FunctionList>& Made() {
    if (list) return list;
    std::vector<const QSLFunction*> path;
    SharedListNode* from = this;
    for (; !from->list; from = from->parent) path.push_back(&*from->added);
    auto made = std::make_shared<Expression::FunctionList>(*from->list);
    for (auto it = path.rbegin(); it != path.rend(); ++it) made->Append(**it);
    list = std::move(made);
    return list;
  }
};

Interpreter::SharedListNode& Interpreter::SharedRoot() {
  // Made once and never freed: interpreters that outlive the statics at
  // exit still stand in it.
  static SharedListNode* root = [] {
    auto* node = new SharedListNode;
    Interpreter maker{MakeRoot{}};
    node->list = std::move(maker.m_list);
    return node;
  }();
  return *root;
}

Interpreter::Interpreter(MakeRoot) : m_list(Expression::BuiltinList()) {
  m_hooks.namedParameters = m_nameHook;
  m_hooks.namedFunctions = m_callHook;
  m_hooks.objectReferences = m_objectHook;
  RegisterBuiltins();
}

Interpreter::Interpreter(std::string id, LogCallback logging)
    : Logging(std::move(logging)), m_id(std::move(id)) {
  m_hooks.namedParameters = m_nameHook;
  m_hooks.namedFunctions = m_callHook;
  m_hooks.objectReferences = m_objectHook;
  // The builtins act for the interpreter that calls them: every
  // interpreter starts with the one list of them.
  SharedListNode& root = SharedRoot();
  m_sharedNode = &root;
  m_list = root.list;
  m_functionGeneration = platform::NextChangeNumber();
}

Interpreter::~Interpreter() = default;

std::string Interpreter::UniqueID() {
  const std::int32_t number = m_blockCounter;
  // Block names must stay in the form the templates look for
  // ("QSL_Function_" and digits), so the counter starts again at 0 instead
  // of turning negative.
  m_blockCounter = number == std::numeric_limits<std::int32_t>::max() ? 0 : number + 1;
  return platform::num::FormatInt(number);
}

Expression::FunctionList& Interpreter::List() const {
  if (!m_list) m_list = m_sharedNode->Made();
  return *m_list;
}

void Interpreter::StepTo(SharedListNode& next) {
  SharedListNode* left = m_sharedNode;
  m_sharedNode = &next;
  m_list = next.list;
  // The list of a node walked past is made again when asked for.
  if (left->parent && left->list && left->list.use_count() == 1) left->list.reset();
}

void Interpreter::AddFunction(QSLFunction function) {
  const bool shared = m_sharedNode && function.MadeForManyInterpreters();
  // A node made for this function was made from a list without its name.
  SharedListNode* next = shared ? m_sharedNode->Longer(function) : nullptr;
  // The list holds the Expression's own builtins ("Print", "String" ...)
  // too: a second function of a name would make every call of it fail.
  if (!next && List().Lookup(function.ID, std::hash<std::string_view>()(function.ID))) {
    if (Logging) Logging("Warning: The qsl function " + function.ID + " already exists in this context!");
    return;
  }
  if (m_hostView) m_hostView->push_back(function);
  if (shared) {
    if (!next) {
      auto node = std::make_unique<SharedListNode>();
      node->parent = m_sharedNode;
      node->list = std::make_shared<Expression::FunctionList>(List());
      node->list->Append(function);
      node->added = std::move(function);
      next = node.get();
      m_sharedNode->longer.push_back(std::move(node));
    }
    StepTo(*next);
  } else {
    List();
    m_sharedNode = nullptr;
    // The evaluators hold the list: they keep it (and the function that may
    // be running from it) while the interpreter goes on with a copy.
    if (m_list.use_count() > 1) m_list = std::make_shared<Expression::FunctionList>(*m_list);
    m_list->Append(std::move(function));
  }
  for (auto& e : m_expressions) m_retired.push_back(std::move(e));
  m_expressions.clear();
  m_functionGeneration = platform::NextChangeNumber();
}

void Interpreter::AddBuiltin(std::string id, int parameter, QSLFunction::HostCallback callback) {
  AddFunction(QSLFunction(std::move(id), parameter, std::move(callback)));
}

void Interpreter::AddCallerBuiltin(std::string id, int parameter, QSLFunction::PlainCallback callback) {
  AddFunction(QSLFunction::FromCaller(std::move(id), parameter, callback));
}

bool Interpreter::ExtFunctionExisting(std::string_view id) const {
  // Every name of the list but the Expression's own builtins.
  const std::size_t hash = std::hash<std::string_view>()(id);
  return List().Lookup(id, hash) && !Expression::BuiltinList()->Lookup(id, hash);
}

const std::vector<QSLFunction>& Interpreter::HostFunctions() const {
  if (!m_hostView) {
    const auto& all = List().functions;
    const auto first = all.begin() + static_cast<std::ptrdiff_t>(Expression::BuiltinList()->functions.size());
    m_hostView = std::make_unique<std::vector<QSLFunction>>(first, all.end());
  }
  return *m_hostView;
}

std::shared_ptr<void>& Interpreter::HostData(const void* key) {
  for (auto& [k, data] : m_hostData)
    if (k == key) return data;
  return m_hostData.emplace_back(key, nullptr).second;
}

Expression& Interpreter::Evaluator() { return ExpressionAt(0); }

Expression& Interpreter::MakeExpressionsUpTo(std::size_t index) {
  while (m_expressions.size() <= index) {
    auto e = std::make_unique<Expression>();
    // The evaluators of all levels share one list, so their slots are
    // alike: the statements of a unit bind their names once for every
    // level.
    List();
    e->ShareList(m_list, m_functionGeneration);
    e->SetCallerContext(this);
    m_expressions.push_back(std::move(e));
  }
  return *m_expressions[index];
}

// ---- clock -------------------------------------------------------------------

void Interpreter::SetClock(Clock clock) { m_clock = std::move(clock); }

std::chrono::steady_clock::time_point Interpreter::Now() const {
  return m_clock ? m_clock() : std::chrono::steady_clock::now();
}

// ---- references --------------------------------------------------------------

void Interpreter::AddInterpreterReference(const std::shared_ptr<Interpreter>& other) {
  if (!other) throw platform::ArgumentNullException("other");
  auto [it, inserted] = m_references.emplace(other->Interpreter_ID(), other);
  if (!inserted) {
    // A reference to an interpreter that is gone is replaced.
    if (!it->second.expired())
      // Kept byte for byte ("An QSL"), as callers know the text.
      throw platform::InvalidOperationException("An QSL interpreter with the ID " + other->Interpreter_ID() +
                                                " already exists");
    it->second = other;
    return;
  }
  // A reference keeps the memory of an interpreter made by make_shared until
  // the reference itself goes, so the references to interpreters that are
  // gone are dropped whenever the table has doubled since the last time.
  // Such a reference answers as a missing one, so nothing else changes.
  if (m_references.size() >= m_pruneReferencesAt) {
    std::erase_if(m_references, [](const auto& entry) { return entry.second.expired(); });
    m_pruneReferencesAt = std::max<std::size_t>(64, 2 * m_references.size());
  }
}

std::shared_ptr<Interpreter> Interpreter::GetInterpreterByID(std::string_view id) const {
  auto it = m_references.find(std::string(id));
  std::shared_ptr<Interpreter> found = it == m_references.end() ? nullptr : it->second.lock();
  if (!found) Fail(platform::Concat("I_ID [", m_id, "] Unknown interpreter requested: ", id));
  return found;
}

// ---- compiling ---------------------------------------------------------------

void Interpreter::Compile(QSLCode& code) {
  if (code.Compiled) return;
  if (!code.Code()) Fail("The given code is null!");
  // Everything is made aside first, so that a failing compile leaves the
  // unit as it was.
  qsl::CutResult cut = qsl::CutBlocks(*code.Code(), [this] { return UniqueID(); });
  std::vector<std::string> statements = qsl::SplitStatements(cut.text, ';');
  for (std::string& s : statements) qsl::RemoveLineBreaksAndTabs(s);
  for (qsl::CutBlock& block : cut.blocks) {
    // A unit made from another interpreter's scope may hold a block of the
    // same name; the new block, which this text names, wins.
    code.qsl_functions.SetItem(std::move(block.name),
                               std::make_shared<RuntimeFunction>(-1, std::make_shared<QSLCode>(std::move(block.body))));
  }
  code.CompiledCode = std::move(statements);
  code.Compiled = true;
}

// ---- running -----------------------------------------------------------------

Value Interpreter::Run(std::string_view text) { return Run(text, {}); }

Value Interpreter::Run(std::string_view text, std::span<const Value> parameters) {
  auto unit = std::make_shared<QSLCode>(std::string(text));
  unit->SetHasOwnTables(false);
  return Run(unit, parameters);
}


// The statements of a run are evaluated inside RunAtNewLevel, their one
// caller (forced inline: every script run passes here, and the calls would
// cost about as much as the loop itself).
[[gnu::always_inline]] inline Value Interpreter::RunStatement(Expression& e, const qsl::SyntaxTree& tree,
                                                              const QSLCode::BoundStatement* bound) {
  if (Logging || e.Logging) [[unlikely]] e.Logging = Logging;
  // A statement that is a lone literal or a bare name of the scope (the
  // units of variables, and the last statements of blocks) is read here as
  // the evaluator would, nesting levels included. Most statements are one
  // call of a builtin or host function: it is made here, as the evaluator
  // would make it. A bound statement's shape was found when it was bound.
  if (bound) [[likely]] {
    switch (bound->shape) {
      case QSLCode::Shape::DirectCall: return e.CallDirect(tree, m_hooks, bound->slots, bound->depth, bound->call);
      case QSLCode::Shape::Literal: {
        if (qsl::Nesting::Current() + bound->depth > qsl::Nesting::kLimit) qsl::Nesting::ThrowTooDeep();
        return *bound->literal;
      }
      case QSLCode::Shape::ScopeName: {
        const int base = qsl::Nesting::Current();
        if (base + bound->depth > qsl::Nesting::kLimit) qsl::Nesting::ThrowTooDeep();
        const qsl::Nesting::Scope scope(base + 1);
        return m_hooks.namedParameters(*bound->name);
      }
      case QSLCode::Shape::Other: break;
    }
    return e.EvaluateTree(tree, m_hooks, bound->slots);
  }
  if (tree.Ok()) [[likely]] {
    const qsl::Node& root = tree.At(tree.Root());
    const bool literal = root.kind == qsl::NodeKind::Literal;
    const qsl::NameEntry* name = root.kind == qsl::NodeKind::Name ? &tree.NameAt(root.a) : nullptr;
    if (literal || (name && !name->objectReference && !e.HasFunction(*name))) {
      const int base = qsl::Nesting::Current();
      if (base + tree.Depth() > qsl::Nesting::kLimit) qsl::Nesting::ThrowTooDeep();
      if (literal) return tree.LiteralAt(root.a);
      const qsl::Nesting::Scope scope(base + 1);
      return m_hooks.namedParameters(*name);
    }
  }
  return e.EvaluateTree(tree, m_hooks, nullptr);
}

[[gnu::always_inline]] inline Value Interpreter::NameHookTarget::operator()(const qsl::NameEntry& name) const {
  return self->ReadName(name);
}

Value Interpreter::CallHookTarget::operator()(const qsl::NameEntry& name, const qsl::CallArguments& args) const {
  return self->ResolveCall(name, args);
}

Value Interpreter::ObjectHookTarget::operator()(std::string_view name, const qsl::CallArguments& args) const {
  const std::vector<Value> values = args.EvaluateAll();
  return self->ObjectReferenceCall(name, values);
}

[[gnu::always_inline]] inline void Interpreter::RunStatements(const QSLCode& unit, Value& last) {
  // A host function that adds a function retires the evaluators (they
  // live on until the stack is empty), and the next statement takes a new
  // one.
  const int level = Stack.Level - 1;
  Expression* handle = &ExpressionAt(level);
  std::uint64_t generation = m_functionGeneration;
  const QSLCode::RunGuard running(unit);
  for (std::size_t index = 0; index < unit.CompiledCode.size(); ++index) {
    if (generation != m_functionGeneration) [[unlikely]] {
      handle = &ExpressionAt(level);
      generation = m_functionGeneration;
    }
    // The unit keeps the parsed statements of its earlier runs, and keeps
    // them alive while it runs, so they are evaluated in place.
    std::shared_ptr<const qsl::SyntaxTree> first;
    const QSLCode::BoundStatement* bound = unit.KeptAndBound(index, *handle);
    const qsl::SyntaxTree* tree = bound ? bound->tree : nullptr;
    if (!bound) [[unlikely]] {
      if (const auto* kept = unit.KeptTree(index)) {
        tree = kept->get();
        bound = unit.BoundNames(index, *tree, *handle);
      } else {
        first = unit.StatementTree(index);
        tree = first.get();
      }
    }
    // The tree's text is the statement's: failures quote it even when the
    // run changed the unit's statements meanwhile.
    try {
      last = RunStatement(*handle, *tree, bound);
    } catch (const platform::Exception& failure) {
      NoteFailure(index, tree->Text(), failure);
      throw QSLException("QSL interpreter caught an exception:\n" + failure.MessageText(), tree->Text(),
                         failure.Clone());
    } catch (const std::exception& failure) {
      NoteFailure(index, tree->Text(), failure);
      throw QSLException(std::string("QSL interpreter caught an exception:\n") + failure.what(), tree->Text(),
                         platform::ToInner(failure));
    }
  }
}

void Interpreter::NoteFailure(std::size_t index, const std::string& text, const std::exception& failure) {
  // The level inside wraps what it recorded in a QSLException that quotes
  // the statement; anything else is a failure of its own.
  const auto* wrapped = dynamic_cast<const QSLException*>(&failure);
  const bool outwards = !m_failed.empty() && m_failedLevel == Stack.Level + 1 && wrapped && wrapped->QSLCode() &&
                        *wrapped->QSLCode() == m_failed.back().text;
  if (!outwards) m_failed.clear();
  m_failed.push_back({Stack.m_entries[Stack.Size() - 1]->m_hold, index, text});
  m_failedLevel = Stack.Level;
}

Value Interpreter::RunAtNewLevel(const Ptr<QSLCode>& code, std::span<const Value> parameters,
                                 const std::string* callOnly) {
  if (Stack.Level == 0) {
    m_timing = m_maxTime >= 0;
    if (m_timing) [[unlikely]] m_started = Now();
  }
  Value value;
  QSLStack::StackEntry* entry = nullptr;
  {
    qsl::Nesting::Add nesting(kRunNesting);
    QSLStack::LevelScope level(Stack);
    if (!code) Fail("The given code is null!");
    entry = Stack.m_entries[Stack.Size() - 1].get();  // the entry just pushed
    // From here on the run reads its unit through the entry's hold only.
    if (entry->m_hold != code) entry->m_hold = code;
    const Ptr<QSLCode>& unit = entry->m_hold;
    if (!unit->Compiled) [[unlikely]] Compile(*unit);
    entry->m_unit = unit.get();
    entry->m_functions = &unit->qsl_functions;
    if (unit->HasOwnTables()) entry->m_aliases = &unit->FuncNames;
    // Nothing to bind and no table that could hold stale parameters (or
    // the table has not changed since a run found none in it).
    if (!parameters.empty() ||
        (!unit->qsl_functions.empty() && unit->m_noStaleParameters.version != unit->qsl_functions.Version())) {
      // Only an absent "$0" is sure to stay absent while the version holds
      // (a value can be replaced in its slot without a new version).
      if (BindParameters(parameters) && parameters.empty())
        unit->m_noStaleParameters.version = unit->qsl_functions.Version();
    }
    LastUnitKeeper last(*this, unit);
    if (callOnly) value = RunCallStatement(*callOnly);
    else RunStatements(*unit, value);
  }
  // The popped entry still holds the unit: only a later run at its level
  // replaces it.
  if (Stack.Level == 0) {
    m_retired.clear();
    if (m_timing && m_maxTime >= 0 && Logging) [[unlikely]] WarnIfSlow(*entry->m_hold);
  }
  return value;
}

void Interpreter::WarnIfSlow(const QSLCode& unit) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Now() - m_started).count();
  if (elapsed > m_maxTime)
    Logging(platform::Concat("QSL Interpreter time warning: ", platform::num::FormatInt(elapsed),
                             " Code: ", platform::TextOf(unit.Code())));
}

Value Interpreter::RunCallStatement(const std::string& name) {
  // What the statement "Call('<name>')" does, without parsing it: the
  // block runs one level below and a failure is wrapped with that text.
  try {
    return CallByName(name);
  } catch (const platform::Exception& failure) {
    throw QSLException("QSL interpreter caught an exception:\n" + failure.MessageText(), "Call('" + name + "')",
                       failure.Clone());
  } catch (const std::exception& failure) {
    throw QSLException(std::string("QSL interpreter caught an exception:\n") + failure.what(), "Call('" + name + "')",
                       platform::ToInner(failure));
  }
}

namespace {
// "$" + i with its hash, made once for the first few positions.
struct ParameterKey {
  std::string name;
  std::size_t hash;
};
const ParameterKey& ParameterName(std::size_t i) {
  static const std::vector<ParameterKey> names = [] {
    std::vector<ParameterKey> out;
    for (std::size_t k = 0; k < 16; ++k) {
      std::string name = "$" + platform::num::FormatUInt(k);
      const std::size_t hash = std::hash<std::string_view>()(name);
      out.push_back({std::move(name), hash});
    }
    return out;
  }();
  if (i < names.size()) return names[i];
  thread_local ParameterKey other;
  other.name = "$" + platform::num::FormatUInt(i);
  other.hash = std::hash<std::string_view>()(other.name);
  return other;
}
}  // namespace

bool Interpreter::BindParameters(std::span<const Value> parameters) {
  QSLStack::StackEntry& entry = Stack.CurrentEntry();
  entry.m_parameterCount = static_cast<int>(parameters.size());
  QSLCode::FunctionTable* table = nullptr;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (!table) table = &entry.MutableFunctions();
    const ParameterKey& key = ParameterName(i);
    if (Ptr<RuntimeFunction>* slot = table->FindHashed(key.name, key.hash)) AssignVariable(*slot, parameters[i]);
    else table->Add(key.name, MakeVariable(parameters[i]));
  }
  // A unit that keeps its table still holds the parameters of an earlier
  // run that received more of them; they are no parameters of this run.
  if (!entry.m_functions || entry.m_functions->empty()) return true;
  for (std::size_t k = parameters.size();; ++k) {
    const ParameterKey& key = ParameterName(k);
    const Ptr<RuntimeFunction>* stale = entry.m_functions->FindHashed(key.name, key.hash);
    if (!stale || !*stale || (*stale)->Parameter != 0) return k > parameters.size() || !stale;
    entry.m_functions->Remove(key.name);
  }
}

// Inline in this file's two callers: SetVar gives a variable a new value at
// every run of a script.
[[gnu::always_inline]] inline void Interpreter::SetVariableValue(QSLCode& unit, const Value& value) {
  // The value the literal reads back as. A null is left to the name
  // resolution (a script may define something named null); a single reads
  // back as the double of its text.
  if (ReadsBackAsItself(value)) {
    unit.SetVariableOfItself(value);
    return;
  }
  switch (value.Kind()) {
    case ValueKind::Null: unit.SetVariable(value, nullptr); return;
    case ValueKind::Double: {
      // "-0.0" reads back as 0 minus 0.0.
      const Value back(value.AsDouble() == 0 ? 0.0 : value.AsDouble());
      unit.SetVariable(value, &back);
      return;
    }
    case ValueKind::Single: {
      const auto parsed = platform::num::ParseXmlDouble(platform::num::FormatGeneral(value.AsSingle()));
      const Value back(parsed.ok() && parsed.value == 0 ? 0.0 : parsed.value);
      unit.SetVariable(value, parsed.ok() ? &back : nullptr);
      return;
    }
    default: (void)ObjectToQSL(value);  // fails: the kind has no literal form
  }
}

Ptr<RuntimeFunction> Interpreter::MakeVariable(const Value& value) {
  auto code = std::make_shared<QSLCode>();
  SetVariableValue(*code, value);
  return std::make_shared<RuntimeFunction>(0, std::move(code));
}

void Interpreter::AssignOtherVariable(Ptr<RuntimeFunction>& slot, const Value& value) {
  if (TakesValueInPlace(slot)) {
    SetVariableValue(*slot->Code, value);
    return;
  }
  slot = MakeVariable(value);
}

Value Interpreter::RunFunction(std::string_view name, std::span<const Value> values,
                               const QSLCode::FunctionTable* extra) {
  const Ptr<RuntimeFunction> function = Stack.GetQSLFunction(name);
  if (!function) Fail(platform::Concat("The QSL function [", name, "] does not exist in this context"));
  const Ptr<RuntimeFunction> copy = function->Copy();
  if (!copy->Code) Fail("The given code is null!");
  if (extra) {
    for (const auto& [extraName, extraFunction] : *extra) {
      if (!copy->Code->qsl_functions.TryAdd(extraName, extraFunction))
        Fail("The QSL function [" + extraName + "] already exist in this context");  // sic: "exist"
    }
  }
  return Run(copy->Code, values);
}

std::string Interpreter::ToString() const {
  std::string out;
  if (m_lastStarted)
    for (const std::string& s : m_lastStarted->CompiledCode) out += s;
  return out;
}

// ---- resolution --------------------------------------------------------------

inline const Value* Interpreter::LoneLiteral(const QSLCode& unit, const Ptr<QSLCode>& hold) {
  // Only a compiled unit without functions of its own whose one statement's
  // tree it keeps: running it would bind no parameters, clear no stale ones
  // and give the literal.
  if (!unit.Compiled || unit.CompiledCode.size() != 1 || !unit.qsl_functions.empty()) return nullptr;
  const auto* tree = unit.KeptTree(0);
  if (!tree || !(*tree)->Ok()) return nullptr;
  const qsl::Node& root = (*tree)->At((*tree)->Root());
  if (root.kind != qsl::NodeKind::Literal) return nullptr;
  // What the run would check: its own nesting levels and the tree's.
  if (qsl::Nesting::Current() + kRunNesting + (*tree)->Depth() > qsl::Nesting::kLimit) qsl::Nesting::ThrowTooDeep();
  LastUnitKeeper last(*this, hold);
  return &(*tree)->LiteralAt(root.a);
}

// The value of a bare name, forced inline into the evaluator's name hook,
// where every name that a statement reads passes.
[[gnu::always_inline]] inline Value Interpreter::ReadName(const qsl::NameEntry& name) {
  const QSLStack::Found found = Stack.ResolveFound(name.text, name.hash);
  if (!found.function) [[unlikely]] {
    // A variable that holds null is written as the bare name null; it reads
    // as null unless the script defines something of that name.
    if (name.text == "null") return Value();
    ThrowUnresolved(name.text);
  }
  const RuntimeFunction& f = *found.function;
  if (f.Parameter > 0) [[unlikely]] ThrowNoVariable(name.text, f);
  if (const QSLCode* code = found.code) {
    if (const Value* literal = code->LiteralValue()) return *literal;
    // A variable read back from its text: its one literal statement is
    // read without a run once the unit keeps its tree.
    if (const Value* literal = LoneLiteral(*code, f.Code)) return *literal;
  }
  // The run holds the unit: it may replace the function.
  return RunAtNewLevel(f.Code, {}, nullptr);
}

void Interpreter::ThrowNoVariable(std::string_view name, const RuntimeFunction& f) {
  const std::string alias = Stack.GetQSLFunctionName(name);
  // Kept byte for byte, wording and brackets as scripts and logs know them.
  Fail(platform::Concat("The variable [", alias.empty() ? name : std::string_view(alias), "] does only exist as function [",
                        f.Code ? platform::TextOf(f.Code->Code()) : std::string(),
                        "], but has the wrong amount of parameters (", platform::num::FormatInt(f.Parameter),
                        ", required: 0 or -1)"));
}

Value Interpreter::ResolveCall(const qsl::NameEntry& name, const qsl::CallArguments& args) {
  const Ptr<RuntimeFunction>* found = Stack.Resolve(name.text, name.hash);
  if (!found) ThrowUnresolved(name.text);
  const Ptr<RuntimeFunction> function = *found;
  const std::vector<Value> values = args.EvaluateAll();
  return Run(function->Code, values);
}

void Interpreter::ThrowUnresolved(std::string_view name) {
  std::string listing;
  if (Stack.Level > 0) {
    for (const auto& [functionName, function] : Stack.CurrentEntry().qsl_functions()) {
      (void)function;
      const std::string alias = Stack.GetQSLFunctionName(functionName);
      const Ptr<RuntimeFunction> source = Stack.GetQSLFunction(alias.empty() ? functionName : alias);
      listing += functionName;
      listing += " -> \n";
      if (source && source->Code) listing += platform::TextOf(source->Code->Code());
      listing += "\n\n";
    }
  }
  const std::string message = platform::Concat("Could not resolve [", name, "]. QSL functions: \n", listing);
  if (Logging) Logging(message);
  Fail(message);
}

// ---- literal form of values ----------------------------------------------------

namespace {

void AppendEscapedText(std::string& out, std::string_view text) {
  out.push_back('\'');
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      // Braces would make the compiler cut blocks out of the literal.
      case '{': out += "\\u007B"; break;
      case '}': out += "\\u007D"; break;
      default: out.push_back(c);
    }
  }
  out.push_back('\'');
}

template <class F>
std::string RealLiteral(F v) {
  if (std::isnan(v)) return "(0.0/0)";
  if (std::isinf(v)) return v > 0 ? "(1.0/0)" : "(-1.0/0)";
  std::string text = platform::num::FormatGeneral(v);
  for (char& c : text)
    if (c == ',') c = '.';
  // "2" would read back as an integer.
  if (text.find_first_of(".Ee") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string Interpreter::ObjectToQSL(const Value& value) {
  switch (value.Kind()) {
    case ValueKind::Null: return "null";
    case ValueKind::Text: {
      std::string out;
      out.reserve(value.AsText().size() + 2);
      AppendEscapedText(out, value.AsText());
      return out;
    }
    case ValueKind::Double: return RealLiteral(value.AsDouble());
    case ValueKind::Single: return RealLiteral(value.AsSingle());
    case ValueKind::Int32: return platform::num::FormatInt(value.AsInt32());
    case ValueKind::Boolean: return value.AsBool() ? "true" : "false";
    default: Fail(platform::Concat("Unknown type: ", QSL_Objects::FullTypeName(value)));
  }
}
