#pragma once

// QSLCode: one stored script and its compiled form, and RuntimeFunction, a
// script's function or variable.

#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "casedata/base/Record.h"
#include "casedata/base/SerializableDictionary.h"
#include "platform/core/Ascii.h"
#include "platform/core/Reflectable.h"
#include "scripting/qsl/Expression.h"
#include "scripting/qsl/StatementList.h"
#include "scripting/qsl/SyntaxTree.h"
#include "scripting/qsl/Value.h"

class Interpreter;
class RuntimeFunction;

// One stored script: the type of every script field of the case and
// scenario records.
//
// A unit is compiled by its first run (Interpreter::Compile): its blocks
// become functions of its own table and its statements are kept in
// CompiledCode, so later runs neither cut nor split the text again. The
// unit's two tables are the scope of every run of it: whatever a run
// defines ("Var", "Func", bound parameters) stays in the unit, travels with
// Copy and with the XML form, and is found again by the next run. Scripts
// that run repeatedly therefore define their names with "VarIfNotExisting"
// and change them with "SetVar".
//
// XML members, in this order: qsl_functions, FuncNames, Compiled,
// CompiledCode, Code.
class QSLCode : public platform::Reflectable {
public:
  // Name -> script function or variable.
  using FunctionTable = SerializableDictionary<std::string, Ptr<RuntimeFunction>>;
  // Alias -> name.
  using AliasTable = SerializableDictionary<std::string, Str>;

  // Empty tables, not compiled, no text.
  QSLCode() = default;
  // A unit of the text, not yet compiled.
  explicit QSLCode(Str code);
  // A unit without text whose tables hold every function and alias visible
  // in the interpreter now (inner definitions win); the functions are the
  // same objects, not copies. Used for units that must resolve the block
  // names of the script that made them (tasks, calls into another
  // interpreter).
  explicit QSLCode(const Interpreter& interpreter);

  // The unit's own functions and variables: its blocks after compiling and
  // whatever its runs define.
  FunctionTable qsl_functions;
  // The unit's own aliases ("Func", "Parameter").
  AliasTable FuncNames;
  // Set once CompiledCode holds the statements.
  bool Compiled = false;
  // The statements, in order (a list of texts that counts its changes).
  qsl::StatementList CompiledCode;

  // The source text; null for none. A variable's text is made here when
  // first asked for (see SetVariable).
  const Str& Code() const {
    if (m_textPending) MakeVariableText();
    return m_code;
  }
  // Setting the text forgets the literal value.
  void SetCode(Str code) {
    m_code = std::move(code);
    m_literal.reset();
    m_textPending = false;
    m_variable = false;
  }

  // The value that the text, a literal, reads as: set by the interpreter
  // for the variables it makes, so that reading one gives the value without
  // running its text. Null for other units. Not stored or copied by the
  // registry; a unit read back runs its text.
  const qsl::Value* LiteralValue() const { return m_literal ? &*m_literal : nullptr; }
  void SetLiteralValue(qsl::Value value) { m_literal = std::move(value); }

  // Makes the unit a variable of `value`: its text becomes the value's
  // literal form (Interpreter::ObjectToQSL, made only when Code() is asked
  // for, so the kind must be one that has a literal form) and LiteralValue
  // `readBack` (none for null).
  void SetVariable(const qsl::Value& value, const qsl::Value* readBack);
  // SetVariable(value, &value) of a value that reads back as itself (a
  // text, a 32-bit integer or a truth value); inline, as scripts set such
  // variables at every run.
  void SetVariableOfItself(const qsl::Value& value) {
    m_literal = value;
    m_variableText = VariableText::Literal;
    m_textPending = true;
    m_variable = true;
  }
  // True for a unit that SetVariable made and nothing changed since: not
  // compiled, no tables of its own in use, so that the interpreter may give
  // it another value in place.
  bool IsPlainVariable() const {
    return m_variable && !Compiled && qsl_functions.empty() && FuncNames.empty() && m_ownTables;
  }

  // A new unit with the same text; a compiled unit's copy is compiled with
  // the same statements; the aliases are copied and every function is copied
  // with RuntimeFunction::Copy.
  Ptr<QSLCode> Copy() const;

