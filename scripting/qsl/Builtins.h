#pragma once

// The arithmetic of the random builtins, apart from the generator, so that
// edge draws can be tested directly.

#include <cstddef>
#include <span>

namespace qsl {

// first + (second - first) × r in single precision, r taken as a single.
// Rounding can lift r to 1 and the sum to `second`; both are held just
// below, so the value stays in [first, second) whenever first < second (and
// in (second, first] when the bounds come the other way round).
float RandomBetween(float first, float second, double r);

// The scale factor of "SelectRandom" for its smallest weight: 1, 10, ...
// 100000, the first that lifts the weight above 1, or 1 when none does.
double SelectRandomScale(double smallest);

// The pair that "SelectRandom" picks for the draw r in [0, 1): each weight
// counts ⌈weight × scale⌉ times (not at all when 0 or less), and the draw
// picks the entry ⌊r × total⌋ of all these counts laid end to end. The
// counts are summed and searched, never laid out. Returns `weights.size()`
// when no weight is above 0, and `weights.size() + 1` when the counts are
// too large to be exact (more than 2^53).
std::size_t SelectRandomPick(std::span<const double> weights, double r);

}  // namespace qsl
