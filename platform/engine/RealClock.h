#pragma once

// RealClock: real time in seconds, unaffected by the time scale, and a
// hand-driven clock for tests.

#include <functional>
#include <memory>

namespace platform::engine {

// Real time in seconds, unaffected by the engine's time scale: what real-time
// waits and Time::RealtimeSinceStartup read, and what Engine::Run measures
// frames with. By default it is a steady clock counting from the first
// reading in the process; tests put a hand-driven clock in its place.
class RealClock {
public:
  using Source = std::function<double()>;

  static double Now();
  // Replaces the clock and returns the previous source; an empty source
  // restores the steady clock.
  static Source SetSource(Source source);
};

// Holds the real clock at a fixed reading while it lives; Advance moves it.
class ScopedRealClock {
public:
  explicit ScopedRealClock(double start = 0.0);
  ~ScopedRealClock();
  ScopedRealClock(const ScopedRealClock&) = delete;
  ScopedRealClock& operator=(const ScopedRealClock&) = delete;

  void Set(double seconds);
  void Advance(double seconds);
  double Now() const;

private:
  struct State;
  std::shared_ptr<State> m_state;
  RealClock::Source m_previous;
};

}  // namespace platform::engine
