#pragma once

// MainThreadQueue: jobs posted from any thread and run by the frame driver at
// the start of a frame.

#include <cstddef>
#include <functional>

namespace platform::engine {

// Jobs for the main thread, posted from any thread (workers hand their
// results back this way). The frame driver runs them at the start of each
// frame, in posting order; a job that throws is logged and the next one runs.
class MainThreadQueue {
public:
  // Safe from any thread.
  static void Post(std::function<void()> job);
  static std::size_t PendingCount();
  // Runs the jobs posted before this call (main thread). Jobs they post wait
  // for the next call.
  static void RunPending();
  // Drops every pending job (engine reset).
  static void Clear();
};

}  // namespace platform::engine
