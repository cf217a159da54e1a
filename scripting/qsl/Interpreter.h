#pragma once

// Interpreter: compiles and runs scripts against a stack of scopes, with
// builtins and host functions.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "scripting/qsl/Expression.h"
#include "scripting/qsl/QSLCode.h"
#include "scripting/qsl/QSLFunction.h"
#include "scripting/qsl/QSLMemberFunction.h"
#include "scripting/qsl/Value.h"

namespace qsl {
class SyntaxTree;
struct NameEntry;
struct CutResult;
}

// Compiles and runs QSL scripts (QSLCode) against a stack of scopes, one per
// running code unit, with the language builtins, the array family and the
// host functions its owner registers.
//
// A script is a text of statements separated by ";", each one expression of
// the expression language. A block in braces is an anonymous function:
// compiling cuts it out and leaves its name as a text literal in its place,
// so blocks travel as function names and run only when a builtin such as
// "If", "Call" or "For" runs them.
//
// Every failure inside a statement reaches the caller of Run as a
// QSLException whose message is "QSL interpreter caught an exception:\n" +
// the inner message, carrying the statement text, the failure as inner
// error; nested runs wrap once per level. The stack is back where it was
// after every run, also a failed one.
//
// Interpreters reach each other by id (AddInterpreterReference), so that
// object references owned by one can be called from the scripts of the
// other; the references are held weakly, so interpreters that reach each
// other are owned by shared pointers. Main thread only.
class Interpreter {
public:
  using LogCallback = std::function<void(const std::string&)>;
  // The monotonic clock that times a top-level run; tests put a hand-driven
  // one in its place.
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Turns the arguments of an object type's constructor into the object's
  // data text.
  using ObjectConstructor = std::function<std::string(std::span<const qsl::Value> args)>;

  // The scope stack: one entry per running unit, the innermost last.
  class QSLStack {
  public:
    // The blocks of a text template being expanded, named
    // "QSL_Function_" + (First + index): the functions of a template's
    // entry, found by name without a table of their own until something
    // asks for the table (see ParseString).
    struct TemplateBlocks {
      std::vector<Ptr<RuntimeFunction>> blocks;
      std::int64_t First = 0;
      // Set once the entry made a table of them: the blocks may be held
      // elsewhere now.
      bool escaped = false;
      // The block of that name, or null.
      const Ptr<RuntimeFunction>* Find(std::string_view name) const;
    };

    // One scope: an alias table and a function table. A scope of a unit
    // with its own tables uses the unit's two tables themselves (not
    // copies), so that what the run defines stays in the unit; other scopes
    // make their tables on first write.
    class StackEntry {
    public:
      StackEntry() = default;
      StackEntry(const StackEntry&) = delete;
      StackEntry& operator=(const StackEntry&) = delete;

      // The entry's alias table (alias -> name) and function table.
      const QSLCode::AliasTable& FuncNames() const;
      const QSLCode::FunctionTable& qsl_functions() const {
        if (m_template || !m_functions) [[unlikely]] return TemplateOrEmptyFunctions();
        return *m_functions;
      }
      QSLCode::AliasTable& MutableAliases();
      QSLCode::FunctionTable& MutableFunctions();
      // The unit whose tables the entry uses, or null.
      const QSLCode* Unit() const { return m_unit; }
      // The number of arguments the running unit received.
      int ParameterCount() const { return m_parameterCount; }

    private:
      friend class Interpreter;
      friend class QSLStack;
      // Back to a fresh entry; the own tables are kept for the next unit.
      void Reset() {
        m_unit = nullptr;
        m_template = nullptr;
        m_aliases = nullptr;
        m_functions = nullptr;
        if ((m_ownAliases && !m_ownAliases->empty()) || (m_ownFunctions && !m_ownFunctions->empty())) ClearOwnTables();
        m_parameterCount = 0;
      }
      void ClearOwnTables();
      // qsl_functions of an entry without a table yet, or of a template's.
      const QSLCode::FunctionTable& TemplateOrEmptyFunctions() const;
      // Gives a template's entry the table of its blocks by name.
      void MakeTemplateTable();