  // The parsed form of statement `index` of CompiledCode (index below its
  // size). A unit run more than once keeps the trees of its statements, so
  // that its later runs take them without a look-up in the statement cache;
  // a kept tree whose text is no longer the statement's (CompiledCode was
  // changed) is replaced. A unit run once (the blocks of a text template)
  // keeps nothing. Not stored; shared by copies. Main thread only, as the
  // interpreter.
  std::shared_ptr<const qsl::SyntaxTree> StatementTree(std::size_t index) const;
  // The tree of statement `index` when the unit keeps it and it is still
  // the statement's; else null (StatementTree then finds it). A kept tree
  // stays alive until the runs of the unit in progress have ended (see
  // RunGuard), also when it is replaced meanwhile.
  const std::shared_ptr<const qsl::SyntaxTree>* KeptTree(std::size_t index) const {
    const auto& trees = m_kept.trees;
    if (index >= trees.size() || !trees[index]) return nullptr;
    // A tree checked against the statements as they are now is theirs.
    if (m_kept.checked[index] == CompiledCode.Change()) [[likely]] return &trees[index];
    return CheckKept(index);
  }

  // What a bound statement is, for the function list it was bound to.
  enum class Shape : std::int32_t {
    Other,       // evaluated as a tree
    DirectCall,  // a call the list makes directly (Expression::DirectCall)
    Literal,     // a lone literal
    ScopeName,   // a bare name that no function of the list has: the scope's
  };
  // A kept statement bound to a function list: its tree, where the list
  // holds the functions that its names call (by name index; -1 for none),
  // and what the statement loop reads to run it, found when it was bound
  // so that a run takes it from one place.
  struct BoundStatement {
    const qsl::SyntaxTree* tree = nullptr;
    const std::int32_t* slots = nullptr;
    Shape shape = Shape::Other;
    int depth = 0;                          // the tree's
    const qsl::Value* literal = nullptr;    // Literal: the value
    const qsl::NameEntry* name = nullptr;   // ScopeName: the name
    Expression::DirectPlan call;            // DirectCall
  };

  // Statement `index` as its kept tree is bound to the function list `e`
  // (Expression::BindNames), kept with the tree for the list's layout; null
  // when it is not kept. Only the one run of the unit in progress binds
  // again: a nested run of it leaves the bindings as they are, as an outer
  // run may be evaluating them.
  const BoundStatement* BoundNames(std::size_t index, const qsl::SyntaxTree& tree, const Expression& e) const {
    auto& bindings = m_kept.bindings;
    if (index < bindings.size() && bindings[index].layout == e.Layout()) [[likely]] {
      // The tree was found to be the statement's now (KeptTree).
      bindings[index].change = CompiledCode.Change();
      return &bindings[index].statement;
    }
    return Bind(index, tree, e);
  }
  // KeptTree and BoundNames in one look, when neither the statements nor
  // the function list of `e` changed since the two last held: the bound
  // statement. Null otherwise; they then find it.
  const BoundStatement* KeptAndBound(std::size_t index, const Expression& e) const {
    const auto& bindings = m_kept.bindings;
    if (index >= bindings.size()) return nullptr;
    const KeptTrees::Binding& b = bindings[index];
    if (b.layout != e.Layout() || b.change != CompiledCode.Change()) return nullptr;
    return &b.statement;
  }

  // Counts a run of the unit in progress for its life (see KeptTree).
  class RunGuard;

  // False for the units that Interpreter::Run(text) makes: such a unit has
  // no tables of its own, so nothing its run defines outlives the run. Not
  // stored; every stored or copied unit has tables.
  bool HasOwnTables() const { return m_ownTables; }
  void SetHasOwnTables(bool own) { m_ownTables = own; }

private:
  friend class Interpreter;
  void MakeVariableText() const;
  // KeptTree when the statements changed since the tree was checked: the
  // tree when its text is still the statement's (checked again), else null.
  const std::shared_ptr<const qsl::SyntaxTree>* CheckKept(std::size_t index) const;
  const BoundStatement* Bind(std::size_t index, const qsl::SyntaxTree& tree, const Expression& e) const;
  static void Plan(BoundStatement& s, const qsl::SyntaxTree& tree, const Expression& e);

