#pragma once

// Expression: one statement or condition of the expression language, and the
// patient values a case offers it.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ascii.h"
#include "scripting/qsl/CallArguments.h"
#include "scripting/qsl/FunctionRef.h"
#include "scripting/qsl/Nesting.h"
#include "scripting/qsl/QSLFunction.h"
#include "scripting/qsl/SyntaxTree.h"
#include "scripting/qsl/Value.h"

namespace qsl {

// The values a case offers to an expression condition: the patient's values
// by id (a single for a numeric value, a text for a text value).
class ICaseValues {
public:
  virtual ~ICaseValues() = default;
  // Sets `out` and answers true when the patient has a value with this id.
  virtual bool TryGetValue(std::string_view id, Value& out) const = 0;
};

}  // namespace qsl

// One statement (or one expression condition) of the expression language,
// evaluated against its owner's names.
//
// Two modes:
//  - interpreter mode, Evaluate(parameter hook, function hook, object hook):
//    bare names and calls are resolved by the function list first, then by
//    the hooks (see Evaluate);
//  - case mode, Evaluate(case values): bare names are the patient's values,
//    only the functions of the list can be called, "@" means nothing.
//
// The statement's tree comes from the process-wide StatementCache, so setting
// a text that was seen before costs a look-up, and evaluating a tree of
// numbers and booleans allocates nothing. An Expression is used by one
// thread at a time; the tree and the random generator may be shared.
class Expression {
public:
  using LogCallback = std::function<void(const std::string&)>;
  // (name) -> value: the value of a bare name.
  using ParameterHook = qsl::FunctionRef<qsl::Value(std::string_view name)>;
  // (name, unevaluated arguments) -> value: the value of a call.
  using CallHook = qsl::FunctionRef<qsl::Value(std::string_view name, const qsl::CallArguments& args)>;
  // The same two with the name as the tree holds it (its text and hash).
  using NameHook = qsl::FunctionRef<qsl::Value(const qsl::NameEntry& name)>;
  using NamedCallHook = qsl::FunctionRef<qsl::Value(const qsl::NameEntry& name, const qsl::CallArguments& args)>;

  // A generic pair; "SelectRandom" uses (weight, value).
  template <class K, class V>
  struct Touple {
    K key;
    V value;
  };

  // Registers the six builtins; no text yet (evaluating fails to parse).
  Expression();
  // The same, then SetExpr(text).
  explicit Expression(std::string_view text);
  // Not copied: the name table points into the function list, whose
  // functions a move leaves in place.
  Expression(const Expression&) = delete;
  Expression& operator=(const Expression&) = delete;
  Expression(Expression&&) = default;
  Expression& operator=(Expression&&) = default;

  // Sets the statement text. Its syntax errors surface when it is evaluated.
  void SetExpr(std::string_view text);
  // Sets an already parsed statement (SyntaxTree::Parse or StatementCache),
  // as SetExpr of its text would, without looking the text up; a tree that
  // holds a syntax error fails when it is evaluated. A null tree fails with
  // platform::ArgumentNullException.
  void SetTree(const std::shared_ptr<const qsl::SyntaxTree>& tree);
  // The statement text; quoted in error messages. During EvaluateTree, the
  // text of the tree being evaluated.
  const std::string& Code() const { return (m_borrowed ? m_borrowed : m_tree.get())->Text(); }
  // The parsed statement.
  const std::shared_ptr<const qsl::SyntaxTree>& Tree() const { return m_tree; }

  // Appends a function. When one of the same ID is already there and Logging
  // is set, Logging receives "Warning: The qsl function <ID> already exists in
  // this context!" and the list stays unchanged; with Logging unset the
  // second one is appended (and calling that name then fails).
  void AddFunction(QSLFunction function);
  // The builtins first ("Print", "String", "rnd", "Rnd", "Random",
  // "SelectRandom"), then the functions added, in order.
  const std::deque<QSLFunction>& Functions() const { return m_list->functions; }
  // True when a function of this ID is in the list.
  bool HasFunction(std::string_view id) const;
  // The same for a name of a tree, by its kept hash.
  bool HasFunction(const qsl::NameEntry& name) const { return FindSlot(name) != nullptr; }

  // Case mode: the value of the text against the case's values. A bare name
  // the case does not have is null, or with Logging set fails with
  // QSLException "Could not evalute parameter: " + name. A call goes to
  // EvaluateFunction only.
  qsl::Value Evaluate(const qsl::ICaseValues& caseValues);

