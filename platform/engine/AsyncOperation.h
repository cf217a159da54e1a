#pragma once

// AsyncOperation: the base of work that completes later on the main thread
// and that routines can wait for.

#include <functional>
#include <vector>

namespace platform::engine {

// Work that completes later on the main thread: scene loads and unloads,
// template loads, asynchronous instantiation, worker results. A routine can
// yield a std::shared_ptr to one to wait until it is done. Everything here is
// main-thread only.
class AsyncOperation {
public:
  AsyncOperation() = default;
  virtual ~AsyncOperation() = default;
  AsyncOperation(const AsyncOperation&) = delete;
  AsyncOperation& operator=(const AsyncOperation&) = delete;

  bool IsDone() const { return m_done; }
  // From 0 to 1; 1 once done.
  float Progress() const { return m_progress; }
  // Calls callback once the operation is done, at once when it already is.
  // Callbacks run in registration order; one that throws is logged and the
  // others still run.
  void OnCompleted(std::function<void(AsyncOperation&)> callback);

protected:
  // Raises the progress (values outside [0, 1] are clamped; it never goes back).
  void SetProgress(float progress);
  // Marks the operation done (progress 1) and runs the completion callbacks.
  // Completing twice does nothing.
  void Complete();

private:
  bool m_done = false;
  float m_progress = 0.0f;
  std::vector<std::function<void(AsyncOperation&)>> m_callbacks;
};

}  // namespace platform::engine
