#pragma once

// Tween: a number moved from its value to a target over a duration, frame by
// frame, with easing, loops and a completion callback. Stands in for the
// tweening package.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

#include "platform/engine/Object.h"

namespace platform::engine {

namespace detail {
struct TweenState;
}  // namespace detail

// Fades, bar animations and other numbers that move to a target over a
// duration. Main thread only.
//
// Timing: the running tweens advance once per frame, right after the
// Update callbacks, by the scaled frame time (standing still at time scale
// 0) or, when independent of the time scale, by the unscaled frame time. A
// tween moves for the first time in the first frame that begins after it was
// made; its start value is read then, so a value set in the same frame as
// the tween was made is where it starts from. The value at elapsed time t is
// start + (end - start) * ease(t / duration); at the end it is the end
// value exactly and the completion callback runs once.
//
// A tween made for a target (an engine object) dies silently, without its
// completion callback, once the target has been destroyed. An exception
// from the getter, setter or completion callback is logged ("Exception in a
// tween: <text>") and kills the tween.
//
// The handle is cheap to copy; a default-made one holds no tween, and every
// operation on it does nothing.
class Tween {
public:
  // The easing curves; OutQuad is the default, as in the tweening package.
  enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InOutExpo };
  // What a further loop does: start over from the start value, or run back
  // to it (and then forward again).
  enum class LoopType { Restart, Yoyo };

  Tween() = default;

  // Starts moving the value that getter reads and setter writes to end over
  // duration seconds. Negative or not finite durations count as 0: such a
  // tween jumps to its end in its first frame. target, when given, ties the
  // tween to that object's life and lets Tween::Kill(target) find it.
  static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration,
                  const Object* target = nullptr);

  Tween& SetEase(Tween::Ease ease);
  // Runs loops times in all (1 by default); -1 loops for ever. Values of 0 or
  // below other than -1 count as 1. With Yoyo, an even number of loops ends
  // on the start value.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // True: advances by the unscaled frame time, so it runs on while the
  // game is paused. New tweens take DefaultTimeScaleIndependent.
  Tween& SetUpdate(bool independentOfTimeScale);
  // The callback run once when the tween completes (not when it is killed
  // without completing). Replaces an earlier one.
  Tween& OnComplete(std::function<void()> callback);

  // Jumps to the final value and completes now: the completion callback
  // runs. A tween that loops for ever ends on its end value too.
  void Complete();
  // Stops the tween where it stands; with complete, Complete first.
  void Kill(bool complete = false);

  // True while the tween runs: neither completed nor killed.
  bool IsActive() const;
  // True once the tween has completed (by running out or by Complete).
  bool IsComplete() const;
  // Seconds the tween has advanced, over all its loops.
  double Elapsed() const;
  float Duration() const;
  Tween::Ease GetEase() const;
  bool IsIndependentOfTimeScale() const;

  // Whether tweens made from now on advance by unscaled time (false at
  // start; the engine reset restores that).
  static void SetDefaultTimeScaleIndependent(bool independent);
  static bool DefaultTimeScaleIndependent();
  // Kills every running tween made for target; with complete, completes
  // each first. Answers how many.
  static std::size_t Kill(const Object* target, bool complete = false);
  // True when a running tween was made for target.
  static bool IsTweening(const Object* target);
  // The number of running tweens.
  static std::size_t ActiveCount();

  // The eased progress for a linear progress t from 0 to 1.
  static float Evaluate(Tween::Ease ease, float t);

  friend bool operator==(const Tween& a, const Tween& b) { return a.m_state == b.m_state; }

private:
  explicit Tween(std::shared_ptr<detail::TweenState> state) : m_state(std::move(state)) {}
  std::shared_ptr<detail::TweenState> m_state;
};

}  // namespace platform::engine