  // Interpreter mode; each hook may be empty. A bare name N:
  //  1. N begins with "@" and there is an object hook: the hook (N, no args);
  //  2. the list has N: EvaluateFunction(N, no args);
  //  3. there is a parameter hook: the hook (N);
  //  4. else KovantException "Could not resolve variable [N]".
  // A call N(args):
  //  1. N begins with "@" and there is an object hook: the hook (N, args);
  //  2. the list has N: EvaluateFunction(N, args);
  //  3. there is a function hook: the hook (N, args);
  //  4. else KovantException "Could not resolve function [N]".
  qsl::Value Evaluate(ParameterHook parameters, CallHook functions, CallHook objectReferences);
  // The same with hooks that receive the names with their hashes.
  qsl::Value EvaluateNamed(NameHook parameters, NamedCallHook functions, CallHook objectReferences);
  // The hooks of interpreter mode in one set, so that a caller that
  // evaluates many statements makes them once; a hook may be empty, and
  // where both forms of a hook are set the named one is used.
  struct Hooks {
    NameHook namedParameters;
    NamedCallHook namedFunctions;
    CallHook objectReferences;
    ParameterHook parameters;
    CallHook functions;
  };
  // Evaluates another tree with the hooks of the set (which outlives the
  // call), as if it had been set, without setting it: the caller keeps the
  // tree alive for the call (the interpreter's units keep the trees of
  // their statements). `bound` may hold what BindNames wrote for the tree
  // at this Layout(), so that the names need not be looked up in the
  // function list; null looks them up.
  qsl::Value EvaluateTree(const qsl::SyntaxTree& tree, const Hooks& hooks, const std::int32_t* bound = nullptr);

  // The function of the list that the root of the tree calls, when the
  // statement is such a call that EvaluateTree would hand the evaluated
  // arguments to that function: the root is a call of no object reference,
  // `bound` (what BindNames wrote for this tree at this Layout()) binds its
  // name to one function of the list, which takes values and as many as the
  // call has (at most CallArguments::Values::kInline). Null otherwise.
  const QSLFunction* DirectCall(const qsl::SyntaxTree& tree, const std::int32_t* bound) const {
    if (!tree.Ok()) return nullptr;
    const qsl::Node& root = tree.At(tree.Root());
    if (root.kind != qsl::NodeKind::Call || root.c > qsl::CallArguments::Values::kInline) return nullptr;
    const std::int32_t index = bound[root.a];
    if (index < 0) return nullptr;
    const Slot& slot = m_list->slots[static_cast<std::size_t>(index)];
    const QSLFunction& f = *slot.function;
    if (slot.duplicate() || tree.NameAt(root.a).objectReference || !f.TakesValues() ||
        (f.Parameter >= 0 && static_cast<std::uint32_t>(f.Parameter) != root.c))
      return nullptr;
    return &f;
  }
  // What CallDirect needs of a tree whose root call DirectCall binds: read
  // from the tree once, when the statement is bound, so that a run finds it
  // in one place instead of walking from the tree's root to its arguments.
  // Valid while the tree is kept and the list keeps its Layout(); `plain`
  // and `context` only for the list `owner` (a builtin of the list itself
  // may have the list as its context).
  struct DirectPlan {
    const Expression* owner = nullptr;
    QSLFunction::PlainCallback plain = nullptr;  // the bound function's, when it is plain
    void* context = nullptr;
    const std::uint32_t* arguments = nullptr;    // the call's argument nodes
    const qsl::Value* literals = nullptr;        // all arguments: consecutive literals from here on; else null
    std::uint32_t count = 0;                     // the call's argument count
    std::uint32_t literalMask = 0;               // bit i: argument i is a literal
    std::uint32_t name = 0;                      // the index of the call's name in the tree
  };
  // The plan of a tree whose root call DirectCall gave `f`, found in this list.
  DirectPlan PlanDirectCall(const qsl::SyntaxTree& tree, const QSLFunction& f) const;
  // A number that names the state of the function list: every added
  // function replaces it. Lists that an interpreter builds from the same
  // functions in the same order share it, as their slots are alike.
  std::uint64_t Layout() const { return m_layout; }
  // For every name of the tree (by its index), where the function list
  // holds a function of that name now, or -1: what the evaluation of the
  // tree would find, valid while Layout() stays the same.
  void BindNames(const qsl::SyntaxTree& tree, std::int32_t* slots) const;

