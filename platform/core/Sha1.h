#pragma once

// The SHA-1 digest of bytes.

#include <array>
#include <cstdint>
#include <string_view>

namespace platform {

// The SHA-1 digest of the bytes (OpenSSL); the digest engine is released
// before the call returns, also when it fails (IOException).
std::array<std::uint8_t, 20> Sha1(std::string_view bytes);

}  // namespace platform
