#pragma once

// The seedable pseudo-random source, and the process-wide seed source that
// tests can fix.

#include <cstdint>
#include <optional>

namespace platform {

// A seedable pseudo-random source (xoshiro256**, seeded through splitmix64).
// The same seed gives the same sequence on every machine and build.
//
// A default-constructed source takes its seed from the process-wide seed
// source: truly random, unless tests fix it with SetSeedSource, after which
// every new source gets a seed derived deterministically from the fixed seed
// and the number of sources made since.
class Random {
public:
  Random();
  explicit Random(std::uint64_t seed);

  // Reseeds this source.
  void Seed(std::uint64_t seed);

  // The next raw 64 random bits.
  std::uint64_t NextBits();
  // A double in [0, 1).
  double NextDouble();
  // An integer in [minInclusive, maxExclusive); minInclusive when the range is
  // empty (both equal). Fails with ArgumentOutOfRangeException ("minValue")
  // when minInclusive is greater than maxExclusive.
  int Next(int minInclusive, int maxExclusive);
  // An integer in [0, maxExclusive); fails when maxExclusive is negative.
  int Next(int maxExclusive);
  // A float in [minInclusive, maxInclusive]; the bounds may come in any order.
  float Range(float minInclusive, float maxInclusive);

  // Fixes (or, with nullopt, releases) the seed of every source made from now
  // on with the default constructor.
  static void SetSeedSource(std::optional<std::uint64_t> seed);

private:
  std::uint64_t m_s[4];
};

}  // namespace platform
