#pragma once

// Coroutine: the handle of a started routine, to stop it, ask whether it
// runs, or wait for its end.

#include <memory>

namespace platform::engine {

namespace detail {
struct RoutineEntry;
class RoutineScheduler;
}  // namespace detail

// The handle of a started routine (ScriptBehaviour::StartCoroutine). It can
// stop the routine, tell whether it still runs, and be yielded by another
// routine to wait until this one has ended. It does not keep the routine
// alive: the routine ends by itself, when stopped, or with its owner.
class Coroutine {
public:
  // A handle that names no routine (what a refused StartCoroutine returns).
  Coroutine() = default;

  // True while the routine has not ended, been stopped or died with its owner.
  bool IsRunning() const;
  // True when the handle was made for a started routine.
  bool IsValid() const { return m_valid; }

  friend bool operator==(const Coroutine& a, const Coroutine& b) {
    return a.m_entry.lock() == b.m_entry.lock() && a.m_valid == b.m_valid;
  }

private:
  friend class detail::RoutineScheduler;
  explicit Coroutine(std::weak_ptr<detail::RoutineEntry> entry) : m_entry(std::move(entry)), m_valid(true) {}

  std::weak_ptr<detail::RoutineEntry> m_entry;
  bool m_valid = false;
};

}  // namespace platform::engine
