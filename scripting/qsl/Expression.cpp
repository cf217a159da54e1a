// Expression: the function list, name resolution and the tree evaluator.

#include "scripting/qsl/Expression.h"

#include <new>

#include "casedata/base/KovantException.h"
#include "platform/core/Ascii.h"
#include "platform/core/ChangeNumber.h"
#include "platform/core/Numbers.h"
#include "platform/core/Text.h"
#include "scripting/qsl/Nesting.h"
#include "scripting/qsl/Operators.h"
#include "scripting/qsl/StatementCache.h"

using qsl::CallArguments;
using qsl::Value;

namespace qsl::detail {

// The script errors of this file, each with its message.
enum class ScriptError {
  UnknownParameter,    // case mode: a name the case has not
  UnresolvedVariable,  // interpreter mode: a bare name nothing resolves
  UnresolvedFunction,  // interpreter mode: a call nothing resolves
  UnknownCommand,      // EvaluateFunction: no function of the name
  AmbiguousCommand,    // EvaluateFunction: several functions of the name
  WrongCount,          // EvaluateFunction: the call's argument count is not the function's
  Syntax,              // the statement is no expression: `name` is the parser's message
};

// The one raise point of this file's script errors. The texts are kept
// byte for byte as scripts and logs know them, their spelling included
// ("evalute", "Unknow", "parameter (", the blank before ")"): do not correct
// them.
[[noreturn]] void Raise(ScriptError error, std::string_view name, std::string_view code = {}, int required = 0,
                        std::size_t provided = 0) {
  switch (error) {
    case ScriptError::UnknownParameter:
      throw QSLException(platform::Concat("Could not evalute parameter: ", name), std::string());
    case ScriptError::UnresolvedVariable: throw KovantException(platform::Concat("Could not resolve variable [", name, "]"));
    case ScriptError::UnresolvedFunction: throw KovantException(platform::Concat("Could not resolve function [", name, "]"));
    case ScriptError::UnknownCommand:
      throw QSLException(platform::Concat("Unknow QScript command: ", name, " in: ", code), std::string());
    case ScriptError::AmbiguousCommand:
      throw QSLException(platform::Concat("Ambiguous QScript command: ", name, " is registered more than once in: ", code),
                         std::string());
    case ScriptError::WrongCount:
      throw QSLException(platform::Concat("Wrong number of parameter (Required: ", platform::num::FormatInt(required),
                                          ", Provided: ", platform::num::FormatUInt(provided), " ) for [", name, "] in [",
                                          code, "]"),
                         std::string());
    case ScriptError::Syntax: break;
  }
  throw QSLException(std::string(name), std::string());
}

// One evaluation of one tree: the tree walk with the mode and hooks of the
// current Evaluate call. Every operand is evaluated exactly once, left before
// right; "&&", "||" and "?:" evaluate only what they need.
//
// The nesting level of a node is the level at which the evaluation started
// plus the node's depth in the tree; it is checked once for the whole tree on
// entry and published to Nesting only around calls that leave the tree (hooks
// and functions), so the walk itself pays nothing for the bound.
class Evaluator {
public:
  // Case mode: the case's values, no hooks.
  Evaluator(Expression& owner, const SyntaxTree& tree, const ICaseValues* caseValues)
      : m_owner(owner), m_tree(tree), m_case(caseValues), m_hooks(&kNoHooks) {}
  // Interpreter mode: the hooks of the set, which outlives the evaluation,
  // and the names bound to the function list at its layout `layout` (or
  // null).
  Evaluator(Expression& owner, const SyntaxTree& tree, const Expression::Hooks& hooks, const std::int32_t* bound,
            std::uint64_t layout)
      : m_owner(owner), m_tree(tree), m_case(nullptr), m_hooks(&hooks), m_bound(bound), m_layout(layout) {}

  // The value of the tree. A statement is mostly one call: it goes there
  // at once; a script's statement (inlineCall) goes there inline.
  template <bool inlineCall = false>
  [[gnu::always_inline]] Value Run() {
    const int base = Nesting::Current();
    if (base + m_tree.Depth() > Nesting::kLimit) Nesting::ThrowTooDeep();
    const Node& root = m_tree.At(m_tree.Root());
    if (root.kind == NodeKind::Call) return inlineCall ? Call(root, base + 1) : ResolveCall(root, base + 1);
    return Eval(m_tree.Root(), base + 1);
  }