      QSLCode* m_unit = nullptr;  // kept alive by the run of the scope
      // The unit of the entry's last run (RunAtNewLevel), held so that it
      // outlives its run even when what the caller held it by is replaced
      // meanwhile. Kept when the entry is popped, so that the next run of
      // the same unit at this level holds it without touching its count.
      Ptr<QSLCode> m_hold;
      TemplateBlocks* m_template = nullptr;  // a template's blocks, while no table holds them
      QSLCode::AliasTable* m_aliases = nullptr;
      QSLCode::FunctionTable* m_functions = nullptr;
      std::unique_ptr<QSLCode::AliasTable> m_ownAliases;
      std::unique_ptr<QSLCode::FunctionTable> m_ownFunctions;
      int m_parameterCount = 0;
    };

    // Pushes a level for its life and pops it on every way out.
    class LevelScope {
    public:
      explicit LevelScope(QSLStack& stack) : m_stack(stack) { m_stack.Up(); }
      ~LevelScope() { m_stack.Down(); }
      LevelScope(const LevelScope&) = delete;
      LevelScope& operator=(const LevelScope&) = delete;

    private:
      QSLStack& m_stack;
    };

    // An empty stack; its memo of names starts with kMemoFirstSets sets.
    QSLStack();
    QSLStack(const QSLStack&) = delete;
    QSLStack& operator=(const QSLStack&) = delete;

    // The number of entries.
    int Level = 0;

    // The entries, the innermost last.
    std::span<const std::unique_ptr<StackEntry>> StackEntries() const { return {m_entries.data(), Size()}; }
    // The innermost entry; fails with QSLException when the stack is empty.
    StackEntry& CurrentEntry() {
      if (Level == 0) ThrowEmpty();
      return *m_entries[Size() - 1];
    }
    const StackEntry& CurrentEntry() const {
      if (Level == 0) ThrowEmpty();
      return *m_entries[Size() - 1];
    }
    // Level + 1, a fresh entry pushed (inline: every run pushes one).
    void Up() {
      if (m_entries.size() <= Size()) AddEntry();
      ++Level;
    }
    // Level - 1, the innermost entry removed.
    void Down() {
      if (Level == 0) return;
      --Level;
      m_entries[Size()]->Reset();
    }

    // The target of the alias in the innermost entry that has it; "" when
    // none has it.
    std::string GetQSLFunctionName(std::string_view alias) const;
    // Adds the alias to the innermost entry; an alias already there fails
    // (platform::ArgumentException of the table).
    void AddFunctionName(const std::string& alias, const std::string& name);
    // Sets the alias in the innermost entry, replacing one already there.
    void SetFunctionName(const std::string& alias, const std::string& name);
    // The function of that name in the innermost entry that has one; null
    // when none has it.
    Ptr<RuntimeFunction> GetQSLFunction(std::string_view name) const;
    // Adds to the innermost entry; a name already there fails with
    // QSLException "The QSL function [name] already exist in this context".
    void AddQSLFunction(const std::string& name, Ptr<RuntimeFunction> function);
    // Replaces the function of that name in the innermost entry that has
    // it; none has it: QSLException "The QSL function [name] does not exist
    // in this context".
    void SetExistingQSLFunction(const std::string& name, Ptr<RuntimeFunction> function);
    // A new unit whose tables hold the union of all entries, from the
    // outermost to the innermost so that inner definitions win (the same
    // function objects).
    Ptr<QSLCode> GetContext() const;

    // The function that a name resolves to: the alias target of the
    // innermost entry with that alias (or the name itself), then the
    // innermost function of that name; null when there is none.
    const Ptr<RuntimeFunction>* Resolve(const std::string& name) const;
    // The same for a name given with its hash (std::hash of its text).
    // Inline: every name a script reads is resolved here.
    [[gnu::always_inline]] const Ptr<RuntimeFunction>* Resolve(std::string_view name, std::size_t hash) const {
      Ptr<RuntimeFunction>* f;
      if (!Recall(name, hash, f)) [[unlikely]] f = const_cast<QSLStack*>(this)->Search(name, hash);
      return f && *f ? f : nullptr;
    }
    // What a name resolves to: the function in its slot and the function's
    // unit; both null when there is none (two words: returned in registers).
    struct Found {
      const RuntimeFunction* function = nullptr;
      const QSLCode* code = nullptr;
    };
    // Resolve, with the function and its unit. A remembered name gives the
    // two that its entry kept when it gave them last, once the slot is seen
    // to hold them still, so that a reader reaches the unit without waiting
    // for the slot first. Inline: every name a script reads is resolved here.
    [[gnu::always_inline]] Found ResolveFound(std::string_view name, std::size_t hash) const {
      if (const Memo* m = RecallMemo(name, hash)) [[likely]]
        return m->Held();
      return FoundIn(const_cast<QSLStack*>(this)->Search(name, hash));
    }
    // FindFunctionSlot (aliases not followed), with the function and its
    // unit as ResolveFound gives them.
    [[gnu::always_inline]] Found FindFunctionFound(std::string_view name, std::size_t hash) {
      if (const Memo* m = RecallMemo(name, hash)) [[likely]]
        return m->Held();
      return FoundIn(WalkForSlot(name, hash, false));
    }

