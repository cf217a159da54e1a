#pragma once

// Color: a colour with red, green, blue and alpha from 0 to 1.

#include <string>

namespace platform::engine {

// A colour with red, green, blue and alpha from 0 to 1, single precision, as
// materials and textures take it.
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  // From 8-bit channels (0 .. 255 each).
  static constexpr Color FromBytes(unsigned char r8, unsigned char g8, unsigned char b8, unsigned char a8 = 255) {
    return {r8 / 255.0f, g8 / 255.0f, b8 / 255.0f, a8 / 255.0f};
  }

  // Exact, channel by channel.
  constexpr bool operator==(const Color&) const = default;

  // "RGBA(r, g, b, a)" with the shortest round-trip text of each channel.
  std::string ToString() const;
};

}  // namespace platform::engine
