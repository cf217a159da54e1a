#pragma once

// The waits a routine can yield: frames, fixed steps, engine or real seconds,
// predicates, other work.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <variant>

#include "platform/engine/Coroutine.h"

namespace platform::engine {

class AsyncOperation;
class Routine;

// What a routine waits for when it yields.
// One byte, so the routine scheduler keeps it in one word with its marks.
enum class WaitKind : std::uint8_t {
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
  YieldInstruction() = default;
  ~YieldInstruction() = default;
  YieldInstruction(YieldInstruction&&) noexcept = default;
  YieldInstruction& operator=(YieldInstruction&&) noexcept = default;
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
  const std::function<bool()>& Predicate() const;
  // The nested routine (Nested only); TakeRoutine moves it out.
  Routine* NestedRoutine() const;
  std::unique_ptr<Routine> TakeRoutine();
  const Coroutine& AwaitedCoroutine() const;
  const std::shared_ptr<AsyncOperation>& Operation() const;
  // The yielded value (Value only; empty otherwise).
  const std::any& Value() const;
  // The yielded value when it is exactly of class T, else null.
  template <class T>
  const T* ValueAs() const {
    const std::any* value = std::get_if<std::any>(&m_payload);
    return value != nullptr ? std::any_cast<T>(value) : nullptr;
  }

  // Makes this the next frame again, dropping what it carried. Routines
  // yield every frame, so this stays cheap when nothing is carried.
  void Clear() {
    m_kind = WaitKind::NextFrame;
    m_seconds = 0.0;
    if (m_payload.index() != 0) m_payload.template emplace<0>();
  }
  // True when it carries a predicate, routine, operation or value.
  bool Carries() const { return m_payload.index() != 0; }

private:
  // Frees a nested routine where Routine is complete, so the special members
  // above can stay inline.
  struct RoutineDelete {
    void operator()(Routine* routine) const;
  };
  // At most one of these is carried, by the kinds that need one: a
  // predicate (Until, While), a nested routine, an awaited routine, an
  // operation or a value. Waits on frames and seconds carry nothing.
  using Payload = std::variant<std::monostate, std::function<bool()>, std::unique_ptr<Routine, RoutineDelete>,
                               Coroutine, std::shared_ptr<AsyncOperation>, std::any>;

  WaitKind m_kind = WaitKind::NextFrame;
  double m_seconds = 0.0;
  Payload m_payload;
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
