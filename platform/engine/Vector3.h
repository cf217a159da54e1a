#pragma once

// Vector3: a point or direction in 3D space, with the engine's axes.

#include <string>

namespace platform::engine {

// A point or direction in 3D space, single precision. The engine's axes:
// x to the right, y up, z forward.
struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
  static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
  static constexpr Vector3 Right() { return {1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 Forward() { return {0.0f, 0.0f, 1.0f}; }

  constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
  Vector3& operator-=(const Vector3& o) { return *this = *this - o; }
  Vector3& operator*=(float s) { return *this = *this * s; }

  // Exact, component by component. Use ApproximatelyEqual for results of
  // rotations and other rounding arithmetic.
  constexpr bool operator==(const Vector3&) const = default;

  // Length, and squared length (cheaper, for comparisons).
  float Magnitude() const;
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  // This vector scaled to length 1; the zero vector for a (near) zero vector.
  Vector3 Normalized() const;

  static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  // Component-wise product.
  static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(const Vector3& a, const Vector3& b);
  // a + (b - a) * t with t clamped to [0, 1].
  static Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
  // Moves from current towards target by at most maxDistance, never past it.
  static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance);
  // True when every component differs by at most epsilon.
  static bool ApproximatelyEqual(const Vector3& a, const Vector3& b, float epsilon = 1e-5f);

  // "(x, y, z)" with the shortest round-trip text of each component.
  std::string ToString() const;
};

constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }

}  // namespace platform::engine