  Value Eval(std::uint32_t index, int level) const {
    const Node& n = m_tree.At(index);
    switch (n.kind) {
      case NodeKind::Literal: return m_tree.LiteralAt(n.a);
      case NodeKind::Name: return ResolveName(n.a, level);
      case NodeKind::Call: return ResolveCall(n, level);
      case NodeKind::Negate: return Negate(Eval(n.a, level + 1));
      case NodeKind::Not: return !ToBoolean(Eval(n.a, level + 1));
      case NodeKind::BitNot: return BitNot(Eval(n.a, level + 1));
      case NodeKind::And:
        if (!ToBoolean(Eval(n.a, level + 1))) return false;
        return ToBoolean(Eval(n.b, level + 1));
      case NodeKind::Or:
        if (ToBoolean(Eval(n.a, level + 1))) return true;
        return ToBoolean(Eval(n.b, level + 1));
      case NodeKind::Conditional:
        return ToBoolean(Eval(n.a, level + 1)) ? Eval(n.b, level + 1) : Eval(n.c, level + 1);
      case NodeKind::Binary: return Binary(n, level);
    }
    return Value();
  }

  // Eval of a node, with a binary operation (the commonest argument of a
  // call that is no literal) taken without the dispatch.
  [[gnu::always_inline]] Value EvalArgument(std::uint32_t index, int level) const {
    const Node& n = m_tree.At(index);
    if (n.kind == NodeKind::Binary) return Binary(n, level);
    return Eval(index, level);
  }

  Expression& Owner() const { return m_owner; }

  // The literal of node `index`, or null when the node is no literal.
  const Value* LiteralAt(std::uint32_t index) const {
    const Node& n = m_tree.At(index);
    return n.kind == NodeKind::Literal ? &m_tree.LiteralAt(n.a) : nullptr;
  }

private:
  // Room for one operand, made only when the operand is not a literal.
  struct Slot {
    union {
      Value value;
    };
    bool made = false;
    Slot() {}
    ~Slot() {
      if (made) value.~Value();
    }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
  };

  [[gnu::always_inline]] Value Binary(const Node& n, int level) const {
    // Literal operands are read in place; others are evaluated into slots,
    // left before right.
    Slot l, r;
    const Value& left = Operand(n.a, level + 1, l);
    const Value& right = Operand(n.b, level + 1, r);
    switch (n.op) {
      case BinaryOp::Equal:
      case BinaryOp::NotEqual:
      case BinaryOp::Less:
      case BinaryOp::LessEqual:
      case BinaryOp::Greater:
      case BinaryOp::GreaterEqual: return Compare(n.op, left, right);
      case BinaryOp::Add:
      case BinaryOp::Subtract:
      case BinaryOp::Multiply:
      case BinaryOp::Divide:
      case BinaryOp::Remainder: return ApplyArithmetic(n.op, left, right);
      default: return Apply(n.op, left, right);
    }
  }

  const Value& Operand(std::uint32_t index, int level, Slot& slot) const {
    const Node& n = m_tree.At(index);
    if (n.kind == NodeKind::Literal) return m_tree.LiteralAt(n.a);
    // A name (the commonest operand after a literal) is resolved without
    // the walk's dispatch.
    if (n.kind == NodeKind::Name) new (&slot.value) Value(ResolveName(n.a, level));
    else new (&slot.value) Value(Eval(index, level));
    slot.made = true;
    return slot.value;
  }

  // A bare name: the interpreter's names are read through the name hook
  // here; the other ways are out of line, so that this way stays short.
  Value ResolveName(std::uint32_t index, int level) const {
    if (m_case) [[unlikely]] return CaseValue(index);
    const NameEntry& name = m_tree.NameAt(index);
    const Expression::Hooks& hooks = *m_hooks;
    if ((name.objectReference && hooks.objectReferences) || !hooks.namedParameters) [[unlikely]]
      return ResolveOtherName(index, level);
    if (SlotOf(index)) [[unlikely]] return ResolveOtherName(index, level);
    Nesting::Scope scope(level);
    return hooks.namedParameters(name);
  }
  // Case mode: a patient value, a plain look-up that starts no evaluation.
  [[gnu::noinline]] Value CaseValue(std::uint32_t index) const {
    const NameEntry& name = m_tree.NameAt(index);
    Value out;
    if (!m_case->TryGetValue(name.text, out)) {
      if (m_owner.Logging) Raise(ScriptError::UnknownParameter, name.text);
      out = Value();
    }
    return out;
  }
  // A bare name in interpreter mode, in the order of Expression::Evaluate.
  [[gnu::noinline]] Value ResolveOtherName(std::uint32_t index, int level) const {
    const NameEntry& name = m_tree.NameAt(index);
    Nesting::Scope scope(level);
    const Expression::Hooks& hooks = *m_hooks;
    if (name.objectReference && hooks.objectReferences)
      return hooks.objectReferences(name.text, CallArguments(this, nullptr, 0, level));
    if (const auto* f = SlotOf(index)) return m_owner.CallFunction(f, name.text, CallArguments(this, nullptr, 0, level));
    if (hooks.namedParameters) return hooks.namedParameters(name);
    if (hooks.parameters) return hooks.parameters(name.text);
    Raise(ScriptError::UnresolvedVariable, name.text);
  }

