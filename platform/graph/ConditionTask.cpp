/*
 * Switches a condition on and off and answers it from OnCheck or from a result YieldReturn left.
 */
#include "platform/graph/ConditionTask.h"

#include "platform/core/Log.h"

namespace platform::graph {

std::optional<std::string> ConditionTask::Initialize() {
  if (m_initialized) return m_initError;
  m_initialized = true;
  m_initError = OnInit();
  if (m_initError) Log::Error("The condition [" + Summary() + "] could not be initialised: " + *m_initError);
  return m_initError;
}

void ConditionTask::Enable() {
  // An error text from Initialize counts as true here and keeps the condition off.
  if (m_enabled || Initialize()) return;
  m_enabled = true;
  OnEnable();
}

void ConditionTask::Disable() {
  if (!m_enabled) return;
  OnDisable();
  m_enabled = false;
  m_pending.reset();
}

bool ConditionTask::Check() {
  Enable();
  if (!m_enabled) return false;
  bool result = false;
  if (m_pending) {
    result = *m_pending;
    m_pending.reset();
  } else {
    result = OnCheck();
  }
  return result != m_invert;
}

void ConditionTask::YieldReturn(bool value) {
  if (!m_enabled) return;
  // Stored before the callback runs, so a Check made inside it already uses up this result.
  m_pending = value;
  if (m_onYield) {
    auto callback = m_onYield;
    callback(value);
  }
}

}  // namespace platform::graph
