#pragma once

// QSLFunction: one function that scripts can call, a builtin or a host
// function.

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "scripting/qsl/CallArguments.h"
#include "scripting/qsl/Value.h"

// One function that scripts can call: a builtin of Expression, a builtin of
// the interpreter or a host function.
class QSLFunction {
public:
  // A host callback: the evaluated arguments (null allowed) to a value or null.
  // It fails by throwing.
  using HostCallback = std::function<qsl::Value(std::span<const qsl::Value> args)>;
  // The evaluator's form: the unevaluated call arguments to the value.
  using Invoker = std::function<qsl::Value(const qsl::CallArguments& args)>;

  // A function of a host callback: the call evaluates every argument from
  // left to right with the hooks of the calling statement, then calls the
  // callback with the values.
  QSLFunction(std::string id, int parameter, HostCallback callback);
  // A function that receives the unevaluated arguments itself.
  static QSLFunction FromInvoker(std::string id, int parameter, Invoker function);
  // A plain function: called as a host callback is, with `context` (which
  // must outlive every call) before the values. The builtins are of this
  // form, so that a call reaches them without a callable object between.
  using PlainCallback = qsl::Value (*)(void* context, std::span<const qsl::Value> args);
  static QSLFunction FromPlain(std::string id, int parameter, PlainCallback function, void* context);
  // A plain function whose context is the caller's: the evaluator that
  // calls it hands over its own caller context (Expression::CallerContext;
  // an interpreter's evaluators hand over the interpreter). One such
  // function serves every interpreter, so a vocabulary that many
  // interpreters register can be made once and copied cheaply.
  static QSLFunction FromCaller(std::string id, int parameter, PlainCallback function);
  // A function of FromCaller that also receives its own ID, so that one
  // callback serves a family of functions that differ by name only (each
  // made once and shared by every interpreter that registers it).
  using NamedCallback = qsl::Value (*)(void* caller, const std::string& id, std::span<const qsl::Value> args);
  static QSLFunction FromCallerNamed(std::string id, int parameter, NamedCallback function);
  // The same function, marked as made once for many interpreters, as the
  // functions of FromCaller are: interpreters that add the same marked
  // functions in the same order share one function list (see
  // Interpreter::AddFunction). Mark only a function that is kept and added
  // again, not one made anew for every interpreter.
  static QSLFunction ForManyInterpreters(QSLFunction function) {
    function.m_forMany = true;
    return function;
  }

  // The name scripts call; compared ordinally (case-sensitive).
  std::string ID;
  // The required number of arguments; negative accepts any number.
  int Parameter = -1;

  // Calls the function (the callback or the invoker).
  qsl::Value Call(const qsl::CallArguments& args) const;
  // True for a function that receives the evaluated values (a host callback
  // or a plain function), which a caller holding them may hand to
  // CallValues; false for one that evaluates its arguments itself.
  bool TakesValues() const { return m_target->plain || m_target->named || m_target->callback; }
  // Calls a function that TakesValues with the values; `caller` is the
  // context a function of FromCaller receives.
  qsl::Value CallValues(std::span<const qsl::Value> values, void* caller = nullptr) const {
    const Target& t = *m_target;
    if (t.plain) return t.plain(t.fromCaller ? caller : t.context, values);
    if (t.named) return t.named(caller, ID, values);
    return t.callback(values);
  }

  // A plain function's callback and context; null for other functions (and
  // the context of a function of FromCaller).
  PlainCallback Plain() const { return m_target->plain; }
  void* PlainContext() const { return m_target->context; }
  // True for a function of FromCaller.
  bool TakesCallerContext() const { return m_target->fromCaller; }
  // True for a function made once for many interpreters (FromCaller,
  // FromCallerNamed, ForManyInterpreters).
  bool MadeForManyInterpreters() const { return m_forMany; }
  // What the copies of one function share: equal for copies of the same
  // function, different for functions made apart.
  const void* Identity() const { return m_target.get(); }

private:
  QSLFunction() = default;
  // The callback or the invoker, shared by the copies (every evaluator
  // holds a copy of every function, so a copy stays small).
  struct Target {
    HostCallback callback;
    Invoker invoker;
    PlainCallback plain = nullptr;
    void* context = nullptr;
    bool fromCaller = false;
    NamedCallback named = nullptr;
  };
  std::shared_ptr<const Target> m_target;
  bool m_forMany = false;
};
