// The language builtins of the interpreter: definitions, parameters, calls,
// conditions, loops and a few texts.

#include "casedata/base/KovantException.h"
#include "platform/core/Numbers.h"
#include "platform/core/Text.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/Operators.h"
#include "scripting/qsl/QSL_Objects.h"
#include "scripting/qsl/RaisePoint.h"
#include "scripting/qsl/ScriptArgs.h"

using qsl::Value;
using qsl::detail::ExpectInt32;
using qsl::detail::ExpectText;

namespace {
using qsl::detail::Fail;

// True for the kinds that Interpreter::ObjectToQSL writes.
bool HasLiteralForm(const Value& v) {
  switch (v.Kind()) {
    case qsl::ValueKind::Null:
    case qsl::ValueKind::Text:
    case qsl::ValueKind::Double:
    case qsl::ValueKind::Single:
    case qsl::ValueKind::Int32:
    case qsl::ValueKind::Boolean: return true;
    default: return false;
  }
}
}  // namespace

// Inline in this file's builtins ("Call", "If"): scripts run their blocks
// through them at every run.
[[gnu::always_inline]] inline Value Interpreter::CallByName(std::string_view name, std::size_t hash) {
  const QSLStack::Found found = Stack.FindFunctionFound(name, hash);
  if (!found.function) Fail(platform::Concat("Calling [", name, "] failed"));
  // The run holds the unit: it may replace the function.
  return RunAtNewLevel(found.function->Code, {}, nullptr);
}

Value Interpreter::CallByName(std::string_view name) { return CallByName(name, std::hash<std::string_view>()(name)); }

namespace {
Interpreter& Self(void* context) { return *static_cast<Interpreter*>(context); }
}  // namespace

void Interpreter::RegisterBuiltins() {
  using Args = std::span<const Value>;

  AddCallerBuiltin("Func", 3, [](void* self, Args a) {
    const std::string alias(ExpectText(a[0], "Func", "alias"));
    ExpectInt32(a[1], "Func", "parameter count");
    const std::string target(ExpectText(a[2], "Func", "function name"));
    Self(self).Stack.AddFunctionName(alias, target);
    return Value();
  });
  AddCallerBuiltin("CheckParameter", 1, [](void* self, Args a) {
    const std::int32_t required = ExpectInt32(a[0], "CheckParameter", "parameter count");
    if (Self(self).Stack.CurrentEntry().ParameterCount() < required)
      Fail("This function requires at least " + platform::num::FormatInt(required) + " parameters.");
    return Value();
  });
  AddCallerBuiltin("ParameterCount", 0, [](void* self, Args) {
    return Value(static_cast<std::int32_t>(Self(self).Stack.CurrentEntry().ParameterCount()));
  });
  AddCallerBuiltin("Parameter", -1, [](void* self, Args a) {
    // Sets the alias rather than adding it: a unit keeps its aliases, so
    // the second call of a function names its parameters again.
    QSLStack& stack = Self(self).Stack;
    QSLStack::StackEntry& entry = stack.CurrentEntry();
    for (std::size_t i = 0; i < a.size(); ++i) {
      const std::string parameter = "$" + platform::num::FormatUInt(i);
      if (!entry.qsl_functions().Find(parameter)) continue;
      stack.SetFunctionName(std::string(ExpectText(a[i], "Parameter", "parameter name")), parameter);
    }
    return Value();
  });
  AddBuiltin("Exception", 1, [](Args a) -> Value { Fail(qsl::ToText(a[0])); });
  // The builtins that scripts call most are plain functions, and the
  // names they receive as texts are looked up by the texts' kept hashes.
  AddCallerBuiltin("Call", 1, [](void* self, Args a) {
    if (!a[0].IsText()) return Value();
    return Self(self).CallByName(a[0].AsText(), a[0].TextHash());
  });
  AddCallerBuiltin("If", -1, [](void* self, Args a) {
    if (a.empty()) Fail("If: the condition is missing");
    const bool condition = qsl::detail::ExpectBool(a[0], "If", "condition");
    const std::size_t branch = condition ? 1 : 2;
    if (a.size() <= branch) return Value();
    const std::string_view name = ExpectText(a[branch], "If", condition ? "then branch" : "else branch");
    return Self(self).CallByName(name, a[branch].TextHash());
  });
  AddCallerBuiltin("For", 4, [](void* self, Args a) {
    const std::string variable(ExpectText(a[0], "For", "variable name"));
    const std::int32_t from = ExpectInt32(a[1], "For", "start");
    const std::int32_t to = ExpectInt32(a[2], "For", "end");
    const std::string body(ExpectText(a[3], "For", "body"));
    // Counted in 64 bits, so that an end of the largest integer ends.
    for (std::int64_t i = from; i < to; ++i) {
      const Value index(static_cast<std::int32_t>(i));
      QSLCode::FunctionTable extra;
      extra.Add(variable, MakeVariable(index));
      Self(self).RunFunction(body, std::span<const Value>(&index, 1), &extra);
    }
    return Value();
  });
  AddCallerBuiltin("Var", 2, [](void* self, Args a) {
    Self(self).Stack.AddQSLFunction(std::string(ExpectText(a[0], "Var", "variable name")), MakeVariable(a[1]));
    return a[1];
  });
  AddCallerBuiltin("VarExisting", 1, [](void* self, Args a) {
    const std::string_view name = ExpectText(a[0], "VarExisting", "variable name");
    const Ptr<RuntimeFunction>* f = Self(self).Stack.FindFunctionSlot(name, a[0].TextHash());
    return Value(f && *f);
  });
  AddCallerBuiltin("VarIfNotExisting", 2, [](void* self, Args a) {
    const std::string_view name = ExpectText(a[0], "VarIfNotExisting", "variable name");
    QSLStack& stack = Self(self).Stack;
    if (stack.CurrentEntry().qsl_functions().FindHashed(name, a[0].TextHash())) return Value();
    stack.AddQSLFunction(std::string(name), MakeVariable(a[1]));
    return a[1];
  });
  AddCallerBuiltin("SetVar", 2, [](void* self, Args a) {
    const std::string_view name = ExpectText(a[0], "SetVar", "variable name");
    // The value's kind is checked before the name, as making a new
    // variable would.
    if (!HasLiteralForm(a[1])) (void)ObjectToQSL(a[1]);
    Ptr<RuntimeFunction>* slot = Self(self).Stack.FindFunctionSlot(name, a[0].TextHash(), true);
    if (!slot) Fail(platform::Concat("The QSL function [", name, "] does not exist in this context"));
    AssignVariable(*slot, a[1]);
    return a[1];
  });
  AddBuiltin("LB", 0, [](Args) { return Value("\n"); });
  AddBuiltin("TAB", 0, [](Args) { return Value("\t"); });

  QSL_Objects::Array(*this);

  RegisterObjectBuiltins();
}
