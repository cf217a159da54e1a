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
  // the machine has cores, 3 to 4 threads (so a load's archives decode side
  // by side even on a small machine), all below normal priority: their work
  // must not take time from the frame.
  static WorkerPool& Shared();
  // Waits until the shared pool is idle; does nothing when it was never started.
  // In deterministic mode the jobs waiting for their frame are not run here.
  static void WaitSharedIdle();

  // Deterministic mode (tests, headless runs): while on, a job posted to the
  // shared pool (Post or Run) is not handed to a thread but kept until the
  // start of the next frame, where the frame runs the kept jobs on the main
  // thread in posting order, before the main-thread queue, so a result of
  // Run is handed back in that same frame. A routine waiting for an
  // operation thus sees it done one frame after posting, every run the same.
  // Switching it off hands the kept jobs to the threads. Other pools keep
  // their threads either way.
  static void SetDeterministic(bool on);
  static bool Deterministic();
  // Jobs of the shared pool waiting for their frame (deterministic mode).
  static std::size_t DeferredCount();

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

  // Blocks until every job posted so far has finished; jobs of the shared
  // pool kept for their frame (deterministic mode) are not waited for.
  void WaitIdle();
  std::size_t ThreadCount() const { return m_threads.size(); }

private:
  friend struct FrameDriver;
  friend class Engine;
  // The frame's start: runs the jobs kept before it (deterministic mode).
  static void RunDeferred();
  // Drops the kept jobs (engine reset).
  static void DropDeferred();
  WorkerPool(std::size_t threadCount, bool belowNormal);
  void Enqueue(std::function<void()> job);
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