  // Calls the function named `name`:
  //  - none: QSLException "Unknow QScript command: " + name + " in: " + code;
  //  - two or more: QSLException "Ambiguous QScript command: " + name + ...;
  //  - a non-negative Parameter that differs from the argument count:
  //    QSLException "Wrong number of parameter (Required: P, Provided: C )
  //    for [name] in [code]".
  qsl::Value EvaluateFunction(std::string_view name, const qsl::CallArguments& args);

  // The value as a double, then as a single; fails for values that are no
  // number (null, dates, texts that are no number).
  static float FLOAT(const qsl::Value& value);

  // The process-wide generator of "rnd", "Rnd", "Random" and "SelectRandom":
  // the next double in [0, 1). Safe from any thread.
  static double NextRandom();
  // Replaces the generator: seeded with `seed`, or from the process seed
  // source (platform::Random) when none is given. Tests call it from a reset
  // hook so that draws repeat.
  static void ResetRandom(std::optional<std::uint64_t> seed = std::nullopt);

  // Receives "Print" output and duplicate warnings; may be empty.
  LogCallback Logging;

  // The context that the functions of QSLFunction::FromCaller receive when
  // this Expression calls them (an interpreter's evaluators: the
  // interpreter); null unless set.
  void* CallerContext() const { return m_callerContext; }
  void SetCallerContext(void* context) { m_callerContext = context; }

private:
  friend class qsl::detail::Evaluator;
  friend class Interpreter;

  // An Expression of an empty list of its own (which makes BuiltinList).
  struct EmptyList {};
  explicit Expression(EmptyList);
  void AppendFunction(QSLFunction function);
  void RegisterBuiltins();

  // The functions by name: open addressing over a power-of-two table, the
  // hash of a name being std::hash of its text (as NameEntry::hash). A slot
  // points at its function (the list is a deque, so the functions stay in
  // place while functions are appended).
  // The name's hash and whether several functions have the name share one
  // word (the lowest bit marks duplicates; hashes are compared without it,
  // the names always in full).
  struct Slot {
    std::size_t key = 0;
    const QSLFunction* function = nullptr;  // the first function of the name; null for an empty slot
    bool duplicate() const { return (key & 1) != 0; }
    static bool SameHash(std::size_t a, std::size_t b) { return ((a ^ b) & ~std::size_t{1}) == 0; }
    // Where the probe for a hash starts: the marking bit left out.
    static std::size_t Home(std::size_t hash, std::size_t mask) { return (hash >> 1) & mask; }
  };
  // The slot of the name, or null when no function has it.
  const Slot* Lookup(std::string_view id, std::size_t hash) const { return m_list->Lookup(id, hash); }
  const Slot* FindSlot(const qsl::NameEntry& name) const { return Lookup(name.text, name.hash); }

  // The functions in order and the table of their names. Expressions that
  // hold the same functions share one list (every Expression with only the
  // builtins; the statement evaluators of all levels of one interpreter),
  // and one that adds a function to a shared list takes a copy first, so
  // that a list never changes under another holder.
  struct FunctionList {
    std::deque<QSLFunction> functions;
    std::vector<Slot> slots;
    FunctionList() = default;
    // The same functions in the same order, with a table of their own.
    FunctionList(const FunctionList& other);
    FunctionList& operator=(const FunctionList&) = delete;
    // The slot of the name, or null when no function has it.
    const Slot* Lookup(std::string_view id, std::size_t hash) const {
      if (slots.empty()) return nullptr;
      const std::size_t mask = slots.size() - 1;
      for (std::size_t i = Slot::Home(hash, mask);; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        if (!slot.function) return nullptr;
        if (Slot::SameHash(slot.key, hash) && platform::EqualBytes(slot.function->ID, id)) return &slot;
      }
    }
    // Appends the function (a duplicate name is marked, not refused).
    void Append(QSLFunction function);
    void Insert(std::size_t hash, const QSLFunction& function);
  };
  // The list of the six builtins alone, made once and never changed.
  static const std::shared_ptr<FunctionList>& BuiltinList();
  // The list, made this Expression's own first when it is shared: a list
  // replaced while an evaluation may be calling one of its functions is
  // kept until the next change made outside an evaluation.
  FunctionList& OwnList();
  // Shares the list (which the caller no longer changes in place while
  // this Expression holds it) at the given layout.
  void ShareList(std::shared_ptr<FunctionList> list, std::uint64_t layout) {
    m_list = std::move(list);
    m_layout = layout;
  }

