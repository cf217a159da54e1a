/*
 * Builds the waits a routine yields and reads back what they carry. Each factory starts from Of,
 * which sets the kind, then adds the seconds or fills the one payload slot. The readers look at
 * the type held in that slot, not at the kind, and answer null or an empty object when it holds
 * something else. The free functions at the end pair each wait with its kind.
 */
#include "platform/engine/YieldInstruction.h"

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Routine.h"

namespace platform::engine {

// Routine is only forward-declared in the header; deleting it needs the complete type, which is
// included here.
void YieldInstruction::RoutineDelete::operator()(Routine* routine) const { delete routine; }

YieldInstruction YieldInstruction::Of(WaitKind kind) {
  YieldInstruction y;
  y.m_kind = kind;
  return y;
}

// The number is stored as given, with no check for negative values.
YieldInstruction YieldInstruction::WithSeconds(WaitKind kind, double seconds) {
  YieldInstruction y = Of(kind);
  y.m_seconds = seconds;
  return y;
}

YieldInstruction YieldInstruction::WithPredicate(WaitKind kind, std::function<bool()> predicate) {
  YieldInstruction y = Of(kind);
  // The slot counts as filled even when the predicate itself is empty, so Carries answers true.
  y.m_payload.emplace<std::function<bool()>>(std::move(predicate));
  return y;
}

YieldInstruction YieldInstruction::WithRoutine(Routine routine) {
  YieldInstruction y = Of(WaitKind::Nested);
  // Moves the routine to the heap, because the payload can hold only a pointer to a type that is
  // incomplete in the header.
  y.m_payload.emplace<std::unique_ptr<Routine, RoutineDelete>>(new Routine(std::move(routine)));
  return y;
}

YieldInstruction YieldInstruction::WithCoroutine(Coroutine coroutine) {
  YieldInstruction y = Of(WaitKind::Coroutine);
  y.m_payload.emplace<Coroutine>(std::move(coroutine));
  return y;
}

// Shares ownership, so the operation lives at least as long as this instruction carries it.
YieldInstruction YieldInstruction::WithOperation(std::shared_ptr<AsyncOperation> operation) {
  YieldInstruction y = Of(WaitKind::Async);
  y.m_payload.emplace<std::shared_ptr<AsyncOperation>>(std::move(operation));
  return y;
}

YieldInstruction YieldInstruction::WithValue(std::any value) {
  YieldInstruction y = Of(WaitKind::Value);
  // Moves the given any into the slot rather than wrapping it in a second one, so ValueAs sees the
  // caller's type.
  y.m_payload.emplace<std::any>(std::move(value));
  return y;
}

const std::function<bool()>& YieldInstruction::Predicate() const {
  // Static because the function returns a reference, which must stay valid after the call.
  static const std::function<bool()> kNone;
  const auto* predicate = std::get_if<std::function<bool()>>(&m_payload);
  return predicate != nullptr ? *predicate : kNone;
}

Routine* YieldInstruction::NestedRoutine() const {
  const auto* routine = std::get_if<std::unique_ptr<Routine, RoutineDelete>>(&m_payload);
  return routine != nullptr ? routine->get() : nullptr;
}

std::unique_ptr<Routine> YieldInstruction::TakeRoutine() {
  auto* routine = std::get_if<std::unique_ptr<Routine, RoutineDelete>>(&m_payload);
  // After release the slot still holds a pointer, now null: NestedRoutine and a second TakeRoutine
  // answer null, while Carries stays true until Clear.
  return routine != nullptr ? std::unique_ptr<Routine>(routine->release()) : nullptr;
}

const Coroutine& YieldInstruction::AwaitedCoroutine() const {
  static const Coroutine kNone;
  const auto* coroutine = std::get_if<Coroutine>(&m_payload);
  return coroutine != nullptr ? *coroutine : kNone;
}

const std::shared_ptr<AsyncOperation>& YieldInstruction::Operation() const {
  static const std::shared_ptr<AsyncOperation> kNone;
  const auto* operation = std::get_if<std::shared_ptr<AsyncOperation>>(&m_payload);
  return operation != nullptr ? *operation : kNone;
}

// An empty result can also mean that an empty any was yielded; Kind tells the two apart.
const std::any& YieldInstruction::Value() const {
  static const std::any kNone;
  const auto* value = std::get_if<std::any>(&m_payload);
  return value != nullptr ? *value : kNone;
}

// Equal to a default-made instruction, since NextFrame is the initial kind.
YieldInstruction WaitForNextFrame() { return YieldInstruction::Of(WaitKind::NextFrame); }
YieldInstruction WaitForEndOfFrame() { return YieldInstruction::Of(WaitKind::EndOfFrame); }
YieldInstruction WaitForFixedStep() { return YieldInstruction::Of(WaitKind::FixedStep); }
YieldInstruction WaitForSeconds(double seconds) { return YieldInstruction::WithSeconds(WaitKind::Seconds, seconds); }
YieldInstruction WaitForSecondsRealtime(double seconds) {
  return YieldInstruction::WithSeconds(WaitKind::RealSeconds, seconds);
}
// The predicate is only stored here, not called, so whatever it captures by reference must outlive
// the wait.
YieldInstruction WaitUntil(std::function<bool()> predicate) {
  return YieldInstruction::WithPredicate(WaitKind::Until, std::move(predicate));
}
YieldInstruction WaitWhile(std::function<bool()> predicate) {
  return YieldInstruction::WithPredicate(WaitKind::While, std::move(predicate));
}

}  // namespace platform::engine
