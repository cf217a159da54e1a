#pragma once

// The layout of a picture entry of a case archive (a size header, then RGB
// pixels), checked before any pixel is read.

#include <cstddef>
#include <string_view>

#include "platform/core/TypeInfo.h"

namespace content {

// The layout of a picture entry: a little-endian signed 32-bit width and
// height, then width * height pixels of 3 bytes (red, green, blue), rows
// from the bottom up.
struct ImageLayout {
  int width = 0;
  int height = 0;
  // Offset and length of the pixel bytes within the entry.
  std::size_t pixelOffset = 8;
  std::size_t pixelBytes = 0;
};

// The layout of the picture `id`, checked before any pixel is touched: the
// header is whole, width and height are positive and the pixels they
// promise lie within the data. Otherwise raises KovantException naming
// the picture.
ImageLayout ReadImageLayout(const platform::ByteArray& data, std::string_view id);

}  // namespace content
