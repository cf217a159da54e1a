#include "platform/engine/RandomPoint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::engine {

Vector3 InsideUnitSphere(platform::Random& source) {
  // A direction uniform on the sphere (height and angle), then a radius
  // whose cube is uniform, so the points fill the ball evenly.
  const float z = source.Range(-1.0f, 1.0f);
  const float angle = source.Range(0.0f, 2.0f * std::numbers::pi_v<float>);
  const float radius = std::cbrt(source.Range(0.0f, 1.0f));
  const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
  const Vector3 point(ring * std::cos(angle) * radius, ring * std::sin(angle) * radius, z * radius);
  // Rounding may leave the point a hair outside; pull it back onto the surface.
  const float length = point.Magnitude();
  return length > 1.0f ? point / length : point;
}

}  // namespace platform::engine
