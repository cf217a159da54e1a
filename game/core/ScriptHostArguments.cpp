/*
 * Turns script values into C++ arguments under two policies: text is lenient and gives none for
 * another type, while flags and integers throw a QSLException naming the host function.
 */
#include "game/core/ScriptHostArguments.h"

#include <string>

#include "casedata/base/KovantException.h"
#include "platform/core/Numbers.h"
#include "scripting/qsl/QSL_Objects.h"
#include "scripting/qsl/Value.h"

namespace scripthost {

platform::Str TextArgument(const qsl::Value& v) {
  if (!v.IsText()) return std::nullopt;
  return std::string(v.AsText());
}

bool FlagArgument(const qsl::Value& v, const char* function) {
  if (v.Kind() != qsl::ValueKind::Boolean)
    throw QSLException(std::string(function) + " expects true or false, not " + QSL_Objects::FullTypeName(v),
                       std::string(function));
  return v.AsBool();
}

std::int32_t IntegerArgument(const qsl::Value& v, const char* function) {
  if (v.Kind() == qsl::ValueKind::Int32) return v.AsInt32();
  // The step through double loses digits only far beyond the 32-bit range, where the result is the
  // limit anyway: 3000000000 gives 2147483647.
  if (v.Kind() == qsl::ValueKind::Int64) return platform::num::FloatToInt32(static_cast<double>(v.AsInt64()));
  throw QSLException(std::string(function) + " expects an integer, not " + QSL_Objects::FullTypeName(v),
                     std::string(function));
}

}  // namespace scripthost
