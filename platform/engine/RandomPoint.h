#pragma once

// A random point inside the unit ball, reproducible from a seeded source.

#include "platform/core/Random.h"
#include "platform/engine/Vector3.h"

namespace platform::engine {

// A point drawn uniformly from the ball of radius 1 around the origin
// (surface included), from source: three draws, always, so a seeded source
// gives the same point on every machine.
Vector3 InsideUnitSphere(platform::Random& source);

}  // namespace platform::engine
