#pragma once

// RoutineScheduler: resumes the routines of all script components, pass by
// pass, in the order they started.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Coroutine.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/YieldInstruction.h"

namespace platform::engine {
class AsyncOperation;
class ScriptBehaviour;
}  // namespace platform::engine

namespace platform::engine::detail {

// One started routine and what it waits for.
struct RoutineEntry {
  Routine routine;
  ScriptBehaviour* owner = nullptr;
  WaitKind wait = WaitKind::NextFrame;
  bool ready = false;               // resume at the next frame pass whatever the wait
  std::uint64_t yieldPhase = 0;     // the frame phase it last yielded in
  std::int64_t yieldFrame = 0;      // the frame it last yielded in
  double target = 0.0;              // engine or real time at which a seconds wait ends
  std::function<bool()> predicate;  // Until / While
  std::shared_ptr<AsyncOperation> operation;
  std::weak_ptr<RoutineEntry> awaited;           // the routine it waits for (Nested, Coroutine)
  std::shared_ptr<RoutineEntry> child;           // its nested routine, stopped with it
  std::vector<std::weak_ptr<RoutineEntry>> waiters;  // routines waiting for this one
  bool running = false;
  bool finished = false;
  bool stopRequested = false;
};

// The passes in which waiting routines resume.
enum class RoutinePass {
  Fixed,       // after each fixed step: FixedStep waits
  Frame,       // after the Updates: next frame, seconds, predicates, routines, operations
  EndOfFrame,  // after the LateUpdates: EndOfFrame waits
};

// Runs the routines of all script components. Routines resume in the order
// they were started; a routine never resumes in the phase in which it
// yielded, which keeps every pass finite.
class RoutineScheduler {
public:
  RoutineScheduler() = default;
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  ~RoutineScheduler();

  // Starts routine on owner and runs its first step.
  Coroutine Start(ScriptBehaviour& owner, Routine routine);
  // Stops the routine when it belongs to owner.
  void Stop(const Coroutine& coroutine, const ScriptBehaviour& owner);
  void StopAll(const ScriptBehaviour& owner);
  // Resumes every routine whose wait this pass ends.
  void RunPass(RoutinePass pass);
  // Destroys every routine frame without resuming anything (engine reset).
  void Clear();
  // The number of routines that have not ended.
  std::size_t RunningCount() const;

private:
  std::shared_ptr<RoutineEntry> Add(ScriptBehaviour& owner, Routine routine);
  void Resume(const std::shared_ptr<RoutineEntry>& entry);
  void Arm(const std::shared_ptr<RoutineEntry>& entry, YieldInstruction wait);
  void Stop(const std::shared_ptr<RoutineEntry>& entry);
  void Finish(const std::shared_ptr<RoutineEntry>& entry, bool ended);
  bool IsDue(const RoutineEntry& entry, RoutinePass pass) const;
  void Compact();

  std::vector<std::shared_ptr<RoutineEntry>> m_entries;
  int m_iterating = 0;
};

}  // namespace platform::engine::detail
