#pragma once

// ActionTask: a graph step that does something and then ends, with the
// statuses it passes through.

#include <functional>

#include "platform/graph/Task.h"

namespace platform::graph {

// Where an action task stands.
enum class TaskStatus {
  Resting,  // not started, or stopped by its graph
  Running,  // started and not ended yet
  Success,  // ended successfully
  Failure,  // ended unsuccessfully
};

// A step that does something and then ends. The graph calls Execute to
// start it and again once per tick while it runs; the action ends itself
// with EndAction, at once inside OnExecute or in a later tick (or from a
// callback between ticks). The graph may stop a running action when it
// leaves the node.
class ActionTask : public Task {
public:
  // Starts the action when it is not running (also after it ended: it runs
  // again from the start): the status becomes Running and OnExecute runs.
  // While it runs, a call is one tick: OnUpdate runs. Answers the status
  // afterwards. An exception of OnExecute or OnUpdate passes to the caller;
  // the action then stays as it was.
  TaskStatus Execute();
  // Stops a running action without ending it: OnStop runs and the status
  // becomes Resting. Does nothing when it is not running.
  void Stop();

  TaskStatus Status() const { return m_status; }
  bool IsRunning() const { return m_status == TaskStatus::Running; }

  // Called with the outcome (true for success) each time the action ends;
  // not when it is stopped.
  void SetOnEnded(std::function<void(bool success)> callback) { m_onEnded = std::move(callback); }

protected:
  ActionTask() = default;

  // The start of the action.
  virtual void OnExecute() {}
  // One tick of a running action.
  virtual void OnUpdate() {}
  // After the action ended or was stopped.
  virtual void OnStop() {}

  // Ends a running action with success or failure: OnStop runs, then the
  // ended callback. Ending an action that does not run does nothing.
  void EndAction(bool success = true);

private:
  TaskStatus m_status = TaskStatus::Resting;
  std::function<void(bool)> m_onEnded;
};

}  // namespace platform::graph
