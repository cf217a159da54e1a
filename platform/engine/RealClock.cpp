/*
 * Reads real time through one process-wide source slot that a mutex guards; while the slot is
 * empty, a steady clock answers. A scoped clock puts its own source in the slot and gives the
 * earlier one back on destruction, so nested scopes must end in reverse order.
 */
#include "platform/engine/RealClock.h"

#include <chrono>
#include <mutex>

namespace platform::engine {
namespace {

struct ClockSlot {
  std::mutex mutex;
  RealClock::Source source;
};

ClockSlot& Slot() {
  static ClockSlot slot;
  return slot;
}

double SteadySeconds() {
  using Clock = std::chrono::steady_clock;
  static const Clock::time_point start = Clock::now();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

double RealClock::Now() {
  Source source;
  {
    // The lock covers only the copy: the source runs unlocked, so it may call SetSource without
    // deadlocking.
    std::lock_guard lock(Slot().mutex);
    source = Slot().source;
  }
  return source ? source() : SteadySeconds();
}

RealClock::Source RealClock::SetSource(Source source) {
  std::lock_guard lock(Slot().mutex);
  auto previous = std::move(Slot().source);
  Slot().source = std::move(source);
  return previous;
}

struct ScopedRealClock::State {
  std::mutex mutex;
  double now = 0.0;
};

ScopedRealClock::ScopedRealClock(double start) : m_state(std::make_shared<State>()) {
  m_state->now = start;
  // The source shares ownership of the state, so a copy that Now took out still works after this
  // object is gone.
  auto state = m_state;
  m_previous = RealClock::SetSource([state] {
    std::lock_guard lock(state->mutex);
    return state->now;
  });
}

ScopedRealClock::~ScopedRealClock() { RealClock::SetSource(std::move(m_previous)); }

void ScopedRealClock::Set(double seconds) {
  std::lock_guard lock(m_state->mutex);
  m_state->now = seconds;
}

void ScopedRealClock::Advance(double seconds) {
  std::lock_guard lock(m_state->mutex);
  m_state->now += seconds;
}

double ScopedRealClock::Now() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->now;
}

}  // namespace platform::engine
