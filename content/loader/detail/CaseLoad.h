#pragma once

// Inside the content loader: the shared slots of one case load and the
// worker threads that decode its archives.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "content/loader/DataFiles.h"

namespace content::detail {

// The slots of one case load, shared by the main thread's waiting routine
// and the load's decoding workers. Each worker writes its own slot only.
struct CaseLoad {
  enum class Slot { Pending, Filled, Failed };

  std::mutex mutex;
  std::vector<Slot> state;
  std::vector<CasePrototype> cases;
  std::vector<std::string> names;
  // Where each case's bytes came from, for error texts.
  std::vector<std::string> sources;

  // Adds a pending slot for name read from source; answers its index.
  int Add(const std::string& name, const std::string& source) {
    std::lock_guard lock(mutex);
    state.push_back(Slot::Pending);
    cases.emplace_back();
    names.push_back(name);
    sources.push_back(source);
    return static_cast<int>(state.size()) - 1;
  }
  std::string Source(int index) {
    std::lock_guard lock(mutex);
    return sources[static_cast<std::size_t>(index)];
  }
  void Fill(int index, CasePrototype c) {
    std::lock_guard lock(mutex);
    cases[static_cast<std::size_t>(index)] = std::move(c);
    state[static_cast<std::size_t>(index)] = Slot::Filled;
  }
  void Fail(int index) {
    std::lock_guard lock(mutex);
    state[static_cast<std::size_t>(index)] = Slot::Failed;
  }
  bool AnyPending() {
    std::lock_guard lock(mutex);
    for (Slot s : state)
      if (s == Slot::Pending) return true;
    return false;
  }
};

// The count of cases decoded since start: advanced by the workers.
int AdvanceCounter();
int Counter();
void ResetCounter();

}  // namespace content::detail
