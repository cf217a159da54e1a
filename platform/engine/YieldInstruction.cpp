#include "platform/engine/YieldInstruction.h"

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Routine.h"

namespace platform::engine {

YieldInstruction::YieldInstruction() = default;
YieldInstruction::~YieldInstruction() = default;
YieldInstruction::YieldInstruction(YieldInstruction&&) noexcept = default;
YieldInstruction& YieldInstruction::operator=(YieldInstruction&&) noexcept = default;

YieldInstruction YieldInstruction::Of(WaitKind kind) {
  YieldInstruction y;
  y.m_kind = kind;
  return y;
}

YieldInstruction YieldInstruction::WithSeconds(WaitKind kind, double seconds) {
  YieldInstruction y = Of(kind);
  y.m_seconds = seconds;
  return y;
}

YieldInstruction YieldInstruction::WithPredicate(WaitKind kind, std::function<bool()> predicate) {
  YieldInstruction y = Of(kind);
  y.m_predicate = std::move(predicate);
  return y;
}

YieldInstruction YieldInstruction::WithRoutine(Routine routine) {
  YieldInstruction y = Of(WaitKind::Nested);
  y.m_routine = std::make_unique<Routine>(std::move(routine));
  return y;
}

YieldInstruction YieldInstruction::WithCoroutine(Coroutine coroutine) {
  YieldInstruction y = Of(WaitKind::Coroutine);
  y.m_coroutine = std::move(coroutine);
  return y;
}

YieldInstruction YieldInstruction::WithOperation(std::shared_ptr<AsyncOperation> operation) {
  YieldInstruction y = Of(WaitKind::Async);
  y.m_operation = std::move(operation);
  return y;
}

YieldInstruction YieldInstruction::WithValue(std::any value) {
  YieldInstruction y = Of(WaitKind::Value);
  y.m_value = std::move(value);
  return y;
}

YieldInstruction WaitForNextFrame() { return YieldInstruction::Of(WaitKind::NextFrame); }
YieldInstruction WaitForEndOfFrame() { return YieldInstruction::Of(WaitKind::EndOfFrame); }
YieldInstruction WaitForFixedStep() { return YieldInstruction::Of(WaitKind::FixedStep); }
YieldInstruction WaitForSeconds(double seconds) { return YieldInstruction::WithSeconds(WaitKind::Seconds, seconds); }
YieldInstruction WaitForSecondsRealtime(double seconds) {
  return YieldInstruction::WithSeconds(WaitKind::RealSeconds, seconds);
}
YieldInstruction WaitUntil(std::function<bool()> predicate) {
  return YieldInstruction::WithPredicate(WaitKind::Until, std::move(predicate));
}
YieldInstruction WaitWhile(std::function<bool()> predicate) {
  return YieldInstruction::WithPredicate(WaitKind::While, std::move(predicate));
}

}  // namespace platform::engine