  // A version of qsl_functions that the interpreter checked, or none; a
  // copy of the unit starts with none.
  struct VersionMark {
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};
    std::uint64_t version = kNone;
    VersionMark() = default;
    VersionMark(const VersionMark&) {}
    VersionMark& operator=(const VersionMark&) {
      version = kNone;
      return *this;
    }
  };
  // The version of qsl_functions at which a run without parameters found
  // no parameter "$0" of an earlier run left to clear.
  VersionMark m_noStaleParameters;

  // Where a variable's text comes from: the literal form of LiteralValue,
  // of null, of -0.0 or of m_single (the value the variable was set to, when
  // that is not LiteralValue itself).
  enum class VariableText : std::uint8_t { Literal, Null, NegativeZero, Single };

  // Mutable for the text of a variable, made on first use.
  mutable Str m_code;
  // The flags and the single share one word, so that a unit is no larger
  // than one without a variable's state.
  bool m_ownTables = true;
  mutable bool m_textPending = false;  // m_code is still to be made
  bool m_variable = false;
  VariableText m_variableText = VariableText::Literal;
  float m_single = 0;
  std::optional<qsl::Value> m_literal;
  // StatementTree's trees, by statement; empty until the second run. The
  // interpreter evaluates a kept tree in place, so while a run of the unit
  // is in progress a tree that is replaced (its statement was changed, or
  // the unit was assigned) is retired, not freed, until the last run ends.
  struct KeptTrees {
    std::vector<std::shared_ptr<const qsl::SyntaxTree>> trees;
    // By tree, the change number of CompiledCode at which the tree was
    // found to be its statement's (as many as trees).
    std::vector<std::uint64_t> checked;
    // By statement, its tree bound to a function list (see BoundNames); a
    // layout of 0 binds nothing. A binding of a layout is of the tree kept
    // now: replacing the tree unbinds it. Not copied: a copy binds its trees
    // again.
    struct Binding {
      std::uint64_t layout = 0;
      // The change number of CompiledCode at which the statement's kept
      // tree, `statement.tree`, was last found to be the statement's.
      std::uint64_t change = 0;
      BoundStatement statement;
      // What statement.slots points at (a move of the binding keeps it).
      std::vector<std::int32_t> slots;
    };
    std::vector<Binding> bindings;
    bool wanted = false;
    int running = 0;  // runs of the unit in progress
    // Made only when a tree is retired (rarely: units are not changed while
    // they run), so that a unit stays small.
    std::unique_ptr<std::vector<std::shared_ptr<const qsl::SyntaxTree>>> retired;
    KeptTrees() = default;
    // A copy shares the trees; moves copy too, so that a running unit
    // never loses its trees to another.
    KeptTrees(const KeptTrees& o) : trees(o.trees), checked(o.checked), wanted(o.wanted) {}
    KeptTrees& operator=(const KeptTrees& o) {
      if (this != &o) {
        RetireAll();
        trees = o.trees;
        checked = o.checked;
        wanted = o.wanted;
        Unbind();
      }
      return *this;
    }
    // Forgets the bindings; while a run is in progress they stay allocated,
    // as it may be evaluating one of them.
    void Unbind() {
      if (running == 0) bindings.clear();
      for (Binding& b : bindings) b.layout = 0;
    }
    void Retire(std::shared_ptr<const qsl::SyntaxTree>& tree) {
      if (running == 0 || !tree) return;
      if (!retired) retired = std::make_unique<std::vector<std::shared_ptr<const qsl::SyntaxTree>>>();
      retired->push_back(std::move(tree));
    }
    void RetireAll() {
      for (auto& tree : trees) Retire(tree);
    }
  };
  mutable KeptTrees m_kept;

public:
  class RunGuard {
  public:
    explicit RunGuard(const QSLCode& unit) : m_kept(unit.m_kept) { ++m_kept.running; }
    ~RunGuard() {
      if (--m_kept.running == 0 && m_kept.retired) m_kept.retired.reset();
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

  private:
    KeptTrees& m_kept;
  };
};

// A script-defined function (a block) or a variable.
//
// A variable holds its value as literal text (Interpreter::ObjectToQSL);
// the interpreter keeps the value beside the text, so reading a variable it
// made gives the value without running the text; a variable read back from
// XML runs its text.
// XML members, in this order: Parameter, Code.
class RuntimeFunction : public platform::Reflectable {
public:
  RuntimeFunction() = default;
  RuntimeFunction(int parameter, Ptr<QSLCode> code) : Parameter(parameter), Code(std::move(code)) {}

  // -1 for a block, 0 for a variable or a bound parameter.
  int Parameter = 0;
  // The block body, or the literal text of the variable's value.
  Ptr<QSLCode> Code;

  // The same Parameter and a QSLCode::Copy of Code (null stays null).
  Ptr<RuntimeFunction> Copy() const;
};
