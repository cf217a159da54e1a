/*
 * Answers time queries from the one TimeState held by the World, except real time, which RealClock
 * supplies. Times are kept in double, and the getters that return float narrow them on the way
 * out. The setters check their argument before touching the state, so a refused value leaves it as
 * it was.
 */
#include "platform/engine/Time.h"

#include <cmath>

#include "platform/core/Exception.h"
#include "platform/engine/RealClock.h"
#include "platform/engine/detail/World.h"

namespace platform::engine {
namespace {

detail::TimeState& State() { return detail::World::Get().time; }

void RequirePositive(float value, const char* name) {
  // The negated comparison refuses NaN along with 0 and negatives; isfinite is what stops
  // infinity.
  if (!(value > 0.0f) || !std::isfinite(value)) {
    throw ArgumentOutOfRangeException(name, "The value must be a finite number of seconds above 0.");
  }
}

}  // namespace

float Time::UnscaledDeltaTime() { return static_cast<float>(State().unscaledDelta); }
float Time::ScaledTime() { return static_cast<float>(ScaledTimeExact()); }
float Time::UnscaledTime() { return static_cast<float>(UnscaledTimeExact()); }

double Time::ScaledTimeExact() {
  const auto& t = State();
  return t.inFixed ? t.FixedTime() : t.time;
}

double Time::UnscaledTimeExact() { return State().unscaledTime; }

double Time::RealtimeSinceStartup() { return RealClock::Now(); }

float Time::FixedTime() { return static_cast<float>(State().FixedTime()); }
float Time::FixedDeltaTime() { return static_cast<float>(State().fixedDelta); }

void Time::SetFixedDeltaTime(float seconds) {
  RequirePositive(seconds, "seconds");
  auto& t = State();
  // Later steps count from the last step taken at the old length.
  t.fixedBase = t.FixedTime();
  t.fixedCount = 0;
  t.fixedDelta = seconds;
  // DeltaTime reads the stored currentDelta, so it is worked out again once the new length is set;
  // without this, readers would keep the earlier value.
  t.currentDelta = t.CurrentDelta();
}

bool Time::InFixedStep() { return State().inFixed; }

float Time::TimeScale() { return State().timeScale; }

void Time::SetTimeScale(float scale) {
  if (!(scale >= 0.0f) || !std::isfinite(scale)) {
    throw ArgumentOutOfRangeException("scale", "The time scale must be a finite number, 0 or more.");
  }
  State().timeScale = scale;
}

float Time::MaximumDeltaTime() { return static_cast<float>(State().maxDelta); }

void Time::SetMaximumDeltaTime(float seconds) {
  RequirePositive(seconds, "seconds");
  State().maxDelta = seconds;
}

std::int64_t Time::FrameCount() { return State().frame; }

}  // namespace platform::engine
