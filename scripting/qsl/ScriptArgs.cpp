/*
 * Turns a failed argument check into a QSLException whose message names the builtin, the argument,
 * the expected kind and the actual one.
 */
#include "scripting/qsl/ScriptArgs.h"

#include "casedata/base/KovantException.h"
#include "platform/core/Text.h"

namespace qsl::detail {

void WrongArgument(std::string_view function, std::string_view what, const char* expected, const Value& value) {
  throw QSLException(platform::Concat(function, ": the ", what, " must be ", expected, ", not ", TypeWord(value.Kind())),
                     std::string());
}

}  // namespace qsl::detail
