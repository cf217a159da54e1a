#pragma once

// A scene component that runs routines for objects that are not components,
// and a routine that keeps its last value.

#include <any>
#include <memory>
#include <utility>

#include "platform/engine/Coroutine.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ScriptBehaviour.h"

// A scene component that runs routines for objects that are not scene
// components themselves. Keeping it alive across scene loads is the game's
// task.
class CoroutineRunner : public platform::engine::ScriptBehaviour {
public:
  // The runner; when there is none, a new scene object "CoroutineRunner"
  // with a runner.
  static CoroutineRunner* Instance();

protected:
  void Awake() override;
  void OnDestroy() override;

private:
  static inline platform::engine::Handle<CoroutineRunner> instance;
};

// Runs a routine across frames and keeps the last value it produced, so the
// caller can wait until IsDone and then read Result. Copies share one state.
template <class T>
class CoroutineWithData {
public:
  // Starts the routine on owner (none: CoroutineRunner::Instance()); the
  // first step runs at once.
  explicit CoroutineWithData(platform::engine::Routine target, platform::engine::ScriptBehaviour* owner = nullptr)
      : m_state(std::make_shared<State>()) {
    if (owner == nullptr) owner = CoroutineRunner::Instance();
    m_coroutine = owner->StartCoroutine(Run(m_state, std::move(target)));
  }

  // True once the routine has ended (also by a failure, which the engine
  // logs).
  bool IsDone() const { return m_state->isDone; }
  // The engine's handle of the wrapping routine.
  const platform::engine::Coroutine& coroutine() const { return m_coroutine; }
  // The last value produced, as T; the default of T before the first value
  // or when the last value was not a T.
  T Result() const {
    if (const T* v = std::any_cast<T>(&m_state->result)) return *v;
    return T{};
  }

private:
  struct State {
    bool isDone = false;
    std::any result;
  };

  static platform::engine::Routine Run(std::shared_ptr<State> s, platform::engine::Routine target) {
    for (;;) {
      bool more = false;
      try {
        more = target.MoveNext();
      } catch (...) {
        s->isDone = true;
        throw;
      }
      if (!more) {
        s->isDone = true;
        co_return;
      }
      s->result = target.Current().Value();
      co_yield target.TakeCurrent();
    }
  }

  std::shared_ptr<State> m_state;
  platform::engine::Coroutine m_coroutine;
};
