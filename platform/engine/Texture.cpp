/*
 * Checks texture sizes and depth bits at construction and keeps 2D pixels as one tightly packed
 * byte array. The array gets its size once from width, height and format, and both the bulk copy
 * in and the single-pixel read rely on that size. The size checks sit in the shared base, so they
 * run before a derived class allocates or checks anything of its own.
 */
#include "platform/engine/Texture.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Exception.h"

namespace platform::engine {
namespace {

std::size_t Area(int width, int height) { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }

}  // namespace

std::size_t BytesPerPixel(TextureFormat format) { return format == TextureFormat::RGB24 ? 3 : 4; }

Texture::Texture(int width, int height) : m_width(width), m_height(height) {
  if (width < 1 || width > kMaxSize) throw ArgumentOutOfRangeException("width", "Texture has out of range width");
  if (height < 1 || height > kMaxSize) throw ArgumentOutOfRangeException("height", "Texture has out of range height");
}

// The base constructor has already refused sizes below 1 when Area runs; a negative one would turn
// into a huge unsigned count here.
Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear)
    : Texture(width, height),
      m_format(format),
      m_mipChain(mipChain),
      m_linear(linear),
      m_pixels(Area(width, height) * BytesPerPixel(format), 0) {}

void Texture2D::LoadRawTextureData(const std::uint8_t* data, std::size_t size) {
  if (size < m_pixels.size() || (data == nullptr && !m_pixels.empty())) {
    throw InvalidOperationException("LoadRawTextureData: not enough data provided (" + std::to_string(size) +
                                    " bytes for " + std::to_string(m_pixels.size()) + ")");
  }
  std::memcpy(m_pixels.data(), data, m_pixels.size());
}

Color Texture2D::GetPixel(int x, int y) const {
  x = std::clamp(x, 0, Width() - 1);
  y = std::clamp(y, 0, Height() - 1);
  const std::size_t bpp = BytesPerPixel(m_format);
  // Rows have no padding: in RGBA32 with width 4, column 1 of row 2 starts at byte (2 * 4 + 1) * 4
  // = 36.
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width()) + static_cast<std::size_t>(x)) * bpp;
  const std::uint8_t alpha = bpp == 4 ? m_pixels[at + 3] : 255;
  return Color::FromBytes(m_pixels[at], m_pixels[at + 1], m_pixels[at + 2], alpha);
}

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : Texture(width, height), m_depth(depth), m_format(format) {
  if (depth != 0 && depth != 16 && depth != 24 && depth != 32) {
    throw ArgumentOutOfRangeException("depth", "A depth buffer has 0, 16, 24 or 32 bits");
  }
}

}  // namespace platform::engine
