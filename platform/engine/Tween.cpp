/*
 * Animates a float over time through getter and setter callbacks. Tween::To puts a shared
 * TweenState into the registry, and RunTweenPhase advances the registered ones, easing from the
 * start value to the end value. Tween objects are handles onto that state, so a change or kill
 * through one is seen by the phase and by other handles. A tween ends by completing, by being
 * killed, by an exception in a callback or by the death of its target, and the phase then sweeps
 * it out. Callbacks may make or kill tweens, so Finish checks Running again after calling them.
 */
#include "platform/engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/TweenPhase.h"
#include "platform/engine/detail/World.h"

namespace platform::engine {
namespace detail {

struct TweenState {
  std::function<float()> getter;
  std::function<void(float)> setter;
  std::function<void()> onComplete;
  const Object* target = nullptr;
  // Tells whether the target still lives without touching the target pointer, which may dangle by
  // then.
  std::shared_ptr<ObjectLife> targetLife;
  float start = 0.0f;
  float end = 0.0f;
  double duration = 0.0;
  double elapsed = 0.0;
  Tween::Ease ease = Tween::Ease::OutQuad;
  int loops = 1;  // -1: for ever
  Tween::LoopType loopType = Tween::LoopType::Restart;
  bool independent = false;
  std::int64_t firstFrame = 0;  // the first frame in which it advances
  bool started = false;         // the start value has been read
  bool completed = false;
  bool killed = false;

  bool Running() const { return !completed && !killed; }
  bool TargetGone() const { return targetLife && !targetLife->alive; }
};

}  // namespace detail

namespace {

using detail::TweenState;

// Summed frame times round: ten frames of 0.1 s must end a tween of 1 s.
constexpr double kTolerance = 1e-9;

struct TweenRegistry {
  std::vector<std::shared_ptr<TweenState>> tweens;  // in the order they were made
  bool defaultIndependent = false;
};

TweenRegistry& Registry() {
  static TweenRegistry registry;
  return registry;
}

// Runs one of the tween's callbacks; an exception is logged and kills it.
template <class F>
void Guarded(TweenState& state, F&& call) {
  try {
    call();
  } catch (...) {
    state.killed = true;
    Log::Error("Exception in a tween: " + ExceptionText(std::current_exception()));
  }
}

// The start is read at the first advance or on Complete, not in To, so changes to the value made
// in between count. The flag is set first, so the getter is asked only once, even if it throws.
void ReadStart(TweenState& state) {
  if (state.started) return;
  state.started = true;
  Guarded(state, [&state] { state.start = state.getter(); });
}

float ValueAt(const TweenState& state, double progress) {
  const float eased = Tween::Evaluate(state.ease, static_cast<float>(progress));
  // From 10 to 20 with OutQuad, progress 0.5 eases to 0.75 and gives 17.5.
  return state.start + (state.end - state.start) * eased;
}

// Sets the final value and runs the completion callback once.
void Finish(TweenState& state) {
  ReadStart(state);
  if (!state.Running()) return;
  // A yoyo that ran an even number of loops stands on its start again.
  const bool backAtStart = state.loopType == Tween::LoopType::Yoyo && state.loops > 0 && state.loops % 2 == 0;
  // From 0 to 10, two yoyo loops finish on 0 and three on 10; an endless one completed by hand
  // finishes on 10.
  const float final = backAtStart ? state.start : state.end;
  Guarded(state, [&state, final] { state.setter(final); });
  if (!state.Running()) return;
  // Set before the callback runs, so a Complete or Kill from inside it finds the tween no longer
  // running and does nothing.
  state.completed = true;
  if (auto callback = std::move(state.onComplete)) {
    state.onComplete = nullptr;
    Guarded(state, callback);
  }
}

void Advance(TweenState& state, double dt) {
  ReadStart(state);
  if (!state.Running()) return;
  state.elapsed += dt;
  const bool endless = state.loops < 0;
  // A duration of 0 finishes here even when endless, which also keeps the divisions below from
  // dividing by 0.
  if (state.duration <= 0.0 ||
      (!endless && state.elapsed + kTolerance >= state.duration * static_cast<double>(state.loops))) {
    Finish(state);
    return;
  }
  const double loop = std::floor((state.elapsed + kTolerance) / state.duration);
  // The tolerance can push loop up just before its time is reached, and max holds the small
  // negative rest at 0. At 2.5 s of an endless 2 s yoyo, loop is 1 and progress 0.25, turned round
  // to 0.75.
  double progress = std::max(0.0, state.elapsed - loop * state.duration) / state.duration;
  if (state.loopType == Tween::LoopType::Yoyo && std::fmod(loop, 2.0) == 1.0) progress = 1.0 - progress;
  const float value = ValueAt(state, progress);
  Guarded(state, [&state, value] { state.setter(value); });
}

}  // namespace

Tween Tween::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration,
                const Object* target) {
  if (!getter) throw ArgumentNullException("getter");
  if (!setter) throw ArgumentNullException("setter");
  auto state = std::make_shared<TweenState>();
  state->getter = std::move(getter);
  state->setter = std::move(setter);
  state->end = end;
  // Negative, NaN and infinite durations become 0, so the tween finishes on its first advance.
  state->duration = std::isfinite(duration) && duration > 0.0f ? static_cast<double>(duration) : 0.0;
  state->independent = Registry().defaultIndependent;
  // A tween made in frame 5 first advances in frame 6, even if the phase of frame 5 is still to
  // come.
  state->firstFrame = Time::FrameCount() + 1;
  if (target != nullptr) {
    state->target = target;
    state->targetLife = target->LifeToken();
  }
  Registry().tweens.push_back(state);
  return Tween(std::move(state));
}