    // The sets of the memo of names (see below) at first and at most.
    static constexpr std::size_t kMemoFirstSets = 2;
    static constexpr std::size_t kMemoSets = 16;
    // The number of sets the memo of names has now.
    std::size_t MemoSets() const { return m_memoMask + 1; }
    // True when the memo gives the name's slot for the scopes as they are,
    // without a walk.
    bool Remembers(std::string_view name) const {
      return RecallMemo(name, std::hash<std::string_view>()(name)) != nullptr;
    }

  private:
    friend class Interpreter;
    [[noreturn]] static void ThrowEmpty();
    // The target of the alias in the innermost entry that has it, or null.
    // Inline: every name a script reads asks it first.
    const Str* FindAlias(std::string_view alias, std::size_t hash) const {
      for (std::size_t i = Size(); i-- > 0;) {
        const StackEntry& entry = *m_entries[i];
        if (!entry.m_aliases || entry.m_aliases->empty()) [[likely]] continue;
        if (const Str* target = entry.m_aliases->FindHashed(alias, hash)) return target;
      }
      return nullptr;
    }
    const Ptr<RuntimeFunction>* FindFunction(const std::string& name) const;
    // Resolve's search when nothing is remembered for the name: the alias,
    // or the walk of the functions, remembered when the name has no alias.
    Ptr<RuntimeFunction>* Search(std::string_view name, std::size_t hash);

