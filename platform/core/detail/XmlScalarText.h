#pragma once

// The text forms of scalar values in the XML mapping (internal to the
// serializer and its tests).

#include <string>
#include <string_view>

#include "platform/core/TypeInfo.h"

namespace platform::xmltext {

// Appends the XML text of *value (a value of the scalar type `type`).
void AppendScalar(std::string& out, ScalarKind kind, const void* value);

// Reads text into *value (a value of the scalar type); fails with
// FormatException or OverflowException naming the text.
void ParseScalar(std::string_view text, ScalarKind kind, void* value);

// Base64 with the standard alphabet and "=" padding.
void AppendBase64(std::string& out, const ByteArray& bytes);
// Reads base64, ignoring XML white space; false when the text is not base64.
bool ParseBase64(std::string_view text, ByteArray& out);

}  // namespace platform::xmltext
