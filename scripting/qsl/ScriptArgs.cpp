#include "scripting/qsl/ScriptArgs.h"

#include "casedata/base/KovantException.h"
#include "platform/core/Text.h"

namespace qsl::detail {

namespace {
[[noreturn]] void Wrong(std::string_view function, std::string_view what, const char* kind, const Value& value) {
  throw QSLException(platform::Concat(function, ": the ", what, " must be ", kind, ", not ", TypeWord(value.Kind())),
                     std::string());
}
}  // namespace

std::string_view ExpectText(const Value& value, std::string_view function, std::string_view what) {
  if (!value.IsText()) Wrong(function, what, "a text", value);
  return value.AsText();
}

std::int32_t ExpectInt32(const Value& value, std::string_view function, std::string_view what) {
  if (value.Kind() != ValueKind::Int32) Wrong(function, what, "a 32-bit integer", value);
  return value.AsInt32();
}

bool ExpectBool(const Value& value, std::string_view function, std::string_view what) {
  if (value.Kind() != ValueKind::Boolean) Wrong(function, what, "a boolean", value);
  return value.AsBool();
}

}  // namespace qsl::detail
