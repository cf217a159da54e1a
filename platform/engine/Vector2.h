#pragma once

// Vector2: a point or direction on the ground plane.

#include <cmath>

namespace platform::engine {

// A point or direction on a plane: the ground plane (x, z) of the level where
// game code compares positions without their height.
struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  constexpr bool operator==(const Vector2&) const = default;
  constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }

  float Magnitude() const { return std::sqrt(x * x + y * y); }
  static float Distance(const Vector2& a, const Vector2& b) { return (a - b).Magnitude(); }
};

}  // namespace platform::engine
