/*
 * Produces pseudo-random numbers from four 64-bit state words; every draw goes through NextBits,
 * which advances them. Default-constructed sources take their seed from a mutex-guarded
 * process-wide source. The generator's own state has no lock, so threads must not share one
 * instance without synchronising.
 */
#include "platform/core/Random.h"

#include <mutex>
#include <random>

#include "platform/core/Exception.h"

namespace platform {
namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Needs k from 1 to 63, since a shift by 64 would be undefined.
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

struct SeedSource {
  std::mutex mutex;
  std::optional<std::uint64_t> fixed;
  std::uint64_t counter = 0;
};

SeedSource& Seeds() {
  static SeedSource s;
  return s;
}

std::uint64_t NextSeed() {
  auto& s = Seeds();
  std::lock_guard lock(s.mutex);
  if (s.fixed) {
    // With a fixed seed of 42, successive sources mix 42, 43, 44 and so on, so results depend on
    // the order in which they are constructed.
    std::uint64_t x = *s.fixed + s.counter++;
    return SplitMix64(x);
  }
  std::random_device rd;
  return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}

}  // namespace

Random::Random() { Seed(NextSeed()); }

Random::Random(std::uint64_t seed) { Seed(seed); }

void Random::Seed(std::uint64_t seed) {
  // Each call advances the local seed, so the words differ and the state cannot become all zero,
  // from which the generator would never leave.
  for (auto& word : m_s) word = SplitMix64(seed);
}

std::uint64_t Random::NextBits() {
  const std::uint64_t result = Rotl(m_s[1] * 5, 7) * 9;
  // Saved before the lines below change m_s[1]; their order is part of the sequence.
  const std::uint64_t t = m_s[1] << 17;
  m_s[2] ^= m_s[0];
  m_s[3] ^= m_s[1];
  m_s[1] ^= m_s[2];
  m_s[0] ^= m_s[3];
  m_s[2] ^= t;
  m_s[3] = Rotl(m_s[3], 45);
  return result;
}

// Keeps the top 53 bits, so the largest result is 1 - 2^-53.
double Random::NextDouble() { return static_cast<double>(NextBits() >> 11) * 0x1.0p-53; }

int Random::Next(int minInclusive, int maxExclusive) {
  if (minInclusive > maxExclusive)
    throw ArgumentOutOfRangeException("minValue", "'minValue' cannot be greater than maxValue.");
  // Widened first, because the span from INT_MIN to INT_MAX does not fit in an int.
  const std::uint64_t range =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  if (range == 0) return minInclusive;
  // Rejection keeps every value of the range equally likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
  std::uint64_t bits;
  do {
    bits = NextBits();
  } while (bits >= limit);
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(bits % range));
}

int Random::Next(int maxExclusive) {
  if (maxExclusive < 0) throw ArgumentOutOfRangeException("maxValue", "'maxValue' must be greater than zero.");
  return Next(0, maxExclusive);
}

float Random::Range(float minInclusive, float maxInclusive) {
  // 24 random bits give every float step of [0, 1] including both ends.
  const float t = static_cast<float>(NextBits() >> 40) / static_cast<float>(0xFFFFFF);
  return minInclusive + (maxInclusive - minInclusive) * t;
}

void Random::SetSeedSource(std::optional<std::uint64_t> seed) {
  auto& s = Seeds();
  std::lock_guard lock(s.mutex);
  s.fixed = seed;
  // Restarting the count makes setting the same seed again replay the same series of sources.
  s.counter = 0;
}

}  // namespace platform