  Value ResolveCall(const Node& n, int level) const { return Call(n, level); }
  // ResolveCall, forced inline where a script's statement is a call (most
  // statements are one).
  [[gnu::always_inline]] Value Call(const Node& n, int level) const {
    Nesting::Scope scope(level);
    const NameEntry& name = m_tree.NameAt(n.a);
    const std::uint32_t* arguments = m_tree.Arguments(n.b);
    const CallArguments args(this, arguments, n.c, level,
                             n.literalArguments ? &m_tree.LiteralAt(m_tree.At(arguments[0]).a) : nullptr);
    if (m_case) return m_owner.CallFunction(m_owner.FindSlot(name), name.text, args);
    const Expression::Hooks& hooks = *m_hooks;
    if (name.objectReference && hooks.objectReferences) return hooks.objectReferences(name.text, args);
    if (const auto* f = SlotOf(n.a)) return m_owner.CallFunction(f, name.text, args);
    if (hooks.namedFunctions) return hooks.namedFunctions(name, args);
    if (hooks.functions) return hooks.functions(name.text, args);
    Raise(ScriptError::UnresolvedFunction, name.text);
  }

  static inline const Expression::Hooks kNoHooks{};

  // The function list's slot for name `index` of the tree, or null. The
  // bound slots serve while the list is as they were bound to: a host
  // function may add a function to the list during the evaluation.
  const Expression::Slot* SlotOf(std::uint32_t index) const {
    if (m_bound && m_owner.m_layout == m_layout) [[likely]] {
      const std::int32_t slot = m_bound[index];
      return slot < 0 ? nullptr : &m_owner.m_list->slots[static_cast<std::size_t>(slot)];
    }
    return m_owner.FindSlot(m_tree.NameAt(index));
  }

  Expression& m_owner;
  const SyntaxTree& m_tree;
  const ICaseValues* m_case;
  const Expression::Hooks* m_hooks;  // never null
  const std::int32_t* m_bound = nullptr;
  std::uint64_t m_layout = 0;  // the list's layout that m_bound was made for
};

}  // namespace qsl::detail

namespace qsl {

Value CallArguments::Evaluate(std::size_t index) const {
  if (index >= m_count) throw platform::ArgumentOutOfRangeException("index");
  return EvaluateAt(index);
}

Value CallArguments::EvaluateAt(std::size_t index) const { return m_evaluator->Eval(m_args[index], m_level + 1); }

std::vector<Value> CallArguments::EvaluateAll() const {
  std::vector<Value> values;
  values.reserve(m_count);
  for (std::size_t i = 0; i < m_count; ++i) values.push_back(Evaluate(i));
  return values;
}

const Value* CallArguments::Literal(std::size_t index) const { return m_evaluator->LiteralAt(m_args[index]); }

Expression* CallArguments::Owner() const { return m_evaluator ? &m_evaluator->Owner() : nullptr; }

}  // namespace qsl

// ---- QSLFunction ------------------------------------------------------------

QSLFunction::QSLFunction(std::string id, int parameter, HostCallback callback)
    : ID(std::move(id)), Parameter(parameter), m_target(std::make_shared<const Target>(Target{std::move(callback), {}, nullptr, nullptr, false, nullptr})) {}

QSLFunction QSLFunction::FromInvoker(std::string id, int parameter, Invoker function) {
  QSLFunction f;
  f.ID = std::move(id);
  f.Parameter = parameter;
  f.m_target = std::make_shared<const Target>(Target{{}, std::move(function), nullptr, nullptr, false, nullptr});
  return f;
}

QSLFunction QSLFunction::FromPlain(std::string id, int parameter, PlainCallback function, void* context) {
  QSLFunction f;
  f.ID = std::move(id);
  f.Parameter = parameter;
  f.m_target = std::make_shared<const Target>(Target{{}, {}, function, context, false, nullptr});
  return f;
}

