/*
 * Checks that Random repeats its sequence for a given seed, that sources made without a seed take
 * theirs from a shared seed source, and that ranges keep their bounds. SetSeedSource changes state
 * that outlives the test.
 */
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/core/Exception.h"

using namespace platform;

namespace {

TEST(RandomTest, SameSeedSameSequence) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    auto x = a.NextBits();
    EXPECT_EQ(x, b.NextBits());
    // One difference within the hundred draws is enough, since two seeds may agree on a single
    // value.
    differs |= x != c.NextBits();
  }
  EXPECT_TRUE(differs);
}

TEST(RandomTest, FixedSeedSourceMakesDefaultSourcesRepeatable) {
  Random::SetSeedSource(7);
  Random first, second;
  auto a1 = first.NextBits(), a2 = second.NextBits();
  EXPECT_NE(a1, a2);  // each new source gets its own seed
  // Setting the same seed again restarts the source, so the order of construction counts: again1
  // matches first and again2 matches second.
  Random::SetSeedSource(7);
  Random again1, again2;
  EXPECT_EQ(again1.NextBits(), a1);
  EXPECT_EQ(again2.NextBits(), a2);
}

TEST(RandomTest, RangesStayInsideTheirBounds) {
  Random r(1);
  std::set<int> seen;
  // The range holds the five values -2 to 2, and 2000 draws make it practically certain that each
  // one turns up.
  for (int i = 0; i < 2000; ++i) {
    int v = r.Next(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
    double d = r.NextDouble();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
    float f = r.Range(36.5f, 37.5f);
    ASSERT_GE(f, 36.5f);
    ASSERT_LE(f, 37.5f);
  }
  EXPECT_EQ(seen.size(), 5u);
  // Equal bounds give the bound itself. Only a lower bound above the upper one, as 5 and 4, is an
  // error.
  EXPECT_EQ(r.Next(4, 4), 4);
  EXPECT_EQ(r.Next(INT32_MIN, INT32_MIN), INT32_MIN);
  int wide = r.Next(INT32_MIN, INT32_MAX);
  EXPECT_LT(wide, INT32_MAX);
  EXPECT_THROW(r.Next(5, 4), ArgumentOutOfRangeException);
  EXPECT_THROW(r.Next(-1), ArgumentOutOfRangeException);
}

}  // namespace
