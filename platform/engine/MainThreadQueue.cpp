/*
 * Collects jobs in one list behind a mutex and takes them out in whole batches, so queued jobs run
 * or are dropped with the lock released.
 */
#include "platform/engine/MainThreadQueue.h"

#include <mutex>
#include <vector>

#include "platform/engine/detail/World.h"

namespace platform::engine {
namespace {

struct Queue {
  std::mutex mutex;
  std::vector<std::function<void()>> jobs;
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

}  // namespace

void MainThreadQueue::Post(std::function<void()> job) {
  // Calling an empty std::function would throw.
  if (!job) return;
  std::lock_guard lock(TheQueue().mutex);
  TheQueue().jobs.push_back(std::move(job));
}

std::size_t MainThreadQueue::PendingCount() {
  std::lock_guard lock(TheQueue().mutex);
  return TheQueue().jobs.size();
}

void MainThreadQueue::RunPending() {
  std::vector<std::function<void()>> jobs;
  {
    std::lock_guard lock(TheQueue().mutex);
    // The mutex is not recursive, so a job that posts would block if it ran under the lock. If job
    // A posts C while A and B run, C lands in the emptied list.
    jobs.swap(TheQueue().jobs);
  }
  for (auto& job : jobs) detail::World::Guard("main-thread job", nullptr, job);
}

void MainThreadQueue::Clear() {
  std::vector<std::function<void()>> jobs;
  {
    std::lock_guard lock(TheQueue().mutex);
    jobs.swap(TheQueue().jobs);
  }
  // Destroyed outside the lock: a job's captures may post again.
}

}  // namespace platform::engine
