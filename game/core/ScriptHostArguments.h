#pragma once

// How the global interpreter's host functions read their arguments.

#include <cstdint>

#include "platform/core/Text.h"

namespace qsl {
class Value;
}

namespace scripthost {

// A text argument: the text, or none when the value is no text (another
// type counts as a missing text).
platform::Str TextArgument(const qsl::Value& v);

// A flag argument; another value is a type error (QSLException naming the
// function).
bool FlagArgument(const qsl::Value& v, const char* function);

// An integer argument (32 or 64 bits; a 64-bit value beyond the 32-bit
// range gives its limit); another value is a type error.
std::int32_t IntegerArgument(const qsl::Value& v, const char* function);

}  // namespace scripthost
