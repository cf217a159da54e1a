#pragma once

// The waits a routine can yield: frames, fixed steps, engine or real seconds,
// predicates, other work.

#include <any>
#include <functional>
#include <memory>

#include "platform/engine/Coroutine.h"

namespace platform::engine {

class AsyncOperation;
class Routine;

// What a routine waits for when it yields.
enum class WaitKind {
  NextFrame,    // resume in the routine phase of the next frame
  EndOfFrame,   // resume after every LateUpdate of this frame (the next one when yielded there)
  FixedStep,    // resume after the next fixed step
  Seconds,      // resume once this many seconds of engine time have passed (stands still at time scale 0)
  RealSeconds,  // resume once this many seconds of real time have passed
  Until,        // resume once the predicate answers true (checked once per frame)
  While,        // resume once the predicate answers false (checked once per frame)
  Nested,       // run the nested routine on the same owner and resume when it has ended
  Coroutine,    // resume when the given started routine has ended
  Async,        // resume once the asynchronous operation is done
  Value,        // a value for whoever steps the routine by hand; the engine waits one frame
};

// One yielded wait of a routine. Routines yield these through the Wait...
// functions below, or yield a Routine (nested), a Coroutine handle, an
// asynchronous operation, nullptr (next frame) or any other value, which
// becomes a Value instruction that a wrapper stepping the routine by hand can
// read (Routine::Current()).
class YieldInstruction {
public:
  // The next frame.
  YieldInstruction();
  ~YieldInstruction();
  YieldInstruction(YieldInstruction&&) noexcept;
  YieldInstruction& operator=(YieldInstruction&&) noexcept;
  YieldInstruction(const YieldInstruction&) = delete;
  YieldInstruction& operator=(const YieldInstruction&) = delete;

  static YieldInstruction Of(WaitKind kind);
  static YieldInstruction WithSeconds(WaitKind kind, double seconds);
  static YieldInstruction WithPredicate(WaitKind kind, std::function<bool()> predicate);
  static YieldInstruction WithRoutine(Routine routine);
  static YieldInstruction WithCoroutine(Coroutine coroutine);
  static YieldInstruction WithOperation(std::shared_ptr<AsyncOperation> operation);
  static YieldInstruction WithValue(std::any value);

  WaitKind Kind() const { return m_kind; }
  double Seconds() const { return m_seconds; }
  const std::function<bool()>& Predicate() const { return m_predicate; }
  // The nested routine (Nested only); TakeRoutine moves it out.
  Routine* NestedRoutine() const { return m_routine.get(); }
  std::unique_ptr<Routine> TakeRoutine() { return std::move(m_routine); }
  const Coroutine& AwaitedCoroutine() const { return m_coroutine; }
  const std::shared_ptr<AsyncOperation>& Operation() const { return m_operation; }
  // The yielded value (Value only; empty otherwise).
  const std::any& Value() const { return m_value; }
  // The yielded value when it is exactly of class T, else null.
  template <class T>
  const T* ValueAs() const {
    return std::any_cast<T>(&m_value);
  }

private:
  WaitKind m_kind = WaitKind::NextFrame;
  double m_seconds = 0.0;
  std::function<bool()> m_predicate;
  std::unique_ptr<Routine> m_routine;
  Coroutine m_coroutine;
  std::shared_ptr<AsyncOperation> m_operation;
  std::any m_value;
};

// The waits a routine can yield: co_yield WaitForSeconds(2.0f);
YieldInstruction WaitForNextFrame();
YieldInstruction WaitForEndOfFrame();
YieldInstruction WaitForFixedStep();
// Seconds of engine time (scaled); a paused engine (time scale 0) holds the wait.
YieldInstruction WaitForSeconds(double seconds);
// Seconds of real time, whatever the time scale.
YieldInstruction WaitForSecondsRealtime(double seconds);
YieldInstruction WaitUntil(std::function<bool()> predicate);
YieldInstruction WaitWhile(std::function<bool()> predicate);

}  // namespace platform::engine
