#pragma once

// WorkerPool: worker threads for work that must not hold up the frame.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/WorkerOperation.h"

namespace platform::engine {

// Worker threads for work that must not hold up the frame (decoding case
// archives, copying cases). Jobs share nothing with the main thread except
// what they capture; results go back through the main-thread queue.
class WorkerPool {
public:
  // Starts threadCount threads (at least 1).
  explicit WorkerPool(std::size_t threadCount);
  // Finishes every queued job, then stops the threads.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The process-wide pool, started on first use with one thread less than
  // the machine has cores (1 to 4 threads).
  static WorkerPool& Shared();
  // Waits until the shared pool is idle; does nothing when it was never started.
  static void WaitSharedIdle();

  // Runs job on a worker thread. An exception escaping it is logged.
  void Post(std::function<void()> job);
  // Runs work on a worker thread and completes the returned operation with
  // its result (or its exception) on the main thread, at the start of a
  // frame after the work has finished.
  template <class T>
  std::shared_ptr<WorkerOperation<T>> Run(std::function<T()> work) {
    static_assert(!std::is_void_v<T>, "a worker result needs a value type");
    auto operation = std::make_shared<WorkerOperation<T>>();
    Post([operation, work = std::move(work)]() mutable {
      // The operation moves into the main-thread job so that it is never
      // released on this thread.
      try {
        T result = work();
        MainThreadQueue::Post([operation = std::move(operation), result = std::move(result)]() mutable {
          operation->Succeed(std::move(result));
        });
      } catch (...) {
        MainThreadQueue::Post([operation = std::move(operation), error = std::current_exception()] {
          operation->Fail(error);
        });
      }
    });
    return operation;
  }

  // Blocks until every job posted so far has finished.
  void WaitIdle();
  std::size_t ThreadCount() const { return m_threads.size(); }

private:
  void Work();

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::deque<std::function<void()>> m_jobs;
  std::size_t m_busy = 0;
  bool m_stop = false;
  std::vector<std::thread> m_threads;
};

}  // namespace platform::engine