    // Where names were found, so that a name searched again in the same
    // scopes is not searched again (every script reads its variables and
    // runs its blocks by name at every run). An entry holds a name, the
    // slot the walk of the functions found for it (or none), the level count
    // and the change numbers of both tables of every level. A change number
    // names one table in one state (SerializableDictionary::Version), so
    // equal numbers mean the same tables, unchanged: the same walk would
    // find the same slot, and no alias of the name has appeared. The slot's
    // value itself is read when it is used. Names with an alias, names of
    // more than kMemoName bytes, scopes with a template's blocks and stacks
    // of more than kMemoLevels levels are not remembered. Two entries per
    // set of names: the one remembered last comes first. The memo starts
    // with kMemoFirstSets sets (most interpreters read only a few names)
    // and doubles, up to kMemoSets, whenever a name would push a remembered
    // one out of its set. Doubling never drops an entry: an entry of set i
    // moves to set i or to set i + (the number of sets before), and no other
    // set's entries go there.
    static constexpr std::size_t kMemoLevels = 6;
    static constexpr std::size_t kMemoName = 22;
    struct Memo {
      std::size_t hash = 0;
      int level = -1;  // the level count; -1 for an empty entry
      std::uint8_t size = 0;
      char name[kMemoName];
      Ptr<RuntimeFunction>* slot = nullptr;
      // The function in the slot and its unit when the entry gave them
      // last (see Held).
      mutable const RuntimeFunction* function = nullptr;
      mutable const QSLCode* code = nullptr;
      // Per level from the innermost: the aliases' and the functions'
      // change numbers (0 for a level without that table).
      std::uint64_t versions[2 * kMemoLevels];
      bool Is(std::string_view key, std::size_t keyHash, int levels) const {
        return hash == keyHash && level == levels && platform::EqualBytes(std::string_view(name, size), key);
      }
      // The function in the slot now and its unit: the two kept, when the
      // slot still holds them (they are compared, not read through the
      // slot), else the two read from the slot, which are kept then.
      Found Held() const {
        const RuntimeFunction* f = function;
        const QSLCode* unit = code;
        if (!slot || slot->get() != f || (f && f->Code.get() != unit)) [[unlikely]]
          return Refresh();
        return {f, unit};
      }
      Found Refresh() const;
    };
    static Found FoundIn(const Ptr<RuntimeFunction>* slot) {
      if (!slot || !*slot) return {};
      return {slot->get(), (*slot)->Code.get()};
    }
    // The first of the two entries of the name's set.
    Memo* MemoSet(std::size_t hash, int level) const {
      return &m_memo[2 * ((hash + static_cast<std::size_t>(level)) & m_memoMask)];
    }
    template <class Table>
    static std::uint64_t VersionOf(const Table* table) {
      return table ? table->Version() : 0;
    }
    // The slot remembered for the name in the scopes as they are; false
    // when nothing is remembered or the scopes changed. Inline: every name
    // a script reads asks it first (the second entry of a set out of line).
    bool Recall(std::string_view name, std::size_t hash, Ptr<RuntimeFunction>*& slot) const {
      const Memo* m = RecallMemo(name, hash);
      if (!m) [[unlikely]] return false;
      slot = m->slot;
      return true;
    }
    // The entry that remembers the name in the scopes as they are, or null.
    [[gnu::always_inline]] const Memo* RecallMemo(std::string_view name, std::size_t hash) const {
      const Memo* set = MemoSet(hash, Level);
      if (!set[0].Is(name, hash, Level)) [[unlikely]] return RecallSecond(set[1], name, hash);
      return StillHolds(set[0]) ? &set[0] : nullptr;
    }
    const Memo* RecallSecond(const Memo& m, std::string_view name, std::size_t hash) const;
    // True when the tables of every level are still those the entry names.
    bool StillHolds(const Memo& m) const {
      const std::uint64_t* version = m.versions;
      for (std::size_t i = Size(); i-- > 0; version += 2) {
        const StackEntry& entry = *m_entries[i];
        // One test for the three: no template, both numbers the same.
        const std::uint64_t differs = reinterpret_cast<std::uintptr_t>(entry.m_template) |
                                      (VersionOf(entry.m_aliases) ^ version[0]) |
                                      (VersionOf(entry.m_functions) ^ version[1]);
        if (differs != 0) return false;
      }
      return true;
    }
    // The walk of the functions for a name without an alias, remembered
    // when the scopes allow it.
    Ptr<RuntimeFunction>* WalkAndRemember(std::string_view name, std::size_t hash, bool write);
    // The table slot of the innermost function of that name, or null. A
    // slot to write makes the table of a template's entry first.
    Ptr<RuntimeFunction>* FindFunctionSlot(std::string_view name, std::size_t hash, bool write = false) {
      Ptr<RuntimeFunction>* slot;
      if (Recall(name, hash, slot)) [[likely]] return slot;
      return WalkForSlot(name, hash, write);
    }
    // FindFunctionSlot when nothing is remembered for the name.
    Ptr<RuntimeFunction>* WalkForSlot(std::string_view name, std::size_t hash, bool write);
    // The walk of the functions from the innermost entry, forced inline
    // into the searches that nothing remembered (Search, WalkForSlot,
    // WalkAndRemember); a template's entry goes to TemplateBlock.
    [[gnu::always_inline]] Ptr<RuntimeFunction>* WalkFunctions(std::string_view name, std::size_t hash, bool write) {
      for (std::size_t i = Size(); i-- > 0;) {
        StackEntry& entry = *m_entries[i];
        if (entry.m_template) [[unlikely]] {
          // The block of that name, or (to write it) the entry's table made
          // from the blocks, searched below.
          if (Ptr<RuntimeFunction>* block = TemplateBlock(entry, name, write)) return block;
          if (entry.m_template) continue;
        }
        if (!entry.m_functions || entry.m_functions->empty()) continue;
        if (Ptr<RuntimeFunction>* f = entry.m_functions->FindHashed(name, hash)) return f;
      }
      return nullptr;
    }
    // The block of a template's entry; when it is to be written, the entry
    // gets the table of its blocks instead and the answer is null.
    Ptr<RuntimeFunction>* TemplateBlock(StackEntry& entry, std::string_view name, bool write);
    std::size_t Size() const { return static_cast<std::size_t>(Level); }
    // Entries stay allocated when popped, so that a run reuses them.
    void AddEntry();
    // Doubles the memo's sets, keeping every entry.
    void GrowMemo();
    std::vector<std::unique_ptr<StackEntry>> m_entries;
    // The memo: two entries per set, m_memoMask + 1 sets.
    std::unique_ptr<Memo[]> m_memo;
    std::size_t m_memoMask = 0;
  };

  // Sets the defaults and registers the builtins: "Func", "CheckParameter",
  // "ParameterCount", "Parameter", "Exception", "Call", "If", "For", "Var",
  // "VarExisting", "VarIfNotExisting", "SetVar", "LB", "TAB", the array
  // family ("Array", "Array_Add", "Array_Each", "Array_Where", "Array_Any",
  // "Array_First", "Array_Length", "Range", "Array_Get"), then
  // "Interpreter", "StringContains", "Interpreter_ID", "Interpreter_Do".
  explicit Interpreter(std::string id, LogCallback logging = nullptr);
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // Receives "Print" output, warnings and resolution failures; may be empty.
  LogCallback Logging;
  // The scope stack; empty between top-level runs.
  QSLStack Stack;

