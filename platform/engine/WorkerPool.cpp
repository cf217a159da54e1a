/*
 * Runs queued jobs on a fixed set of threads. Post puts a job in m_jobs, and Work takes it out on
 * whichever thread wakes. For the shared pool in deterministic mode, Post diverts jobs to a
 * separate list that RunDeferred empties on its caller's thread. Each of the two lists has its own
 * mutex, and neither is held while a job runs.
 */
#include "platform/engine/WorkerPool.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "platform/core/Log.h"
#include "platform/engine/detail/World.h"

namespace platform::engine {
namespace {

// Null until Shared first runs, so Post and WaitSharedIdle can ask about the shared pool without
// starting it.
std::atomic<WorkerPool*> g_shared{nullptr};

// The shared pool's jobs kept for the next frame while deterministic.
struct Deferred {
  std::mutex mutex;
  bool on = false;
  std::deque<std::function<void()>> jobs;
};

Deferred& TheDeferred() {
  static Deferred deferred;
  return deferred;
}

// An exception leaving a thread's function would end the process; caught here, it costs only its
// own job.
void RunLogged(std::function<void()>& job) {
  try {
    job();
  } catch (...) {
    Log::Error("Exception in worker job: " + detail::ExceptionText(std::current_exception()));
  }
}

}  // namespace

WorkerPool::WorkerPool(std::size_t threadCount) : WorkerPool(threadCount, false) {}

WorkerPool::WorkerPool(std::size_t threadCount, bool belowNormal) {
  threadCount = std::max<std::size_t>(threadCount, 1);
  m_threads.reserve(threadCount);
  for (std::size_t i = 0; i < threadCount; ++i)
    m_threads.emplace_back([this, belowNormal] {
      // A thread's nice value is its own on Linux; a refusal leaves it normal.
      if (belowNormal) (void)setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 5);
      Work();
    });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(m_mutex);
    // Set under the lock so that a worker between testing its wait condition and going to sleep
    // cannot miss the wake-up.
    m_stop = true;
  }
  m_wake.notify_all();
  for (auto& thread : m_threads) thread.join();
}

WorkerPool& WorkerPool::Shared() {
  // One core gives 4 - 1 = 3 threads, eight give 5 - 1 = 4; an unknown count, reported as 0, gives
  // 3.
  static WorkerPool pool(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 4, 5) - 1, true);
  g_shared.store(&pool);
  return pool;
}

void WorkerPool::WaitSharedIdle() {
  if (WorkerPool* pool = g_shared.load()) pool->WaitIdle();
}

void WorkerPool::Post(std::function<void()> job) {
  if (!job) return;
  if (this == g_shared.load()) {
    Deferred& deferred = TheDeferred();
    std::lock_guard lock(deferred.mutex);
    if (deferred.on) {
      deferred.jobs.push_back(std::move(job));
      return;
    }
  }
  Enqueue(std::move(job));
}

void WorkerPool::Enqueue(std::function<void()> job) {
  {
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
  }
  m_wake.notify_one();
}

void WorkerPool::SetDeterministic(bool on) {
  std::deque<std::function<void()>> kept;
  {
    Deferred& deferred = TheDeferred();
    std::lock_guard lock(deferred.mutex);
    deferred.on = on;
    if (!on) kept.swap(deferred.jobs);
  }
  if (kept.empty()) return;
  // Reached only with kept jobs, so switching the mode off does not start the pool for nothing.
  WorkerPool& pool = Shared();
  for (auto& job : kept) pool.Enqueue(std::move(job));
}

bool WorkerPool::Deterministic() {
  Deferred& deferred = TheDeferred();
  std::lock_guard lock(deferred.mutex);
  return deferred.on;
}

std::size_t WorkerPool::DeferredCount() {
  Deferred& deferred = TheDeferred();
  std::lock_guard lock(deferred.mutex);
  return deferred.jobs.size();
}

void WorkerPool::RunDeferred() {
  Deferred& deferred = TheDeferred();
  std::unique_lock lock(deferred.mutex);
  // Most frames have nothing deferred: they are done at this check, before
  // a list is made to take the jobs.
  if (deferred.jobs.empty()) return;
  std::deque<std::function<void()>> jobs;
  jobs.swap(deferred.jobs);
  // The mutex is not recursive: a job that posts to the shared pool would lock it again on this
  // same thread.
  lock.unlock();
  // Jobs these post wait for the next frame.
  for (auto& job : jobs) {
    RunLogged(job);
    job = nullptr;
  }
}

void WorkerPool::DropDeferred() {
  std::deque<std::function<void()>> jobs;
  {
    Deferred& deferred = TheDeferred();
    std::lock_guard lock(deferred.mutex);
    jobs.swap(deferred.jobs);
  }
  // Destroyed outside the lock: a job's captures may post again.
}

void WorkerPool::WaitIdle() {
  std::unique_lock lock(m_mutex);
  // A job taken from the queue still counts through m_busy. A job must not call this on its own
  // pool, since its own count would keep the wait from ending.
  m_idle.wait(lock, [this] { return m_jobs.empty() && m_busy == 0; });
}

void WorkerPool::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
      // Queued jobs are finished before the pool stops.
      if (m_jobs.empty()) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
      // Raised under the same lock as the pop, so WaitIdle cannot see an empty queue and no busy
      // worker in between.
      ++m_busy;
    }
    RunLogged(job);
    // Frees the captures before m_busy drops, so they are gone when WaitIdle returns.
    job = nullptr;
    {
      std::lock_guard lock(m_mutex);
      --m_busy;
      if (m_jobs.empty() && m_busy == 0) m_idle.notify_all();
    }
  }
}

}  // namespace platform::engine
