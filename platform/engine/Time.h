#pragma once

// Time: the engine's scaled, unscaled and real time values for the current
// frame.

#include <cstdint>

#include "platform/engine/detail/TimeState.h"

namespace platform::engine {

// The engine's time values for the current frame. Main thread only.
//
// - Scaled (engine) time advances each frame by the frame time, capped at
//   MaximumDeltaTime, times TimeScale; a time scale of 0 pauses it, and with
//   it fixed steps and engine-time waits.
// - Unscaled time advances by the frame time as given to Engine::Step.
// - Real time comes from RealClock, independent of frames.
// Inside a fixed step DeltaTime and ScaledTime read the fixed step's values.
class Time {
public:
  // Inline: components read it every frame.
  static float DeltaTime() { return static_cast<float>(DeltaTimeExact()); }
  static float UnscaledDeltaTime();
  static float ScaledTime();
  static float UnscaledTime();
  // The same values in double precision, as the engine keeps them.
  static double DeltaTimeExact() { return detail::CurrentTime().currentDelta; }
  static double ScaledTimeExact();
  static double UnscaledTimeExact();
  // Seconds of real time (RealClock::Now()).
  static double RealtimeSinceStartup();

  // The scaled time of the last fixed step, and the length of one (0.02 s).
  static float FixedTime();
  static float FixedDeltaTime();
  // Values not above 0 (or not finite) raise ArgumentOutOfRangeException.
  static void SetFixedDeltaTime(float seconds);
  // True while FixedUpdate callbacks and fixed-step routines run.
  static bool InFixedStep();

  // 1 by default; 0 pauses engine time. Negative or not finite values raise
  // ArgumentOutOfRangeException and change nothing.
  static float TimeScale();
  static void SetTimeScale(float scale);

  // The longest frame time counted into scaled time (1/3 s by default).
  // Values not above 0 (or not finite) raise ArgumentOutOfRangeException.
  static float MaximumDeltaTime();
  static void SetMaximumDeltaTime(float seconds);

  // The number of the current frame: 0 before the first Engine::Step, then 1, 2, ...
  static std::int64_t FrameCount();
};

}  // namespace platform::engine
