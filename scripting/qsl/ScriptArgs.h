#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "scripting/qsl/Value.h"

// Argument checks of the interpreter's builtins. Each failure is a
// QSLException (empty script text) naming the builtin and the argument.
namespace qsl::detail {

// The text of a text argument; any other value fails with
// "<function>: the <what> must be a text, not <type word>".
std::string_view ExpectText(const Value& value, std::string_view function, std::string_view what);
// The value of a 32-bit integer argument; any other value fails with
// "<function>: the <what> must be a 32-bit integer, not <type word>".
std::int32_t ExpectInt32(const Value& value, std::string_view function, std::string_view what);
// The value of a boolean result or argument; any other value fails with
// "<function>: the <what> must be a boolean, not <type word>".
bool ExpectBool(const Value& value, std::string_view function, std::string_view what);

}  // namespace qsl::detail