  // The interpreter's id, also written into object references.
  const std::string& Interpreter_ID() const { return m_id; }
  void SetInterpreter_ID(std::string id) { m_id = std::move(id); }

  // The next block number as decimal text; raises the counter by 1.
  std::string UniqueID();

  // Appends a host function and drops the cached statement evaluator, so
  // the next statement sees it. While every function added so far was made
  // for many interpreters (QSLFunction::MadeForManyInterpreters), the
  // interpreters that added the same ones in the same order share one
  // list. A name that a builtin or host function
  // already has keeps the first one: the new one is dropped and Logging
  // (when set) receives "Warning: The qsl function <name> already exists in
  // this context!".
  void AddFunction(QSLFunction function);
  // True when a host function or builtin of that name is registered.
  bool ExtFunctionExisting(std::string_view id) const;
  // The builtins and host functions, in registration order.
  const std::vector<QSLFunction>& HostFunctions() const;
  // True when both interpreters hold one function list: they added the
  // same functions made for many interpreters in the same order (see
  // AddFunction), or they are the same.
  bool SharesFunctionsWith(const Interpreter& other) const { return &List() == &other.List(); }

  // Runs the unit (compiled first when it is not) at a new level of the
  // stack with the parameters bound as "$0", "$1" ...; the value of its
  // last statement, or null when it has none.
  qsl::Value Run(const Ptr<QSLCode>& code, std::span<const qsl::Value> parameters = {}) {
    return RunAtNewLevel(code, parameters, nullptr);
  }
  // Runs the text as a new unit without tables of its own, so nothing the
  // run defines outlives it.
  qsl::Value Run(std::string_view text);
  qsl::Value Run(std::string_view text, std::span<const qsl::Value> parameters);
  // Runs a copy of the innermost function of that name, after adding the
  // extra functions (may be null) to the copy's own table; a missing
  // function fails with QSLException "The QSL function [name] does not
  // exist in this context".
  qsl::Value RunFunction(std::string_view name, std::span<const qsl::Value> values,
                         const QSLCode::FunctionTable* extra = nullptr);
  // Compiles the unit once; later calls return at once. Fails with
  // QSLException "The given code is null!" or "\' is only allowed in
  // strings" (outside the statement wrapping).
  void Compile(QSLCode& code);

  // The duration above which a top-level run logs a time warning; -1 (the
  // default) switches the warning off.
  void SetMaxTime(int milliseconds) { m_maxTime = milliseconds; }
  int MaxTime() const { return m_maxTime; }
  // Replaces the stopwatch's clock; an empty clock restores the steady
  // clock.
  void SetClock(Clock clock);

  // Makes another interpreter reachable by its id; an id already present
  // fails with platform::InvalidOperationException "An QSL interpreter with
  // the ID <id> already exists". Held weakly: a destroyed interpreter is no
  // longer found.
  void AddInterpreterReference(const std::shared_ptr<Interpreter>& other);
  // The referenced interpreter; an unknown id (or one whose interpreter is
  // gone) fails with QSLException "I_ID [<own id>] Unknown interpreter
  // requested: <id>". The interpreter does not find itself this way.
  std::shared_ptr<Interpreter> GetInterpreterByID(std::string_view id) const;

  // What the host keeps for its functions of QSLFunction::FromCaller,
  // which receive the interpreter as their context and read it here; null
  // unless set. It lives as long as the interpreter (or until replaced).
  const std::shared_ptr<void>& HostContext() const { return m_hostContext; }
  void SetHostContext(std::shared_ptr<void> context) { m_hostContext = std::move(context); }
  // What one more host keeps for its functions of FromCaller, under a key
  // of its own (the address of something of its own, so that hosts do not
  // meet): null until set, then as long as the interpreter lives (or until
  // replaced).
  std::shared_ptr<void>& HostData(const void* key);

  // The statements of the unit run last, joined without separator.
  std::string ToString() const;
  QSLStack& GetStack() { return Stack; }

  // The value as literal text that reads back as the same value: "null",
  // a quoted text with its quote, backslash, line breaks, tab and braces
  // escaped, a double or single in the invariant form (with ".0" when it
  // would read back as an integer; infinities and NaN as divisions), a
  // 32-bit integer, "true" or "false". Other types fail with QSLException
  // "Unknown type: " + the type's full name.
  static std::string ObjectToQSL(const qsl::Value& value);

