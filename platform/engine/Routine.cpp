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
  return Step(m_handle);
}

const YieldInstruction& Routine::None() {
  static const YieldInstruction kNone;
  return kNone;
}

YieldInstruction Routine::TakeCurrent() {
  if (!m_handle) return YieldInstruction();
  return std::move(m_handle.promise().current);
}

}  // namespace platform::engine
