#pragma once

// Argument checks of the interpreter's builtins. Each failure is a
// QSLException (empty script text) naming the builtin and the argument.

#include <cstdint>
#include <string>
#include <string_view>

#include "scripting/qsl/Value.h"

namespace qsl::detail {

// Raises the failure of an argument of the wrong kind: "<function>: the
// <what> must be <expected>, not <type word>".
[[noreturn]] void WrongArgument(std::string_view function, std::string_view what, const char* expected,
                                const Value& value);

// The text of a text argument; any other value fails with
// "<function>: the <what> must be a text, not <type word>". Inline, as the
// builtins that scripts call most take names as texts.
inline std::string_view ExpectText(const Value& value, std::string_view function, std::string_view what) {
  if (!value.IsText()) [[unlikely]] WrongArgument(function, what, "a text", value);
  return value.AsText();
}
// The value of a 32-bit integer argument; any other value fails with
// "<function>: the <what> must be a 32-bit integer, not <type word>".
inline std::int32_t ExpectInt32(const Value& value, std::string_view function, std::string_view what) {
  if (value.Kind() != ValueKind::Int32) [[unlikely]] WrongArgument(function, what, "a 32-bit integer", value);
  return value.AsInt32();
}
// The value of a boolean result or argument; any other value fails with
// "<function>: the <what> must be a boolean, not <type word>".
inline bool ExpectBool(const Value& value, std::string_view function, std::string_view what) {
  if (value.Kind() != ValueKind::Boolean) [[unlikely]] WrongArgument(function, what, "a boolean", value);
  return value.AsBool();
}

}  // namespace qsl::detail