  // ---- script objects ------------------------------------------------------

  // Registers an object type: with a constructor, a host function named
  // after the type with that argument count that returns a reference owned
  // by this interpreter (QSL_Objects::CreateObject over the constructor's
  // data); then every member as type + "_" + member.
  void AddQSLObject(const std::string& typeName, int argumentCount, ObjectConstructor constructor,
                    const std::vector<QSLMemberFunction>& members);
  // Makes this interpreter callable from the destination as an object of
  // that name: a function of that name returning a reference whose data is
  // this interpreter's id, and for every host function and builtin of this
  // interpreter a function objectName + "_" + its name that runs the call
  // here. Nothing happens when the destination already has a function of
  // that name.
  void ExportInterpreterAsObject(const std::string& objectName, Interpreter& destination);
  // The call of a member written with "@" (Algorithms of script objects).
  qsl::Value ObjectReferenceCall(std::string_view name, std::span<const qsl::Value> args);

  // Expands a text template: every block is replaced by the text form of
  // its value (null by ""). With catchFailures a failure gives its text
  // instead of leaving.
  std::string ParseString(const Str& text, bool catchFailures);

  // ---- where a run failed ------------------------------------------------------

  // One statement that a failure left: the unit that ran it, its index in
  // the unit's CompiledCode and its text (as the failure quotes it).
  struct FailedStatement {
    Ptr<QSLCode> unit;
    std::size_t index = 0;
    std::string text;
  };
  // The statements that the latest failure left on its way out, one per
  // unit, the innermost first: the statement of a block, then the statement
  // that ran the block, and so on outwards. A failure that a host function
  // replaced by another starts the list anew at the statement that ran the
  // host function. Kept until the next failure; read it after a failed run
  // to tell where the script stopped.
  const std::vector<FailedStatement>& FailedStatements() const { return m_failed; }

private:
  friend class QSLCode;

  // Every run counts this many evaluation levels of its own, so that a
  // script that recurses without end fails with the nesting error long
  // before the machine stack runs out (a run takes several frames of its
  // own).
  static constexpr int kRunNesting = 8;

  // Marks the unit as the one whose run started last and, when its run
  // ends while it still is, keeps it in m_lastUnit (on every way out).
  class LastUnitKeeper {
  public:
    LastUnitKeeper(Interpreter& in, const Ptr<QSLCode>& unit) : m_in(in), m_unit(unit) {
      m_in.m_lastStarted = unit.get();
    }
    ~LastUnitKeeper() {
      if (m_in.m_lastStarted == m_unit.get() && m_in.m_lastUnit != m_unit) m_in.m_lastUnit = m_unit;
    }
    LastUnitKeeper(const LastUnitKeeper&) = delete;
    LastUnitKeeper& operator=(const LastUnitKeeper&) = delete;

  private:
    Interpreter& m_in;
    const Ptr<QSLCode>& m_unit;
  };

