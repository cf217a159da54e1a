#pragma once

#include <string>
#include <string_view>

namespace platform {

// Standard Base64 ("+", "/" and "=" padding, no line breaks) of the bytes.
std::string Base64Encode(std::string_view bytes);

}  // namespace platform