QSLFunction QSLFunction::FromCaller(std::string id, int parameter, PlainCallback function) {
  QSLFunction f;
  f.ID = std::move(id);
  f.Parameter = parameter;
  f.m_target = std::make_shared<const Target>(Target{{}, {}, function, nullptr, true, nullptr});
  f.m_forMany = true;
  return f;
}

QSLFunction QSLFunction::FromCallerNamed(std::string id, int parameter, NamedCallback function) {
  QSLFunction f;
  f.ID = std::move(id);
  f.Parameter = parameter;
  f.m_target = std::make_shared<const Target>(Target{{}, {}, nullptr, nullptr, true, function});
  f.m_forMany = true;
  return f;
}

[[gnu::always_inline]] inline Value QSLFunction::Call(const CallArguments& args) const {
  if (TakesValues()) {
    const Expression* owner = args.Owner();
    void* caller = owner ? owner->CallerContext() : nullptr;
    return args.WithValues([this, caller](std::span<const Value> values) { return CallValues(values, caller); });
  }
  return m_target->invoker(args);
}

// ---- Expression -------------------------------------------------------------

Expression::Expression() : m_list(BuiltinList()), m_layout(platform::NextChangeNumber()) { SetExpr(""); }

Expression::Expression(std::string_view text) : m_list(BuiltinList()), m_layout(platform::NextChangeNumber()) {
  SetExpr(text);
}

// No statement: it only makes the list, and a look-up of "" would count
// in the statement cache.
Expression::Expression(EmptyList) : m_list(std::make_shared<FunctionList>()) {}

const std::shared_ptr<Expression::FunctionList>& Expression::BuiltinList() {
  // Built by an Expression of its own list, which then gives it away.
  static const std::shared_ptr<FunctionList> list = [] {
    Expression maker{EmptyList{}};
    maker.RegisterBuiltins();
    return std::move(maker.m_list);
  }();
  return list;
}

Expression::FunctionList::FunctionList(const FunctionList& other) {
  for (const QSLFunction& f : other.functions) Append(f);
}

Expression::FunctionList& Expression::OwnList() {
  if (m_list.use_count() == 1) return *m_list;
  // A function of the shared list may be running (it may be what adds the
  // function): the list stays alive until no evaluation can be using it.
  const bool evaluating = m_running > 0 || m_borrowed != nullptr;
  if (!evaluating) m_replacedLists.clear();
  auto own = std::make_shared<FunctionList>(*m_list);
  if (evaluating) m_replacedLists.push_back(std::move(m_list));
  m_list = std::move(own);
  return *m_list;
}

void Expression::SetExpr(std::string_view text) { SetTree(qsl::StatementCache::Instance().Get(text)); }

void Expression::SetTree(const std::shared_ptr<const qsl::SyntaxTree>& tree) {
  if (!tree) throw platform::ArgumentNullException("tree");
  if (tree == m_tree) return;
  // A walk in progress reads its tree by reference; keep that tree alive.
  if (m_running > 0) m_retired.push_back(std::move(m_tree));
  m_tree = tree;
}

template <class F>
Value Expression::Run(F&& walk) {
  if (!m_tree->Ok()) qsl::detail::Raise(qsl::detail::ScriptError::Syntax, m_tree->Error());
  // Inside an EvaluateTree call, this walk's texts are its own tree's.
  struct Running {
    Expression& e;
    const qsl::SyntaxTree* borrowed;
    explicit Running(Expression& x) : e(x), borrowed(x.m_borrowed) {
      ++e.m_running;
      e.m_borrowed = nullptr;
    }
    ~Running() {
      e.m_borrowed = borrowed;
      if (--e.m_running == 0) e.m_retired.clear();
    }
  } running(*this);
  return walk(*m_tree);
}

bool Expression::HasFunction(std::string_view id) const {
  return Lookup(id, std::hash<std::string_view>()(id)) != nullptr;
}

void Expression::FunctionList::Insert(std::size_t hash, const QSLFunction& function) {
  const std::size_t mask = slots.size() - 1;
  for (std::size_t i = Slot::Home(hash, mask);; i = (i + 1) & mask) {
    Slot& slot = slots[i];
    if (!slot.function) {
      slot = Slot{hash & ~std::size_t{1}, &function};
      return;
    }
    if (Slot::SameHash(slot.key, hash) && slot.function->ID == function.ID) {
      slot.key |= 1;
      return;
    }
  }
}

void Expression::FunctionList::Append(QSLFunction function) {
  functions.push_back(std::move(function));
  // Keep the table at most half full.
  if (functions.size() * 2 > slots.size()) {
    std::vector<Slot> old = std::move(slots);
    slots.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    for (const Slot& slot : old) {
      if (!slot.function) continue;
      Insert(slot.key, *slot.function);
      if (slot.duplicate()) Insert(slot.key, *slot.function);
    }
  }
  const QSLFunction& added = functions.back();
  Insert(std::hash<std::string_view>()(added.ID), added);
}

