#pragma once

// Textures: 2D textures filled from pixel bytes and render targets, with
// their pixel formats.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Color.h"

namespace platform::engine {

// Pixel formats of 2D textures.
enum class TextureFormat {
  RGB24,   // red, green, blue: 3 bytes per pixel
  RGBA32,  // red, green, blue, alpha: 4 bytes per pixel
};

// The bytes one pixel of format takes.
std::size_t BytesPerPixel(TextureFormat format);

// Formats of render targets.
enum class RenderTextureFormat { ARGB32, Default, Depth };

// Base of the textures: a picture the renderer samples. Textures are shared
// assets (held by std::shared_ptr); the stand-ins keep their pixels in memory
// and draw nothing. Built on the main thread.
class Texture {
public:
  virtual ~Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  const std::string& Name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

  // The largest width or height a texture may have.
  static constexpr int kMaxSize = 16384;

protected:
  // Sizes outside 1 .. kMaxSize raise ArgumentOutOfRangeException.
  Texture(int width, int height);

private:
  std::string m_name;
  int m_width = 0;
  int m_height = 0;
};

// A 2D texture filled from raw pixel bytes. The raw layout is the engine's:
// rows one after the other without gaps, the bottom row of the picture first.
class Texture2D final : public Texture {
public:
  // A texture of width x height pixels, all zero. Sizes outside
  // 1 .. kMaxSize raise ArgumentOutOfRangeException.
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false,
            bool linear = false);

  TextureFormat Format() const { return m_format; }
  bool HasMipChain() const { return m_mipChain; }
  // True for data textures, false for colour pictures.
  bool IsLinear() const { return m_linear; }

  // The number of bytes the pixels take: width x height x BytesPerPixel.
  std::size_t RawSize() const { return m_pixels.size(); }
  // Copies the pixels from data in the raw layout. Fewer bytes than RawSize
  // raise InvalidOperationException and change nothing; bytes beyond it are
  // ignored.
  void LoadRawTextureData(const std::uint8_t* data, std::size_t size);
  void LoadRawTextureData(const std::vector<std::uint8_t>& data) { LoadRawTextureData(data.data(), data.size()); }
  const std::vector<std::uint8_t>& GetRawTextureData() const { return m_pixels; }
  // Hands the pixels to the graphics card; the stand-in counts the calls.
  void Apply() { ++m_applyCount; }
  int ApplyCount() const { return m_applyCount; }

  // The pixel at column x, row y, counted from the bottom left; positions
  // outside the picture are clamped to its edge. Formats without alpha read
  // alpha 1.
  Color GetPixel(int x, int y) const;

private:
  TextureFormat m_format;
  bool m_mipChain;
  bool m_linear;
  std::vector<std::uint8_t> m_pixels;
  int m_applyCount = 0;
};

// A texture that a camera renders into.
class RenderTexture final : public Texture {
public:
  // width x height with a depth buffer of depth bits (0, 16, 24 or 32;
  // anything else raises ArgumentOutOfRangeException).
  RenderTexture(int width, int height, int depth, RenderTextureFormat format = RenderTextureFormat::ARGB32);

  int Depth() const { return m_depth; }
  RenderTextureFormat Format() const { return m_format; }

private:
  int m_depth;
  RenderTextureFormat m_format;
};

}  // namespace platform::engine
