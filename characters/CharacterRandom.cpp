/*
 * Holds the one random source the character code shares and measures angles between directions.
 */
#include "characters/CharacterRandom.h"

#include <algorithm>
#include <cmath>

namespace characters {

platform::Random& Random() {
  static platform::Random source;
  return source;
}

float AngleDegrees(const platform::engine::Vector3& from, const platform::engine::Vector3& to) {
  using platform::engine::Vector3;
  const float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
  if (denominator < 1e-15f) return 0.0f;
  // Rounding can push the quotient past 1, where acos gives NaN.
  const float cosine = std::clamp(Vector3::Dot(from, to) / denominator, -1.0f, 1.0f);
  return std::acos(cosine) * 57.29578f;
}

}  // namespace characters
