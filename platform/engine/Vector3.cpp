/*
 * Computes the vector operations that need a square root, clamping or text. Lengths come from
 * Magnitude, which Normalized, Distance and MoveTowards share.
 */
#include "platform/engine/Vector3.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Numbers.h"

namespace platform::engine {

float Vector3::Magnitude() const { return std::sqrt(SqrMagnitude()); }

Vector3 Vector3::Normalized() const {
  const float m = Magnitude();
  // Below this length the direction is noise; answer zero as a defined result.
  if (m <= 1e-5f) return Zero();
  return *this / m;
}

float Vector3::Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) {
  // With t = 1.5 the result is b, not a point beyond it.
  t = std::clamp(t, 0.0f, 1.0f);
  return a + (b - a) * t;
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
  const Vector3 delta = target - current;
  const float distance = delta.Magnitude();
  // The zero test matters for a negative maxDistance, where equal points would otherwise divide 0
  // by 0. From (0, 0, 0) to (3, 4, 0) with maxDistance 2, the distance is 5 and the result (1.2,
  // 1.6, 0).
  if (distance <= maxDistance || distance == 0.0f) return target;
  return current + delta / distance * maxDistance;
}

bool Vector3::ApproximatelyEqual(const Vector3& a, const Vector3& b, float epsilon) {
  return std::fabs(a.x - b.x) <= epsilon && std::fabs(a.y - b.y) <= epsilon && std::fabs(a.z - b.z) <= epsilon;
}

std::string Vector3::ToString() const {
  return "(" + num::FormatGeneral(x) + ", " + num::FormatGeneral(y) + ", " + num::FormatGeneral(z) + ")";
}

}  // namespace platform::engine
