#pragma once

// Standard Base64: encoding, and decoding that accepts strict text only.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Standard Base64 ("+", "/" and "=" padding, no line breaks) of the bytes.
std::string Base64Encode(std::string_view bytes);

// The bytes of a strict standard Base64 text: whole groups of four
// characters of the standard alphabet, "=" padding only at the end of the
// last group, unused bits of the last group zero, no blanks or line breaks.
// None for any other text.
std::optional<std::string> Base64DecodeStrict(std::string_view text);

}  // namespace platform
