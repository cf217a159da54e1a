#pragma once

// Quaternion: a rotation as a unit quaternion, with Euler angles, look
// rotations and interpolation.

#include <cmath>
#include <string>

#include "platform/engine/Vector3.h"

namespace platform::engine {

// A rotation as a unit quaternion (x, y, z imaginary, w real), single
// precision. Products compose rotations: (a * b) rotates by b first, then a.
struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  // A rotation of angleDegrees about axis (normalised here; a zero axis gives
  // the identity).
  static Quaternion AngleAxis(float angleDegrees, const Vector3& axis);
  // The rotation by z degrees about the z axis, then x about the x axis,
  // then y about the y axis.
  static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
  static Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  // The rotation that turns Vector3::Forward() to forward and keeps the up
  // direction as close to up as possible; the identity for a zero forward.
  static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::Up());

  // The inverse rotation (the conjugate of the normalised quaternion).
  Quaternion Inverse() const;
  // This quaternion scaled to length 1; the identity for a zero quaternion.
  // Inline: the animators and transforms call it several times per object
  // and frame (the same arithmetic in the same order, so the same bits).
  Quaternion Normalized() const {
    const float len = std::sqrt(Dot(*this, *this));
    if (len <= 1e-12f) return Identity();
    return {x / len, y / len, z / len, w / len};
  }
  // The rotation as Euler angles in degrees, each in [0, 360), such that
  // Euler(EulerAngles()) gives the same rotation.
  Vector3 EulerAngles() const;

  static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // The angle in degrees between two rotations.
  static float Angle(const Quaternion& a, const Quaternion& b);
  // Spherical interpolation along the shorter arc, t clamped to [0, 1].
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
  // True when both describe the same rotation within epsilon (q and -q are
  // the same rotation).
  static bool ApproximatelyEqual(const Quaternion& a, const Quaternion& b, float epsilon = 1e-5f);

  constexpr Quaternion operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  // Rotates a vector: v' = v + 2w (q x v) + 2 q x (q x v), with q the
  // imaginary part. Inline, for the per-frame root motion and transform
  // math; evaluated in this order everywhere, so the bits never depend on
  // where it is called.
  constexpr Vector3 operator*(const Vector3& v) const {
    const Vector3 q{x, y, z};
    const Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
  }

  // Exact, component by component.
  constexpr bool operator==(const Quaternion&) const = default;

  // "(x, y, z, w)" with the shortest round-trip text of each component.
  std::string ToString() const;
};

}  // namespace platform::engine
