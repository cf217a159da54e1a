#pragma once

// WorkerOperation<T>: the result of a job run on a worker thread, completed
// on the main thread.

#include <exception>
#include <optional>
#include <utility>

#include "platform/engine/AsyncOperation.h"

namespace platform::engine {

class WorkerPool;

// The result of a job run on a worker thread (WorkerPool::Run). It is
// completed on the main thread, through the main-thread queue, so reading it
// needs no lock; a routine can yield it to wait.
template <class T>
class WorkerOperation final : public AsyncOperation {
public:
  // True when the job raised an exception instead of producing a result.
  bool Failed() const { return static_cast<bool>(m_error); }
  std::exception_ptr Error() const { return m_error; }
  // The job's result once done (null before); raises the job's exception
  // when it failed.
  const T* Result() const {
    if (m_error) std::rethrow_exception(m_error);
    return m_result ? &*m_result : nullptr;
  }

private:
  friend class WorkerPool;
  void Succeed(T value) {
    m_result.emplace(std::move(value));
    Complete();
  }
  void Fail(std::exception_ptr error) {
    m_error = std::move(error);
    Complete();
  }

  std::optional<T> m_result;
  std::exception_ptr m_error;
};

}  // namespace platform::engine
