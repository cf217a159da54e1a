#pragma once

// The wall clock that every date stamp reads, and a scoped fixed clock for
// tests.

#include <chrono>
#include <functional>
#include <memory>

namespace platform {

// The wall clock: the current date and time of the machine. Everything that
// stamps dates (save names, logs, reports) reads it here, so tests can put a
// fixed or hand-driven clock in its place.
class WallClock {
public:
  using TimePoint = std::chrono::system_clock::time_point;
  using Source = std::function<TimePoint()>;

  static TimePoint Now();
  // Replaces the clock and returns the previous source; an empty source
  // restores the system clock.
  static Source SetSource(Source source);
};

// Holds the wall clock at a fixed time while it lives; Advance moves it.
class ScopedWallClock {
public:
  explicit ScopedWallClock(WallClock::TimePoint start);
  ~ScopedWallClock();
  ScopedWallClock(const ScopedWallClock&) = delete;
  ScopedWallClock& operator=(const ScopedWallClock&) = delete;

  void Set(WallClock::TimePoint t);
  void Advance(std::chrono::system_clock::duration d);

private:
  struct State;
  std::shared_ptr<State> m_state;
  WallClock::Source m_previous;
};

}  // namespace platform
