#pragma once

// RoutineScheduler: resumes the routines of all script components, pass by
// pass, in the order they started.

#include <array>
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

class World;

// One started routine and what it waits for.
// What every pass reads comes first; the members of the rarer waits follow.
struct RoutineEntry : std::enable_shared_from_this<RoutineEntry> {
  Routine routine;
  ScriptBehaviour* owner = nullptr;
  std::uint64_t yieldPhase = 0;  // the frame phase it last yielded in
  std::int64_t yieldFrame = 0;   // the frame it last yielded in
  double target = 0.0;           // engine or real time at which a seconds wait ends
  WaitKind wait = WaitKind::NextFrame;
  bool ready = false;  // resume at the next frame pass whatever the wait
  bool running = false;
  bool finished = false;
  bool stopRequested = false;
  bool hasWaitMembers = false;      // predicate, operation or awaited may be set
  std::function<bool()> predicate;  // Until / While
  std::shared_ptr<AsyncOperation> operation;
  std::weak_ptr<RoutineEntry> awaited;               // the routine it waits for (Nested, Coroutine)
  std::shared_ptr<RoutineEntry> child;               // its nested routine, stopped with it
  std::vector<std::weak_ptr<RoutineEntry>> waiters;  // routines waiting for this one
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
  explicit RoutineScheduler(World& world) : m_world(world) {}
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
  // The entries below are owned by m_entries, which drops finished entries
  // only while no scheduler call is on the stack (m_busy == 0).
  void Resume(RoutineEntry& entry);
  void Arm(RoutineEntry& entry, YieldInstruction wait);
  // Arms a wait that carries nothing but its kind and seconds.
  void ArmPlain(RoutineEntry& entry, WaitKind wait, double seconds);
  void Stop(RoutineEntry& entry);
  void Finish(RoutineEntry& entry, bool ended);
  bool IsDue(const RoutineEntry& entry, RoutinePass pass) const;
  // Sets what a routine waits for, keeping the per-kind counts.
  void SetWait(RoutineEntry& entry, WaitKind wait);
  void Compact();

  struct Busy;
  World& m_world;
  std::vector<std::shared_ptr<RoutineEntry>> m_entries;
  // Passes and resumes on the stack; finished entries stay listed meanwhile.
  int m_busy = 0;
  // Finished entries still listed.
  std::size_t m_finished = 0;
  // Unfinished entries per wait kind: a fixed-step or end-of-frame pass that
  // no routine waits for has nothing to resume.
  std::array<std::size_t, static_cast<std::size_t>(WaitKind::Value) + 1> m_waiting{};
};

}  // namespace platform::engine::detail
