/*
 * Moves an action between its statuses: Execute starts or ticks it, and EndAction or Stop takes it
 * out of Running.
 */
#include "platform/graph/ActionTask.h"

namespace platform::graph {

TaskStatus ActionTask::Execute() {
  if (m_status == TaskStatus::Running) {
    OnUpdate();
    return m_status;
  }
  m_status = TaskStatus::Running;
  OnExecute();
  return m_status;
}

void ActionTask::Stop() {
  if (m_status != TaskStatus::Running) return;
  m_status = TaskStatus::Resting;
  OnStop();
}

void ActionTask::EndAction(bool success) {
  if (m_status != TaskStatus::Running) return;
  // Set before OnStop, so an EndAction or Stop called from there does nothing.
  m_status = success ? TaskStatus::Success : TaskStatus::Failure;
  OnStop();
  if (m_onEnded) {
    // A copy: the callback may replace itself.
    auto callback = m_onEnded;
    callback(success);
  }
}

}  // namespace platform::graph