  // The statement evaluator of the outermost level, built on first use.
  Expression& Evaluator();
  // The statement evaluator of a stack level (0 for the outermost): each
  // level has its own, so that a nested run leaves the statement of the
  // level below in place. Built on first use, dropped when a host function
  // is added.
  Expression& ExpressionAt(int level) {
    const auto index = static_cast<std::size_t>(level < 0 ? 0 : level);
    return index < m_expressions.size() ? *m_expressions[index] : MakeExpressionsUpTo(index);
  }
  Expression& MakeExpressionsUpTo(std::size_t index);
  // Run: a new level for the unit, then its statements, or (callOnly) the
  // one statement "Call('<name>')" of a text template's block. The new
  // level's entry holds the unit for the run (StackEntry::m_hold), so
  // `code` may be a pointer that the run replaces: it is read only before
  // the run starts.
  qsl::Value RunAtNewLevel(const Ptr<QSLCode>& code, std::span<const qsl::Value> parameters,
                           const std::string* callOnly);
  // The unit's statements; `last` receives the value of each in turn.
  void RunStatements(const QSLCode& unit, qsl::Value& last);
  // Adds the statement of the running unit that `failure` leaves to
  // FailedStatements (the list starts anew unless `failure` is what the
  // level inside made of the failure it recorded last).
  void NoteFailure(std::size_t index, const std::string& text, const std::exception& failure);
  // One statement of a unit with the evaluator of its level, as bound to
  // its function list (null for not bound; see QSLCode::BoundNames).
  qsl::Value RunStatement(Expression& e, const qsl::SyntaxTree& tree, const QSLCode::BoundStatement* bound);
  // The time warning at the end of a top-level run of the unit.
  void WarnIfSlow(const QSLCode& unit);
  // The cut form of a template whose blocks hold no blocks of their own, so
  // that an expansion takes one number per block and nothing else: the text
  // between the markers, the blocks (kept from one expansion to the next
  // while nothing but the expansion holds them) and the unit that runs the
  // markers.
  struct PreparedTemplate {
    std::string cutText;
    // Where each marker stands in cutText, and its length.
    std::vector<std::pair<std::size_t, std::size_t>> markers;
    QSLStack::TemplateBlocks blocks;
    Ptr<QSLCode> unit;
    std::size_t lastSize = 0;  // the length of the last result
    bool busy = false;         // an expansion of it is running
  };
  // ParseString's expansion of a template whose cut form it kept; false
  // when this expansion must take the full way.
  bool ExpandPrepared(PreparedTemplate& t, std::string& out);
  // One marker of a prepared template: what RunAtNewLevel of the unit with
  // the statement "Call('QSL_Function_N')" does.
  qsl::Value RunTemplateBlock(PreparedTemplate& t, std::size_t index);
  static std::string BlockName(std::int64_t number);
  // True while the template's blocks may serve the next expansion.
  bool TemplateStillClean(const PreparedTemplate& t) const;
  // The references to the unit that the interpreter itself holds: the last
  // unit run and the stack entries' held units.
  long HeldHere(const Ptr<QSLCode>& unit) const;
  // Keeps the cut form of a template whose blocks hold no blocks and whose
  // markers are its own blocks' numbered from firstNumber on.
  void Prepare(const std::string& text, const qsl::CutResult& cut, std::int32_t firstNumber);
  qsl::Value RunCallStatement(const std::string& name);
  // Binds "$0" ... at the current level and clears stale ones. True when
  // the table is left without the parameter after the last one bound ("$"
  // + the number of parameters).
  bool BindParameters(std::span<const qsl::Value> parameters);
  // A variable holding the value as literal text. Kinds without a literal
  // form fail as ObjectToQSL does.
  static Ptr<RuntimeFunction> MakeVariable(const qsl::Value& value);
  // Makes the unit a variable of the value (see MakeVariable).
  static void SetVariableValue(QSLCode& unit, const qsl::Value& value);
  // Gives the slot a variable of the value: the variable already there
  // takes the value in place when nothing else holds it or its unit (so
  // nobody can tell), else a new variable replaces it. Inline for a value
  // that reads back as itself, which scripts set at every run.
  static void AssignVariable(Ptr<RuntimeFunction>& slot, const qsl::Value& value) {
    if (ReadsBackAsItself(value) && TakesValueInPlace(slot)) [[likely]] {
      slot->Code->SetVariableOfItself(value);
      return;
    }
    AssignOtherVariable(slot, value);
  }
  static void AssignOtherVariable(Ptr<RuntimeFunction>& slot, const qsl::Value& value);
  // True for the kinds whose literal form reads back as the same value: a
  // text, a 32-bit integer, a truth value.
  static bool ReadsBackAsItself(const qsl::Value& value) {
    const qsl::ValueKind kind = value.Kind();
    return kind == qsl::ValueKind::Text || kind == qsl::ValueKind::Int32 || kind == qsl::ValueKind::Boolean;
  }
  // True when the slot's variable may take a new value in place.
  static bool TakesValueInPlace(const Ptr<RuntimeFunction>& slot) {
    return slot && slot.use_count() == 1 && slot->Parameter == 0 && slot->Code && slot->Code.use_count() == 1 &&
           slot->Code->IsPlainVariable();
  }
  // Resolution of the names that the Expression leaves to the interpreter.
  qsl::Value ReadName(const qsl::NameEntry& name);
  qsl::Value ResolveCall(const qsl::NameEntry& name, const qsl::CallArguments& args);
  // The value of a unit whose one statement is a literal, when reading it
  // can skip the run (see ReadName); null otherwise.
  const qsl::Value* LoneLiteral(const QSLCode& unit, const Ptr<QSLCode>& hold);
  [[noreturn]] void ThrowUnresolved(std::string_view name);
  // A bare name that resolves to a function with parameters.
  [[noreturn]] void ThrowNoVariable(std::string_view name, const RuntimeFunction& function);
  // The function that "Call", "If" and the arrays run by name: the
  // innermost of that name, aliases not followed.
  qsl::Value CallByName(std::string_view name);
  qsl::Value CallByName(std::string_view name, std::size_t hash);
  void RegisterBuiltins();
  void RegisterObjectBuiltins();
  void AddBuiltin(std::string id, int parameter, QSLFunction::HostCallback callback);
  // A builtin that acts for the interpreter calling it (QSLFunction::FromCaller).
  void AddCallerBuiltin(std::string id, int parameter, QSLFunction::PlainCallback callback);
  std::chrono::steady_clock::time_point Now() const;

