#pragma once

// Gzip compression of bytes, and decompression to an exact expected size.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/Exception.h"

namespace platform {

// The bytes as one gzip member (RFC 1952, default compression level).
std::string GzipCompress(std::string_view bytes);

// The bytes of one gzip member that must inflate to exactly `expectedSize`
// bytes. Raises FormatException when the stream is truncated or corrupt,
// when its checksum or stored size is wrong, when it inflates to more or
// fewer bytes than expected, or when anything follows it. The output is
// never larger than expectedSize, so a caller bounds the allocation by
// bounding expectedSize.
std::string GzipDecompressExact(std::string_view gzip, std::size_t expectedSize);

}  // namespace platform
