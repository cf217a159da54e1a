#include "platform/engine/WorkerPool.h"

#include <algorithm>
#include <atomic>

#include "platform/core/Log.h"
#include "platform/engine/detail/World.h"

namespace platform::engine {
namespace {

std::atomic<WorkerPool*> g_shared{nullptr};

}  // namespace

WorkerPool::WorkerPool(std::size_t threadCount) {
  threadCount = std::max<std::size_t>(threadCount, 1);
  m_threads.reserve(threadCount);
  for (std::size_t i = 0; i < threadCount; ++i) m_threads.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  for (auto& thread : m_threads) thread.join();
}

WorkerPool& WorkerPool::Shared() {
  static WorkerPool pool(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 5) - 1);
  g_shared.store(&pool);
  return pool;
}

void WorkerPool::WaitSharedIdle() {
  if (WorkerPool* pool = g_shared.load()) pool->WaitIdle();
}

void WorkerPool::Post(std::function<void()> job) {
  if (!job) return;
  {
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
  }
  m_wake.notify_one();
}

void WorkerPool::WaitIdle() {
  std::unique_lock lock(m_mutex);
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
      ++m_busy;
    }
    try {
      job();
    } catch (...) {
      Log::Error("Exception in worker job: " + detail::ExceptionText(std::current_exception()));
    }
    job = nullptr;
    {
      std::lock_guard lock(m_mutex);
      --m_busy;
      if (m_jobs.empty() && m_busy == 0) m_idle.notify_all();
    }
  }
}

}  // namespace platform::engine