  std::string m_id;
  int m_maxTime = -1;
  std::chrono::steady_clock::time_point m_started{};
  bool m_timing = false;  // the top-level run started the stopwatch
  Clock m_clock;
  // The unit whose run started last (ToString). It is running, or it was
  // kept in m_lastUnit when its run ended, so that the shared pointer is
  // only written when a different unit ends a run.
  const QSLCode* m_lastStarted = nullptr;
  Ptr<QSLCode> m_lastUnit;
  // The evaluator's builtins, then the builtins and host functions in
  // registration order: the one list that the statement evaluators of all
  // levels share. It is copied when a function is added while another
  // holds it.
  //
  // Interpreters share their lists while they add the same functions in
  // the same order, as long as every one is made for many interpreters
  // (QSLFunction::MadeForManyInterpreters): the builtins, then such
  // functions, form a tree of lists, each node one function longer than
  // its parent, and m_sharedNode is where this interpreter stands in it.
  // A node keeps its list while it is made; a node that an interpreter
  // walked past drops its list when nothing else holds it, and makes it
  // again from its parent's when asked. m_list is null while the node's
  // list is not made (List makes it). The first function of another kind
  // gives the interpreter a list of its own (m_sharedNode null from then
  // on).
  struct SharedListNode;
  static SharedListNode& SharedRoot();
  struct MakeRoot {};
  explicit Interpreter(MakeRoot);
  // m_list, made first when it is not.
  Expression::FunctionList& List() const;
  // Moves to the node one function further on.
  void StepTo(SharedListNode& next);
  mutable std::shared_ptr<Expression::FunctionList> m_list;
  SharedListNode* m_sharedNode = nullptr;
  // HostFunctions, made when first asked for and kept up to date from then
  // on (most interpreters are never asked).
  mutable std::unique_ptr<std::vector<QSLFunction>> m_hostView;
  std::shared_ptr<void> m_hostContext;
  std::vector<std::pair<const void*, std::shared_ptr<void>>> m_hostData;
  std::int32_t m_blockCounter = 0;
  std::unordered_map<std::string, std::weak_ptr<Interpreter>> m_references;
  // Size of m_references at which references to interpreters that are gone
  // are dropped (see AddInterpreterReference).
  std::size_t m_pruneReferencesAt = 64;
  std::vector<std::unique_ptr<Expression>> m_expressions;
  // Evaluators dropped while a run may still use them; freed when the
  // stack is empty again.
  std::vector<std::unique_ptr<Expression>> m_retired;
  // A new change number at every added function: the layout of the
  // function lists of the levels (Expression::Layout).
  std::uint64_t m_functionGeneration = 0;
  // FailedStatements, and the stack level of its last statement.
  std::vector<FailedStatement> m_failed;
  int m_failedLevel = 0;
  // The cut form of the templates expanded before, by text, and the hashes
  // of the templates expanded once; made on first use (many interpreters
  // expand no template).
  struct TemplateStore {
    std::unordered_map<std::string, std::unique_ptr<PreparedTemplate>> kept;
    std::unordered_set<std::size_t> seen;
  };
  std::unique_ptr<TemplateStore> m_templates;
  // The statement evaluators' hooks, made once: they call back into this
  // interpreter (which does not move).
  struct NameHookTarget {
    Interpreter* self;
    qsl::Value operator()(const qsl::NameEntry& name) const;
  };
  struct CallHookTarget {
    Interpreter* self;
    qsl::Value operator()(const qsl::NameEntry& name, const qsl::CallArguments& args) const;
  };
  struct ObjectHookTarget {
    Interpreter* self;
    qsl::Value operator()(std::string_view name, const qsl::CallArguments& args) const;
  };
  NameHookTarget m_nameHook{this};
  CallHookTarget m_callHook{this};
  ObjectHookTarget m_objectHook{this};
  Expression::Hooks m_hooks;
};