Tween& Tween::SetEase(Tween::Ease ease) {
  if (m_state) m_state->ease = ease;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (m_state) {
    // Values such as 0 or -3 mean one loop; only -1 is endless.
    m_state->loops = loops == -1 ? -1 : std::max(loops, 1);
    m_state->loopType = type;
  }
  return *this;
}

Tween& Tween::SetUpdate(bool independentOfTimeScale) {
  if (m_state) m_state->independent = independentOfTimeScale;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (m_state && m_state->Running()) m_state->onComplete = std::move(callback);
  return *this;
}

void Tween::Complete() {
  if (!m_state || !m_state->Running()) return;
  if (m_state->TargetGone()) {
    // The setter and the completion callback may reach into the dead target, so the tween is
    // killed without calling either.
    m_state->killed = true;
    return;
  }
  Finish(*m_state);
}

void Tween::Kill(bool complete) {
  if (!m_state) return;
  if (complete) Complete();
  if (m_state->Running()) m_state->killed = true;
}

bool Tween::IsActive() const { return m_state && m_state->Running() && !m_state->TargetGone(); }

bool Tween::IsComplete() const { return m_state && m_state->completed; }

double Tween::Elapsed() const { return m_state ? m_state->elapsed : 0.0; }

float Tween::Duration() const { return m_state ? static_cast<float>(m_state->duration) : 0.0f; }

Tween::Ease Tween::GetEase() const { return m_state ? m_state->ease : Ease::OutQuad; }

bool Tween::IsIndependentOfTimeScale() const { return m_state && m_state->independent; }

void Tween::SetDefaultTimeScaleIndependent(bool independent) { Registry().defaultIndependent = independent; }

bool Tween::DefaultTimeScaleIndependent() { return Registry().defaultIndependent; }

std::size_t Tween::Kill(const Object* target, bool complete) {
  if (target == nullptr) return 0;
  // A copy: completion callbacks may make new tweens.
  const auto tweens = Registry().tweens;
  std::size_t count = 0;
  for (const auto& state : tweens) {
    // A later object can get the address of a dead one, so a pointer match counts only while the
    // tween's own target is alive.
    if (!state->Running() || state->target != target || state->TargetGone()) continue;
    Tween(state).Kill(complete);
    ++count;
  }
  return count;
}

bool Tween::IsTweening(const Object* target) {
  if (target == nullptr) return false;
  for (const auto& state : Registry().tweens) {
    if (state->Running() && state->target == target && !state->TargetGone()) return true;
  }
  return false;
}

std::size_t Tween::ActiveCount() {
  std::size_t count = 0;
  for (const auto& state : Registry().tweens) count += Tween(state).IsActive() ? 1 : 0;
  return count;
}

float Tween::Evaluate(Tween::Ease ease, float t) {
  // clamp would let NaN through, so it is turned into 0 first.
  t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InOutExpo:
      // The formulas miss the ends slightly, giving 0.5 * 2^-10 at t = 0, so both ends are
      // returned exactly.
      if (t == 0.0f || t == 1.0f) return t;
      return t < 0.5f ? 0.5f * std::exp2(20.0f * t - 10.0f) : 1.0f - 0.5f * std::exp2(10.0f - 20.0f * t);
  }
  return t;
}

namespace detail {

void RunTweenPhase() {
  auto& registry = Registry();
  const auto& time = World::Get().time;
  // Those made during the phase (by a completion callback) wait for the next
  // frame; their first frame says so as well.
  const std::size_t count = registry.tweens.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Held by a copy of the pointer: a callback that makes a tween may reallocate the vector and
    // invalidate a reference into it.
    const std::shared_ptr<TweenState> state = registry.tweens[i];
    if (!state->Running() || state->firstFrame > time.frame) continue;
    if (state->TargetGone()) {
      state->killed = true;
      continue;
    }
    Advance(*state, state->independent ? time.unscaledDelta : time.delta);
  }
  std::erase_if(registry.tweens, [](const std::shared_ptr<TweenState>& s) { return !s->Running() || s->TargetGone(); });
}

void ResetTweens() {
  // Moved out first: a callback's captured objects may make tweens as they die.
  auto dropped = std::move(Registry().tweens);
  Registry().tweens.clear();
  Registry().defaultIndependent = false;
  // Handles kept elsewhere read the tweens as killed and reach no callback.
  for (const auto& state : dropped) {
    state->killed = true;
    // Clearing the functions frees what they captured even while a handle keeps the state.
    state->getter = nullptr;
    state->setter = nullptr;
    state->onComplete = nullptr;
  }
  dropped.clear();
}

}  // namespace detail
}  // namespace platform::engine
