#pragma once

// The character framework's random source and the angle between two
// directions.

#include "platform/core/Random.h"
#include "platform/engine/Vector3.h"

namespace characters {

// The random source of the character framework: outfits, skin saturation,
// the points a stuck walker is moved to. Tests seed it.
platform::Random& Random();

// The unsigned angle between two directions in degrees; 0 when either is
// (near) zero.
float AngleDegrees(const platform::engine::Vector3& from, const platform::engine::Vector3& to);

}  // namespace characters
