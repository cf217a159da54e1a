#pragma once

// Routine: a routine that runs across frames, written as a C++20 coroutine
// that yields waits.

#include <coroutine>
#include <cstddef>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/YieldInstruction.h"

namespace platform::engine {

// A routine that runs across frames: a C++20 coroutine shaped as a generator
// of waits. Write it as a function returning Routine that yields waits:
//
//   Routine Blink() {
//     co_yield WaitForSeconds(0.5);   // engine time
//     co_yield nullptr;               // next frame
//     co_yield OtherRoutine();        // runs it and waits until it has ended
//   }
//
// A Routine does nothing until it is started (ScriptBehaviour::StartCoroutine,
// which runs its first step at once) or stepped by hand with MoveNext. It is
// move-only; destroying it destroys the coroutine's frame with its locals.
class Routine {
public:
  struct promise_type {
    YieldInstruction current;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void unhandled_exception() { error = std::current_exception(); }
    void return_void() {}
    template <class T>
    std::suspend_always yield_value(T&& value);
    // Frames come from the routine frame pool, which keeps the frames of
    // routines started together side by side in memory.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // True when this holds a coroutine (finished or not).
  bool IsValid() const { return static_cast<bool>(m_handle); }
  // True once the coroutine has run to its end (or failed).
  bool IsDone() const { return !m_handle || m_handle.done(); }

  // Runs the routine up to its next yield. Answers true when it yielded (the
  // wait is then in Current()), false when it has ended. An exception inside
  // the routine ends it and is raised here.
  bool MoveNext();
  // The wait of the last yield (the next frame before the first step).
  const YieldInstruction& Current() const { return m_handle ? m_handle.promise().current : None(); }
  // Where the coroutine's frame lies (null without one), for a scheduler
  // that fetches the frames of the routines it is about to resume.
  const void* FrameAddress() const { return m_handle ? m_handle.address() : nullptr; }
  // Moves the wait of the last yield out, to yield it onwards unchanged.
  YieldInstruction TakeCurrent();

private:
  friend class detail::RoutineScheduler;
  using Handle = std::coroutine_handle<promise_type>;

  explicit Routine(std::coroutine_handle<promise_type> handle) : m_handle(handle) {}
  // MoveNext on a coroutine that has not ended, by its handle alone: the
  // scheduler steps routines whose Routine may move while they run.
  static bool Step(Handle handle) {
    promise_type& promise = handle.promise();
    promise.current.Clear();
    handle.resume();
    if (promise.error) std::rethrow_exception(std::exchange(promise.error, nullptr));
    return !handle.done();
  }
  Handle GetHandle() const { return m_handle; }
  // The next frame, for a routine without a coroutine.
  static const YieldInstruction& None();

  std::coroutine_handle<promise_type> m_handle;
};

namespace detail {
template <class T>
struct IsAsyncPointer : std::false_type {};
template <class T>
struct IsAsyncPointer<std::shared_ptr<T>> : std::is_base_of<AsyncOperation, T> {};
}  // namespace detail

template <class T>
std::suspend_always Routine::promise_type::yield_value(T&& value) {
  using D = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<D, YieldInstruction>) {
    current = std::move(value);
  } else if constexpr (std::is_same_v<D, Routine>) {
    static_assert(!std::is_lvalue_reference_v<T>, "yield a nested routine as a temporary or with std::move");
    current = YieldInstruction::WithRoutine(std::move(value));
  } else if constexpr (std::is_same_v<D, Coroutine>) {
    current = YieldInstruction::WithCoroutine(value);
  } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
    current.Clear();
  } else if constexpr (detail::IsAsyncPointer<D>::value) {
    current = YieldInstruction::WithOperation(value);
  } else {
    current = YieldInstruction::WithValue(std::any(std::forward<T>(value)));
  }
  return {};
}

}  // namespace platform::engine
