#pragma once

// The one raise point of the interpreter, its builtins, the operators and
// the conversions of values (defined in Conversions.cpp).

#include <string>

namespace qsl::detail {

// Every such failure: a QSLException with an empty script text.
[[noreturn]] void Fail(std::string message);

}  // namespace qsl::detail
