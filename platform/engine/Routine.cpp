#include "platform/engine/Routine.h"

namespace platform::engine {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (m_handle) m_handle.destroy();
    m_handle = std::exchange(other.m_handle, nullptr);
  }
  return *this;
}

Routine::~Routine() {
  if (m_handle) m_handle.destroy();
}

bool Routine::MoveNext() {
  if (IsDone()) return false;
  promise_type& promise = m_handle.promise();
  promise.current.Clear();
  m_handle.resume();
  if (std::exception_ptr error = std::exchange(promise.error, nullptr)) std::rethrow_exception(error);
  return !m_handle.done();
}

const YieldInstruction& Routine::Current() const {
  static const YieldInstruction kNone;
  return m_handle ? m_handle.promise().current : kNone;
}

YieldInstruction Routine::TakeCurrent() {
  if (!m_handle) return YieldInstruction();
  return std::move(m_handle.promise().current);
}

}  // namespace platform::engine