  // Calls the function of the slot (found for `name`; null for none) after
  // the count check.
  qsl::Value CallFunction(const Slot* slot, std::string_view name, const qsl::CallArguments& args);

  // EvaluateTree(tree, hooks, bound) of a tree of depth `depth` whose root
  // call is planned in `p`, without the walk: the same nesting levels, the
  // arguments evaluated from left to right (literals read in place), then
  // the bound function called with their values. Inline, so that the
  // statement loop of a script calls the function itself.
  [[gnu::always_inline]] qsl::Value CallDirect(const qsl::SyntaxTree& tree, const Hooks& hooks,
                                               const std::int32_t* bound, int depth, const DirectPlan& p) {
    const int base = qsl::Nesting::Current();
    if (base + depth > qsl::Nesting::kLimit) qsl::Nesting::ThrowTooDeep();
    const Borrowing borrowing(*this, tree);
    const qsl::Nesting::Scope scope(base + 1);
    // The function is taken before the arguments run: an argument may add
    // functions to this list, which lays its slots out anew.
    const QSLFunction* f =
        p.owner == this && p.plain ? nullptr : m_list->slots[static_cast<std::size_t>(bound[p.name])].function;
    if (p.literals) return CallPlanned(p, f, {p.literals, p.count}, m_callerContext);
    const std::uint64_t layout = m_layout;
    qsl::CallArguments::Values values;
    for (std::uint32_t i = 0; i < p.count; ++i) {
      const std::uint32_t node = p.arguments[i];
      if ((p.literalMask >> i) & 1U) values.Borrow(i, tree.LiteralAt(tree.At(node).a));
      else values.Emplace(i, [&] { return EvaluateArgument(tree, hooks, bound, layout, node, base + 2); });
    }
    return CallPlanned(p, f, values.First(p.count), m_callerContext);
  }

  // While an EvaluateTree call (or CallDirect) is in progress, Code() is its
  // tree's text; a hook may evaluate another tree on this Expression, so
  // each call puts back the tree it found.
  struct Borrowing {
    Expression& e;
    const qsl::SyntaxTree* saved;
    Borrowing(Expression& x, const qsl::SyntaxTree& t) : e(x), saved(x.m_borrowed) { e.m_borrowed = &t; }
    ~Borrowing() { e.m_borrowed = saved; }
    Borrowing(const Borrowing&) = delete;
    Borrowing& operator=(const Borrowing&) = delete;
  };
  // The planned call with the values: the function `f` that this list
  // binds, or (null) the plain function of the plan.
  [[gnu::always_inline]] static qsl::Value CallPlanned(const DirectPlan& p, const QSLFunction* f,
                                                       std::span<const qsl::Value> values, void* caller) {
    if (!f) [[likely]] return p.plain(p.context, values);
    return f->CallValues(values, caller);
  }
  // Node `node` of the tree evaluated at nesting level `level` as an
  // argument of a call that EvaluateTree(tree, hooks, bound) made, the
  // bindings being valid while the list keeps `layout`.
  qsl::Value EvaluateArgument(const qsl::SyntaxTree& tree, const Hooks& hooks, const std::int32_t* bound,
                              std::uint64_t layout, std::uint32_t node, int level);

  // Runs a tree walk; keeps trees replaced during it alive until it ends.
  template <class F>
  qsl::Value Run(F&& walk);

  std::shared_ptr<const qsl::SyntaxTree> m_tree;
  // The tree of the EvaluateTree call in progress, or null.
  const qsl::SyntaxTree* m_borrowed = nullptr;
  // Evaluations of this Expression in progress (a hook may evaluate another
  // statement on it), and the trees SetExpr or SetTree replaced meanwhile.
  int m_running = 0;
  std::vector<std::shared_ptr<const qsl::SyntaxTree>> m_retired;
  std::shared_ptr<FunctionList> m_list;
  // Lists replaced during an evaluation (see OwnList).
  std::vector<std::shared_ptr<FunctionList>> m_replacedLists;
  std::uint64_t m_layout = 0;
  void* m_callerContext = nullptr;
};