void Expression::AppendFunction(QSLFunction function) {
  OwnList().Append(std::move(function));
  m_layout = platform::NextChangeNumber();
}

void Expression::AddFunction(QSLFunction function) {
  if (Logging && HasFunction(function.ID)) {
    Logging("Warning: The qsl function " + function.ID + " already exists in this context!");
    return;
  }
  AppendFunction(std::move(function));
}

Value Expression::Evaluate(const qsl::ICaseValues& caseValues) {
  return Run([&](const qsl::SyntaxTree& tree) { return qsl::detail::Evaluator(*this, tree, &caseValues).Run(); });
}

Value Expression::Evaluate(ParameterHook parameters, CallHook functions, CallHook objectReferences) {
  Hooks hooks;
  hooks.parameters = parameters;
  hooks.functions = functions;
  hooks.objectReferences = objectReferences;
  return Run([&](const qsl::SyntaxTree& tree) {
    return qsl::detail::Evaluator(*this, tree, hooks, nullptr, m_layout).Run();
  });
}

Value Expression::EvaluateNamed(NameHook parameters, NamedCallHook functions, CallHook objectReferences) {
  const Hooks hooks{parameters, functions, objectReferences, nullptr, nullptr};
  return Run([&](const qsl::SyntaxTree& tree) {
    return qsl::detail::Evaluator(*this, tree, hooks, nullptr, m_layout).Run();
  });
}

Value Expression::EvaluateTree(const qsl::SyntaxTree& tree, const Hooks& hooks, const std::int32_t* bound) {
  if (!tree.Ok()) qsl::detail::Raise(qsl::detail::ScriptError::Syntax, tree.Error());
  const Borrowing borrowing(*this, tree);
  return qsl::detail::Evaluator(*this, tree, hooks, bound, m_layout).Run<true>();
}

Value Expression::EvaluateArgument(const qsl::SyntaxTree& tree, const Hooks& hooks, const std::int32_t* bound,
                                   std::uint64_t layout, std::uint32_t node, int level) {
  return qsl::detail::Evaluator(*this, tree, hooks, bound, layout).EvalArgument(node, level);
}

Expression::DirectPlan Expression::PlanDirectCall(const qsl::SyntaxTree& tree, const QSLFunction& f) const {
  const qsl::Node& root = tree.At(tree.Root());
  DirectPlan p;
  p.owner = this;
  p.plain = f.Plain();
  p.context = f.TakesCallerContext() ? m_callerContext : f.PlainContext();
  p.arguments = tree.Arguments(root.b);
  p.count = root.c;
  p.name = root.a;
  if (root.literalArguments) p.literals = &tree.LiteralAt(tree.At(p.arguments[0]).a);
  for (std::uint32_t i = 0; i < p.count; ++i)
    if (tree.At(p.arguments[i]).kind == qsl::NodeKind::Literal) p.literalMask |= 1U << i;
  return p;
}

void Expression::BindNames(const qsl::SyntaxTree& tree, std::int32_t* slots) const {
  for (std::size_t i = 0; i < tree.NameCount(); ++i) {
    const Slot* slot = FindSlot(tree.NameAt(static_cast<std::uint32_t>(i)));
    slots[i] = slot ? static_cast<std::int32_t>(slot - m_list->slots.data()) : -1;
  }
}

Value Expression::EvaluateFunction(std::string_view name, const CallArguments& args) {
  return CallFunction(Lookup(name, std::hash<std::string_view>()(name)), name, args);
}

[[gnu::always_inline]] inline Value Expression::CallFunction(const Slot* slot, std::string_view name, const CallArguments& args) {
  using qsl::detail::Raise;
  using qsl::detail::ScriptError;
  if (!slot) Raise(ScriptError::UnknownCommand, name, Code());
  if (slot->duplicate()) Raise(ScriptError::AmbiguousCommand, name, Code());
  const QSLFunction& f = *slot->function;
  if (f.Parameter >= 0 && static_cast<std::size_t>(f.Parameter) != args.Count())
    Raise(ScriptError::WrongCount, name, Code(), f.Parameter, args.Count());
  // The list is a deque: a function that adds functions while it runs
  // leaves `f` in place.
  return f.Call(args);
}

float Expression::FLOAT(const Value& value) { return qsl::DoubleToSingle(qsl::ToDouble(value)); }
