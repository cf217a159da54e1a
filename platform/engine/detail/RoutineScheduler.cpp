#include "platform/engine/detail/RoutineScheduler.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/RealClock.h"
#include "platform/engine/ScriptBehaviour.h"
#include "platform/engine/detail/World.h"

namespace platform::engine {

bool Coroutine::IsRunning() const {
  auto entry = m_entry.lock();
  return entry && !entry->finished;
}

namespace detail {
namespace {

// Time waits end within this much of their target, so sums of frame times
// that round just below it (ten frames of 0.1 s against 1 s) still count.
constexpr double kTimeTolerance = 1e-7;

}  // namespace

// Counts a scheduler call on the stack for as long as it runs.
struct RoutineScheduler::Busy {
  int& depth;
  explicit Busy(int& d) : depth(d) { ++depth; }
  ~Busy() { --depth; }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;
};

RoutineScheduler::~RoutineScheduler() { Clear(); }

bool RoutineScheduler::OwnerCanRun(RoutineSlot& slot) {
  // Every change of an object's liveness or destroy mark counts in
  // ObjectLife::changes: while it stands where it stood when the owner was
  // last seen able to run, the owner's memory need not be visited.
  if (slot.ownerSeen == ObjectLife::changes) return true;
  ScriptBehaviour* owner = slot.owner;
  if (owner == nullptr || !owner->IsAlive() || owner->IsDestroyRequested()) return false;
  slot.ownerSeen = ObjectLife::changes;
  return true;
}

std::size_t RoutineScheduler::Add(ScriptBehaviour& owner, Routine routine) {
  const std::size_t index = m_slots.size();
  auto entry = std::make_shared<RoutineEntry>();
  entry->slot = index;
  RoutineSlot& slot = m_slots.emplace_back();
  slot.routine = std::move(routine);
  slot.owner = &owner;
  ++owner.m_routineCount;
  // The owner's list forgets ended routines now and then, unless a StopAll
  // is walking it.
  auto& mine = owner.m_routines;
  if (owner.m_routineWalks == 0 && mine.size() >= 8 && mine.size() >= 2 * owner.m_routineCount) {
    std::erase_if(mine, [](const std::weak_ptr<RoutineEntry>& w) {
      auto e = w.lock();
      return !e || e->finished;
    });
  }
  mine.push_back(entry);
  m_entries.push_back(std::move(entry));
  ++m_waiting[static_cast<std::size_t>(slot.marks.wait)];
  return index;
}

void RoutineScheduler::SetWait(RoutineSlot& slot, WaitKind wait) {
  if (!slot.marks.finished) {
    --m_waiting[static_cast<std::size_t>(slot.marks.wait)];
    ++m_waiting[static_cast<std::size_t>(wait)];
  }
  slot.marks.wait = wait;
}

Coroutine RoutineScheduler::Start(ScriptBehaviour& owner, Routine routine) {
  const std::size_t index = Add(owner, std::move(routine));
  std::shared_ptr<RoutineEntry> entry = m_entries[index];
  Resume(index);
  return Coroutine(entry);
}

// Resumes the routine in this slot (when it is not running or finished)
// and arms what it yields next. Inline, as the passes call it for almost
// every routine; a routine that waits for the next frame again and again
// is done here without a further call.
[[gnu::always_inline]] inline void RoutineScheduler::ResumeInline(std::size_t index) {
  {
    RoutineSlot& slot = m_slots[index];
    if (slot.marks.finished || slot.marks.running) return;
    slot.marks.running = true;
    slot.marks.ready = false;
  }
  Busy busy(m_busy);
  // Stepped by its handle: routines it starts may move the slots, and its
  // Routine with them, while it runs.
  const Routine::Handle handle = m_slots[index].routine.GetHandle();
  bool yielded = false;
  try {
    yielded = handle && !handle.done() && Routine::Step(handle);
  } catch (...) {
    World::LogFailure("routine", m_slots[index].owner, std::current_exception());
  }
  RoutineSlot& slot = m_slots[index];
  slot.marks.running = false;
  if (yielded && !slot.marks.stopRequested && slot.marks.wait == WaitKind::NextFrame && !slot.marks.hasWaitMembers &&
      handle.promise().current.Kind() == WaitKind::NextFrame) {
    // As ArmPlain does it for a next-frame wait that follows one.
    slot.yieldPhase = m_world.phase;
    slot.yieldFrame = m_world.time.frame;
    return;
  }
  AfterStep(index, yielded);
}

// ResumeInline for a routine the pass has found due, not running and not
// finished, waiting for the next frame with no mark set, while the pass's
// own Busy is on the stack. The phase and frame are the pass's: they
// cannot change while a routine runs.
[[gnu::always_inline]] inline void RoutineScheduler::ResumeNextFrame(std::size_t index, std::uint64_t phase,
                                                                     std::int64_t frame) {
  // Routine::Step, written out so that it is inlined here. A listed routine
  // that is not finished holds a coroutine that has not ended: every step
  // that ends one (or finds none) finishes its slot before it returns.
  const Routine::Handle handle = m_slots[index].routine.GetHandle();
  Routine::promise_type& promise = handle.promise();
  // Marked running first: dropping what the wait carries may run any code
  // (a predicate's captures), which must find the routine on the stack.
  m_slots[index].marks.running = true;
  // Its last yield left the next-frame wait the pass found, so of Step's
  // Clear only the dropping of what that wait may carry is left to do (the
  // seconds of a next-frame wait are never read, and every yield sets them).
  if (promise.current.Carries()) promise.current.Clear();
  handle.resume();
  // A coroutine keeps what it raised in its promise: resume itself does not
  // throw.
  if (promise.error) [[unlikely]] {
    FailStep(index);
    return;
  }
  RoutineSlot& slot = m_slots[index];
  slot.marks.running = false;
  const bool yielded = !handle.done();
  // Its wait and its wait members are still as the pass found them (none):
  // only the arming after a routine's own step changes them, and a running
  // routine is never resumed again. A stop may have come meanwhile.
  if (yielded && !slot.marks.stopRequested && promise.current.Kind() == WaitKind::NextFrame) [[likely]] {
    slot.yieldPhase = phase;
    slot.yieldFrame = frame;
    return;
  }
  AfterStep(index, yielded);
}

void RoutineScheduler::FailStep(std::size_t index) {
  // As Routine::Step raises it and the resume's handler logs it: while the
  // routine is still marked running.
  std::exception_ptr error = std::exchange(m_slots[index].routine.GetHandle().promise().error, nullptr);
  World::LogFailure("routine", m_slots[index].owner, error);
  m_slots[index].marks.running = false;
  AfterStep(index, false);
}

void RoutineScheduler::Resume(std::size_t index) { ResumeInline(index); }

void RoutineScheduler::AfterStep(std::size_t index, bool yielded) {
  RoutineSlot& slot = m_slots[index];
  if (!yielded || slot.marks.stopRequested) {
    Finish(index, !slot.marks.stopRequested);
    return;
  }
  // Waits on frames and seconds carry nothing to move out of the routine.
  const YieldInstruction& next = slot.routine.Current();
  switch (next.Kind()) {
    case WaitKind::NextFrame:
    case WaitKind::EndOfFrame:
    case WaitKind::FixedStep:
    case WaitKind::Seconds:
    case WaitKind::RealSeconds:
      ArmPlain(index, next.Kind(), next.Seconds());
      return;
    default:
      Arm(index, slot.routine.TakeCurrent());
      return;
  }
}

void RoutineScheduler::ArmPlain(std::size_t index, WaitKind wait, double seconds) {
  RoutineSlot& slot = m_slots[index];
  slot.yieldPhase = m_world.phase;
  slot.yieldFrame = m_world.time.frame;
  if (slot.marks.wait != wait) SetWait(slot, wait);
  if (slot.marks.hasWaitMembers) {
    slot.marks.hasWaitMembers = false;
    RoutineEntry& entry = *m_entries[index];
    entry.predicate = nullptr;
    entry.operation.reset();
    entry.awaited.reset();
  }
  if (wait == WaitKind::Seconds) {
    slot.target = m_world.time.time + seconds;
  } else if (wait == WaitKind::RealSeconds) {
    slot.target = RealClock::Now() + seconds;
  }
}

void RoutineScheduler::Arm(std::size_t index, YieldInstruction wait) {
  ArmPlain(index, wait.Kind(), wait.Seconds());
  m_slots[index].marks.hasWaitMembers = true;
  // The entry stays where it is while listed, wherever the slots move.
  RoutineEntry& entry = *m_entries[index];
  switch (wait.Kind()) {
    case WaitKind::Seconds:
    case WaitKind::RealSeconds:
      break;
    case WaitKind::Until:
    case WaitKind::While:
      entry.predicate = wait.Predicate();
      if (!entry.predicate) SetWait(m_slots[index], WaitKind::NextFrame);
      break;
    case WaitKind::Async:
      entry.operation = wait.Operation();
      if (!entry.operation) m_slots[index].marks.ready = true;
      break;
    case WaitKind::Coroutine: {
      auto target = wait.AwaitedCoroutine().m_entry.lock();
      if (!target || target->finished || target.get() == &entry) {
        m_slots[index].marks.ready = true;
      } else {
        entry.awaited = target;
        target->waiters.push_back(entry.weak_from_this());
      }
      break;
    }
    case WaitKind::Nested: {
      auto routine = wait.TakeRoutine();
      if (!routine || !routine->IsValid() || !OwnerCanRun(m_slots[index])) {
        m_slots[index].marks.ready = true;
        break;
      }
      const std::size_t childIndex = Add(*m_slots[index].owner, std::move(*routine));
      const std::shared_ptr<RoutineEntry>& child = m_entries[childIndex];
      entry.child = child;
      entry.awaited = child;
      child->waiters.push_back(entry.weak_from_this());
      Resume(childIndex);
      break;
    }
    case WaitKind::NextFrame:
    case WaitKind::EndOfFrame:
    case WaitKind::FixedStep:
    case WaitKind::Value:
      break;
  }
}

void RoutineScheduler::Stop(std::size_t index) {
  RoutineSlot& slot = m_slots[index];
  if (slot.marks.finished) return;
  if (slot.marks.running) {
    // Still on the stack: it ends as soon as it yields.
    slot.marks.stopRequested = true;
    return;
  }
  Finish(index, false);
}

void RoutineScheduler::Finish(std::size_t index, bool ended) {
  if (m_slots[index].marks.finished) return;
  Busy busy(m_busy);
  RoutineEntry& entry = *m_entries[index];
  {
    RoutineSlot& slot = m_slots[index];
    slot.marks.finished = true;
    entry.finished = true;
    ++m_finished;
    --m_waiting[static_cast<std::size_t>(slot.marks.wait)];
    if (slot.owner != nullptr && slot.owner->m_routineCount > 0) --slot.owner->m_routineCount;
  }
  if (auto child = std::move(entry.child)) {
    if (!child->finished) Stop(child->slot);
  }
  {
    // Destroys the coroutine frame and with it the routine's locals.
    Routine frame = std::move(m_slots[index].routine);
  }
  entry.predicate = nullptr;
  entry.operation.reset();

  auto waiters = std::move(entry.waiters);
  const std::uint64_t phase = m_world.phase;
  for (const auto& weak : waiters) {
    auto waiter = weak.lock();
    if (!waiter || waiter->finished || waiter->awaited.lock().get() != &entry) continue;
    waiter->awaited.reset();
    // A routine that ended by itself hands on at once, in the same pass;
    // one that was stopped, or that ended in the very phase the waiter
    // yielded in, lets the waiter go on at the next frame pass.
    RoutineSlot& w = m_slots[waiter->slot];
    if (ended && !w.marks.running && w.yieldPhase != phase && OwnerCanRun(w)) {
      Resume(waiter->slot);
    } else {
      w.marks.ready = true;
    }
  }
}

void RoutineScheduler::Stop(const Coroutine& coroutine, const ScriptBehaviour& owner) {
  auto entry = coroutine.m_entry.lock();
  if (entry && !entry->finished && m_slots[entry->slot].owner == &owner) Stop(entry->slot);
}

void RoutineScheduler::StopAll(ScriptBehaviour& owner) {
  {
    Busy busy(m_busy);
    struct Walk {
      int& walks;
      explicit Walk(int& w) : walks(w) { ++walks; }
      ~Walk() { --walks; }
      Walk(const Walk&) = delete;
      Walk& operator=(const Walk&) = delete;
    } walk(owner.m_routineWalks);
    // In start order, and by index: what the stops set off may start more
    // routines on this owner, which stop too.
    for (std::size_t i = 0; i < owner.m_routines.size(); ++i) {
      auto entry = owner.m_routines[i].lock();
      if (entry && !entry->finished) Stop(entry->slot);
    }
  }
  // The slots are closed up at the end of the next pass. Closing them up
  // here as well only once half of them have ended keeps a frame that
  // destroys many owners linear in the routines, where closing up after
  // every owner would walk all slots once per owner.
  if (m_busy == 0 && 2 * m_finished > m_slots.size()) Compact();
}

bool RoutineScheduler::IsDue(std::size_t index, RoutinePass pass) {
  // The checks without side effects come first, cheapest first; predicates,
  // operations and the real clock are asked only once all of them hold.
  RoutineSlot& slot = m_slots[index];
  if (slot.marks.finished || slot.marks.running) return false;
  // Never in the phase in which it yielded: keeps each pass finite.
  if (slot.yieldPhase == m_world.phase) return false;
  switch (pass) {
    case RoutinePass::Fixed:
      return slot.marks.wait == WaitKind::FixedStep && !slot.marks.ready && OwnerCanRun(slot);
    case RoutinePass::EndOfFrame:
      return slot.marks.wait == WaitKind::EndOfFrame && !slot.marks.ready && OwnerCanRun(slot);
    case RoutinePass::Frame:
      break;
  }
  if (slot.marks.ready) return OwnerCanRun(slot);
  switch (slot.marks.wait) {
    case WaitKind::NextFrame:
    case WaitKind::Value:
      return m_world.time.frame > slot.yieldFrame && OwnerCanRun(slot);
    case WaitKind::Seconds:
      return m_world.time.time + kTimeTolerance >= slot.target && OwnerCanRun(slot);
    case WaitKind::EndOfFrame:
    case WaitKind::FixedStep:
      return false;
    case WaitKind::RealSeconds:
    case WaitKind::Until:
    case WaitKind::While:
    case WaitKind::Async:
    case WaitKind::Nested:
    case WaitKind::Coroutine:
      break;
  }
  if (!OwnerCanRun(slot)) return false;
  // From here on the slot is not touched again: a predicate may start
  // routines, which moves the slots.
  const RoutineEntry& entry = *m_entries[index];
  switch (slot.marks.wait) {
    case WaitKind::RealSeconds:
      return RealClock::Now() + kTimeTolerance >= slot.target;
    case WaitKind::Until:
      return entry.predicate();
    case WaitKind::While:
      return !entry.predicate();
    case WaitKind::Async:
      return entry.operation->IsDone();
    case WaitKind::Nested:
    case WaitKind::Coroutine: {
      auto awaited = entry.awaited.lock();
      return !awaited || awaited->finished;
    }
    default:
      return false;
  }
}

void RoutineScheduler::RunPass(RoutinePass pass) {
  // A fixed-step or end-of-frame pass only resumes routines waiting for it.
  if (pass == RoutinePass::Fixed && m_waiting[static_cast<std::size_t>(WaitKind::FixedStep)] == 0) return;
  if (pass == RoutinePass::EndOfFrame && m_waiting[static_cast<std::size_t>(WaitKind::EndOfFrame)] == 0) return;
  switch (pass) {
    case RoutinePass::Fixed:
      RunSlots<RoutinePass::Fixed>();
      break;
    case RoutinePass::Frame:
      RunSlots<RoutinePass::Frame>();
      break;
    case RoutinePass::EndOfFrame:
      RunSlots<RoutinePass::EndOfFrame>();
      break;
  }
  if (m_busy == 0) Compact();
}

template <RoutinePass pass>
void RoutineScheduler::RunSlots() {
  Busy busy(m_busy);
  // Routines started during the pass yielded in it and wait for the next one.
  const std::size_t count = m_slots.size();
  const std::uint64_t phase = m_world.phase;
  const std::int64_t frame = m_world.time.frame;
  for (std::size_t i = 0; i < count; ++i) {
    RoutineSlot& slot = m_slots[i];
    // The commonest case in one test: a routine waiting for the next
    // frame, with no mark set, yielded in an earlier frame (and so in an
    // earlier phase), whose owner was seen able to run while nothing has
    // changed since. Whatever fails the test takes the full way below.
    if (pass == RoutinePass::Frame && slot.marks.Plain() && frame > slot.yieldFrame &&
        slot.ownerSeen == ObjectLife::changes) {
      ResumeNextFrame(i, phase, frame);
      continue;
    }
    // The most common cases are decided here, as IsDue decides them.
    if (slot.marks.finished || slot.marks.running || slot.yieldPhase == phase) continue;
    if (pass == RoutinePass::Frame && !slot.marks.ready && slot.marks.wait == WaitKind::NextFrame) {
      if (frame > slot.yieldFrame && OwnerCanRun(slot)) ResumeInline(i);
      continue;
    }
    bool due = false;
    try {
      due = IsDue(i, pass);
    } catch (...) {
      // A failing predicate fails its routine.
      World::LogFailure("routine", m_slots[i].owner, std::current_exception());
      Stop(i);
      continue;
    }
    if (due) ResumeInline(i);
  }
}

void RoutineScheduler::Compact() {
  if (m_finished == 0) return;
  // Slots and entries move together; the kept entries learn their new place.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_slots.size(); ++i) {
    if (m_slots[i].marks.finished) continue;
    if (kept != i) {
      m_slots[kept] = std::move(m_slots[i]);
      m_entries[kept] = std::move(m_entries[i]);
    }
    m_entries[kept]->slot = kept;
    ++kept;
  }
  m_slots.erase(m_slots.begin() + static_cast<std::ptrdiff_t>(kept), m_slots.end());
  m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(kept), m_entries.end());
  m_finished = 0;
}

void RoutineScheduler::Clear() {
  {
    Busy busy(m_busy);
    // By the live size: destructors of routine locals may start new
    // routines, which end here too, after the others.
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
      RoutineEntry& entry = *m_entries[i];
      const bool ended = m_slots[i].marks.finished;
      entry.finished = true;
      m_slots[i].marks.finished = true;
      entry.child.reset();
      entry.waiters.clear();
      // An ended routine's owner may be gone already (its slot waits for
      // the next closing up); a live owner's count is set by its running
      // routines' slots.
      if (ScriptBehaviour* owner = m_slots[i].owner; owner && !ended) owner->m_routineCount = 0;
      Routine frame = std::move(m_slots[i].routine);
    }
  }
  // Whatever the routines' destructors did meanwhile, nothing is listed now.
  m_slots.clear();
  m_entries.clear();
  m_finished = 0;
  m_waiting.fill(0);
}

std::size_t RoutineScheduler::RunningCount() const {
  return static_cast<std::size_t>(
      std::count_if(m_slots.begin(), m_slots.end(), [](const RoutineSlot& s) { return !s.marks.finished; }));
}

}  // namespace detail
}  // namespace platform::engine
