#pragma once

// RoutineScheduler: resumes the routines of all script components, pass by
// pass, in the order they started.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// One started routine: what handles, waiters and the rarer waits reach. What
// every pass reads of it lies in its RoutineSlot.
struct RoutineEntry : std::enable_shared_from_this<RoutineEntry> {
  std::size_t slot = 0;   // its place among the scheduler's slots (while listed and not finished)
  bool finished = false;  // as its slot's; stays readable once the slot is gone
  std::function<bool()> predicate;  // Until / While
  std::shared_ptr<AsyncOperation> operation;
  std::weak_ptr<RoutineEntry> awaited;               // the routine it waits for (Nested, Coroutine)
  std::shared_ptr<RoutineEntry> child;               // its nested routine, stopped with it
  std::vector<std::weak_ptr<RoutineEntry>> waiters;  // routines waiting for this one
};

// What a pass reads of one started routine. The slots lie side by side in
// start order, so a pass walks one array instead of visiting each routine's
// entry and owner; each fills one cache line of its own.
struct alignas(64) RoutineSlot {
  Routine routine;  // empty once it has ended
  ScriptBehaviour* owner = nullptr;
  std::uint64_t yieldPhase = 0;  // the frame phase it last yielded in
  std::int64_t yieldFrame = 0;   // the frame it last yielded in
  double target = 0.0;           // engine or real time at which a seconds wait ends
  // ObjectLife::changes when the owner was last seen alive and not about
  // to be destroyed: while nothing has changed since, it still is.
  std::uint64_t ownerSeen = 0;
  // The routine's marks and its wait, together in one word, so that a pass
  // sees at one read that none of the marks is set and it waits for the
  // next frame (see Plain).
  struct Marks {
    bool ready = false;  // resume at the next frame pass whatever the wait
    bool running = false;
    bool finished = false;
    bool stopRequested = false;
    bool hasWaitMembers = false;  // the entry's predicate, operation or awaited may be set
    WaitKind wait = WaitKind::NextFrame;
    bool unused[2] = {};  // always false: part of the word Plain reads
    // True when no mark is set and the wait is the next frame.
    bool Plain() const {
      std::uint64_t word = 0;
      std::memcpy(&word, this, sizeof word);
      return word == 0;
    }
  } marks;
  static_assert(sizeof(Marks) == sizeof(std::uint64_t));
  static_assert(static_cast<int>(WaitKind::NextFrame) == 0, "Plain reads a next-frame wait as a zero byte");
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
  // Stops every routine of owner, in the order they started; visits only
  // owner's own routines.
  void StopAll(ScriptBehaviour& owner);
  // Resumes every routine whose wait this pass ends.
  void RunPass(RoutinePass pass);
  // Destroys every routine frame without resuming anything (engine reset).
  void Clear();
  // The number of routines that have not ended.
  std::size_t RunningCount() const;

private:
  // Routines are named by the index of their slot. Indices change only in
  // Compact, which runs while no scheduler call is on the stack
  // (m_busy == 0); slots may move in memory whenever a routine starts, so
  // no reference to one is kept across a call that may start one.
  std::size_t Add(ScriptBehaviour& owner, Routine routine);
  void Resume(std::size_t index);
  void ResumeInline(std::size_t index);
  void ResumeNextFrame(std::size_t index, std::uint64_t phase, std::int64_t frame);
  // Logs the failure of the routine the next-frame path has just stepped
  // and finishes it, as a step that raised does.
  void FailStep(std::size_t index);
  // The walk of one pass over the slots.
  template <RoutinePass pass>
  void RunSlots();
  // Finishes or arms a routine after a step (yielded: it did not end).
  void AfterStep(std::size_t index, bool yielded);
  void Arm(std::size_t index, YieldInstruction wait);
  // Arms a wait that carries nothing but its kind and seconds.
  void ArmPlain(std::size_t index, WaitKind wait, double seconds);
  void Stop(std::size_t index);
  void Finish(std::size_t index, bool ended);
  bool IsDue(std::size_t index, RoutinePass pass);
  // Sets what a routine waits for, keeping the per-kind counts.
  void SetWait(RoutineSlot& slot, WaitKind wait);
  static bool OwnerCanRun(RoutineSlot& slot);
  void Compact();

  struct Busy;
  World& m_world;
  std::vector<RoutineSlot> m_slots;
  std::vector<std::shared_ptr<RoutineEntry>> m_entries;  // beside the slots, same index
  // Passes and resumes on the stack; finished routines stay listed meanwhile.
  int m_busy = 0;
  // Finished routines still listed.
  std::size_t m_finished = 0;
  // Unfinished routines per wait kind: a fixed-step or end-of-frame pass
  // that no routine waits for has nothing to resume.
  std::array<std::size_t, static_cast<std::size_t>(WaitKind::Value) + 1> m_waiting{};
};

}  // namespace platform::engine::detail
