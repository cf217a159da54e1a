/*
 * Checks that the time WallClock::Now gives can be replaced, for a scope or by a source function,
 * and that the former source returns afterwards. The source is shared state, so each replacement
 * has to be undone.
 */
#include "platform/core/WallClock.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono;

namespace {

TEST(WallClockTest, ScopedClockHoldsAndRestores) {
  const auto start = sys_days{year{2026} / 12 / 27} + hours{13};
  const auto other = sys_days{year{2031} / 3 / 1} + hours{7};
  {
    ScopedWallClock clock(start);
    EXPECT_EQ(WallClock::Now(), start);
    // The held time moves only when told to, which is why exact comparison works here.
    clock.Advance(minutes{5});
    EXPECT_EQ(WallClock::Now(), start + minutes{5});
    {
      // A clock inside another restores the outer one, not the system's.
      ScopedWallClock inner(other);
      EXPECT_EQ(WallClock::Now(), other);
    }
    // The outer clock still shows its advanced time and not its starting time.
    EXPECT_EQ(WallClock::Now(), start + minutes{5});
    clock.Set(start);
    EXPECT_EQ(WallClock::Now(), start);
  }
  // Back on the system clock: the reading lies between two readings of it.
  const auto before = system_clock::now();
  const auto now = WallClock::Now();
  const auto after = system_clock::now();
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

TEST(WallClockTest, SetSourceHandsBackThePreviousOne) {
  const auto fixed = sys_days{year{2026} / 1 / 2};
  const WallClock::Source system = WallClock::SetSource([fixed] { return fixed; });
  EXPECT_FALSE(system) << "the system clock is the empty source";
  EXPECT_EQ(WallClock::Now(), fixed);
  // Handing back the empty source brings the system clock back, and the call returns the fixed
  // source that was active until then.
  const WallClock::Source mine = WallClock::SetSource(system);
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine(), fixed);
  const auto before = system_clock::now();
  EXPECT_LE(before, WallClock::Now());
}

}  // namespace
