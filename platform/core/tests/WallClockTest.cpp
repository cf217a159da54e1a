#include "platform/core/WallClock.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono;

namespace {

TEST(WallClockTest, ScopedClockHoldsAndRestores) {
  const auto start = sys_days{year{2026} / 12 / 27} + hours{13};
  {
    ScopedWallClock clock(start);
    EXPECT_EQ(WallClock::Now(), start);
    clock.Advance(minutes{5});
    EXPECT_EQ(WallClock::Now(), start + minutes{5});
  }
  // Back on the system clock, which is far from the fixed date used above.
  EXPECT_NE(WallClock::Now(), start + minutes{5});
}

}  // namespace
