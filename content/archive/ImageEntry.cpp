/*
 * Checks that a picture's pixels fit its data, each test resting on the one before: the header's
 * length before it is read, the sign of both sizes before they are multiplied.
 */
#include "content/archive/ImageEntry.h"

#include <cstdint>
#include <string>

#include "casedata/base/KovantException.h"
#include "platform/core/Text.h"

namespace content {

namespace {

// Makes no range check of its own: the caller must know that at + 3 lies inside the data. The
// bytes 80 02 00 00 give 640.
std::int32_t LittleEndian32(const platform::ByteArray& b, std::size_t at) {
  const std::uint32_t v = std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
                          (std::uint32_t{b[at + 3]} << 24);
  return static_cast<std::int32_t>(v);
}

}  // namespace

ImageLayout ReadImageLayout(const platform::ByteArray& data, std::string_view id) {
  ImageLayout layout;
  if (data.size() < layout.pixelOffset)
    throw KovantException(platform::Concat("The picture [", id, "] is shorter than its 8-byte header (",
                                           std::to_string(data.size()), " bytes)."));
  layout.width = LittleEndian32(data, 0);
  layout.height = LittleEndian32(data, 4);
  if (layout.width <= 0 || layout.height <= 0)
    throw KovantException(platform::Concat("The picture [", id, "] has the size ", std::to_string(layout.width), " x ",
                                           std::to_string(layout.height), "; width and height must be positive."));
  // At most (2^31)^2 * 3 < 2^64: the product cannot overflow.
  const std::uint64_t needed = std::uint64_t(layout.width) * std::uint64_t(layout.height) * 3u;
  const std::uint64_t held = data.size() - layout.pixelOffset;
  // A 2 x 2 picture needs 12 pixel bytes, so an entry of 20 bytes passes and one of 19 is refused.
  // Surplus bytes are accepted but not counted in pixelBytes.
  if (needed > held)
    throw KovantException(platform::Concat("The picture [", id, "] of ", std::to_string(layout.width), " x ",
                                           std::to_string(layout.height), " pixels needs ", std::to_string(needed),
                                           " pixel bytes but holds ", std::to_string(held), "."));
  layout.pixelBytes = static_cast<std::size_t>(needed);
  return layout;
}

}  // namespace content
