#pragma once

// TimeState: the engine's clocks for the current frame, and the inline way
// to them that Time's per-frame readings take.

#include <cstdint>

namespace platform::engine::detail {

// The engine's clocks for the current frame.
struct TimeState {
  double time = 0.0;
  double unscaledTime = 0.0;
  double delta = 0.0;
  double unscaledDelta = 0.0;
  double fixedDelta = 0.02;
  double maxDelta = 1.0 / 3.0;
  double fixedBase = 0.0;  // fixed time when fixedDelta was last changed
  std::int64_t fixedCount = 0;  // fixed steps since then
  float timeScale = 1.0f;
  std::int64_t frame = 0;
  bool inFixed = false;
  // CurrentDelta(), kept by BeginFrame, SetInFixed and whoever sets
  // fixedDelta, so the per-frame reading is one load.
  double currentDelta = 0.0;

  double FixedTime() const { return fixedBase + static_cast<double>(fixedCount) * fixedDelta; }
  // The frame time, or the fixed step's inside one.
  double CurrentDelta() const { return inFixed ? fixedDelta : delta; }
  void SetInFixed(bool fixed) {
    inFixed = fixed;
    currentDelta = CurrentDelta();
  }
  void BeginFrame(double frameTime);
  // Advances to the next fixed step when one is due in this frame.
  bool NextFixedStep();
};

// The clocks a world starts with: what CurrentTime reads while no world
// exists, which are the values a world made at that moment would have.
inline const TimeState kFreshTime{};
// The clocks of the current run's world while one exists (set with it),
// else the fresh clocks, so that a component's per-frame reading of the
// frame time is one inline load and not a call nor a test.
inline const TimeState* g_currentTime = &kFreshTime;
// The clocks of the current run's world; the clocks a fresh world would have
// while there is none (without making one: a world made later starts with
// the same values).
inline const TimeState& CurrentTime() { return *g_currentTime; }

}  // namespace platform::engine::detail
