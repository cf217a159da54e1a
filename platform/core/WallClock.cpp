/*
 * Holds one process-wide time source behind a mutex, which Now reads and SetSource swaps. A scoped
 * clock installs a source over its own locked state and puts the earlier one back on destruction,
 * so nested scopes must end in reverse order.
 */
#include "platform/core/WallClock.h"

#include <memory>
#include <mutex>

namespace platform {
namespace {

struct ClockSlot {
  std::mutex mutex;
  WallClock::Source source;
};

ClockSlot& Slot() {
  static ClockSlot slot;
  return slot;
}

}  // namespace

WallClock::TimePoint WallClock::Now() {
  Source source;
  {
    std::lock_guard lock(Slot().mutex);
    source = Slot().source;
  }
  // Called on a copy after the lock is released, so a source may itself use WallClock without
  // deadlock.
  return source ? source() : std::chrono::system_clock::now();
}

WallClock::Source WallClock::SetSource(Source source) {
  std::lock_guard lock(Slot().mutex);
  auto previous = std::move(Slot().source);
  Slot().source = std::move(source);
  return previous;
}

struct ScopedWallClock::State {
  std::mutex mutex;
  WallClock::TimePoint now;
};

ScopedWallClock::ScopedWallClock(WallClock::TimePoint start) : m_state(std::make_shared<State>()) {
  m_state->now = start;
  // The source shares ownership of the state instead of capturing this, so a copy still held by
  // Now outlives the scope.
  auto state = m_state;
  m_previous = WallClock::SetSource([state] {
    std::lock_guard lock(state->mutex);
    return state->now;
  });
}

ScopedWallClock::~ScopedWallClock() { WallClock::SetSource(std::move(m_previous)); }

void ScopedWallClock::Set(WallClock::TimePoint t) {
  std::lock_guard lock(m_state->mutex);
  m_state->now = t;
}

void ScopedWallClock::Advance(std::chrono::system_clock::duration d) {
  std::lock_guard lock(m_state->mutex);
  m_state->now += d;
}

}  // namespace platform
