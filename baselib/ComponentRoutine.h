#pragma once

// Routines of persistent components that hand back a result, keep the
// failure that ended them, and optionally take turns on a named lock.

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "baselib/UniqueID.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"

// Per lock id, the routines that hold or wait for the lock in arrival order;
// the first one holds it. Routines are named by an opaque token.
class UniqueID::LockQueue {
public:
  using Token = const void*;

  const std::map<std::string, std::vector<Token>>& LockedCoroutines() const { return m_locked; }

  // The lock id has a list.
  bool Contains(const std::string& lockID) const { return m_locked.count(lockID) != 0; }
  // The list exists, is not empty and begins with the routine.
  bool First(const std::string& lockID, Token routine) const;
  // Creates the list when missing; appends the routine unless it is there.
  void Add(const std::string& lockID, Token routine);
  // False when the lock id has no list. Otherwise removes the routine when
  // present; answers true when the list became empty (the lock id is then
  // gone), else whether the routine was removed.
  bool Remove(const std::string& lockID, Token routine);
  // True in the frame in which the lock passed to its next routine; that
  // routine takes its turn from the next frame on.
  bool HandedOverThisFrame(const std::string& lockID) const;

private:
  std::map<std::string, std::vector<Token>> m_locked;
  std::map<std::string, std::int64_t> m_handedOver;
};

namespace baselib::detail {
// Logs and keeps a failure; the message carries the handle's class name.
void LogRoutineFailure(const std::exception_ptr& error);
// The time-out error of a locked routine, logged.
std::exception_ptr LockTimeout(const std::string& lockID, double counter);

template <class T>
bool IsNullValue(const T& v) {
  if constexpr (std::is_pointer_v<T>) return v == nullptr;
  else if constexpr (requires { v == nullptr; }) return v == nullptr;
  else return false;
}
}  // namespace baselib::detail

// What the caller of StartCoroutine<T> holds: wait on `coroutine`, then read
// Value. Copies share one state.
template <class T>
class UniqueID::Coroutine {
public:
  // The handle of the running wrapper routine.
  platform::engine::Coroutine coroutine;

  Coroutine() : m_state(std::make_shared<State>()) {}
  Coroutine(std::string lockID, float waitTime, std::shared_ptr<LockQueue> lockedCoroutines)
      : m_state(std::make_shared<State>()) {
    m_state->lockID = std::move(lockID);
    m_state->waitTime = waitTime;
    m_state->lockedCoroutines = std::move(lockedCoroutines);
    m_state->lockable = true;
  }

  // The result; raises the failure kept from the routine (or its time-out).
  // The default of T before a result.
  T Value() const {
    if (m_state->e) std::rethrow_exception(m_state->e);
    return m_state->returnVal;
  }
  // True once the routine has yielded its result.
  bool HasResult() const { return m_state->hasResult; }

private:
  friend class UniqueID;
  struct State {
    T returnVal{};
    bool hasResult = false;
    std::exception_ptr e;
    std::string lockID;
    float waitTime = 0.0f;
    std::shared_ptr<LockQueue> lockedCoroutines;
    bool lockable = false;
  };

  static platform::engine::Routine Wrap(std::shared_ptr<State> s, platform::engine::Routine routine) {
    const LockQueue::Token token = s.get();
    auto release = [&s, token] {
      if (s->lockable) s->lockedCoroutines->Remove(s->lockID, token);
    };
    if (s->lockable) {
      LockQueue& queue = *s->lockedCoroutines;
      if (!queue.Contains(s->lockID)) {
        queue.Add(s->lockID, token);
      } else {
        // Another routine holds the lock; without a wait time this one never runs.
        if (s->waitTime == 0.0f) co_return;
        const double start = platform::engine::Time::ScaledTimeExact();
        double counter = 0.0;
        queue.Add(s->lockID, token);
        while ((!queue.First(s->lockID, token) || queue.HandedOverThisFrame(s->lockID)) &&
               platform::engine::Time::ScaledTimeExact() - start < s->waitTime) {
          co_yield nullptr;
          counter += platform::engine::Time::DeltaTimeExact();
        }
        // A routine that is not first when its wait ends gives up as well:
        // the engine clock and the summed frame times can disagree by a frame.
        if (counter >= s->waitTime || !queue.First(s->lockID, token)) {
          s->e = baselib::detail::LockTimeout(s->lockID, counter);
          queue.Remove(s->lockID, token);
          co_return;
        }
      }
    }
    for (;;) {
      bool more = false;
      try {
        more = routine.MoveNext();
      } catch (...) {
        s->e = std::current_exception();
        baselib::detail::LogRoutineFailure(s->e);
        release();
        co_return;
      }
      if (!more) {
        release();
        co_return;
      }
      if (const T* value = routine.Current().template ValueAs<T>(); value && !baselib::detail::IsNullValue(*value)) {
        s->returnVal = *value;
        s->hasResult = true;
        release();
        co_return;
      }
      co_yield routine.TakeCurrent();
    }
  }

  std::shared_ptr<State> m_state;
};

template <class T>
UniqueID::Coroutine<T> UniqueID::StartCoroutine(platform::engine::Routine routine) {
  Coroutine<T> handle;
  handle.coroutine = ScriptBehaviour::StartCoroutine(Coroutine<T>::Wrap(handle.m_state, std::move(routine)));
  return handle;
}

template <class T>
UniqueID::Coroutine<T> UniqueID::StartCoroutine(platform::engine::Routine routine, std::string lockID, float waitTime) {
  if (!LockedCoroutineQueue) LockedCoroutineQueue = std::make_shared<LockQueue>();
  Coroutine<T> handle(std::move(lockID), waitTime, LockedCoroutineQueue);
  handle.coroutine = ScriptBehaviour::StartCoroutine(Coroutine<T>::Wrap(handle.m_state, std::move(routine)));
  return handle;
}
