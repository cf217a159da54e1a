#include "platform/engine/detail/RoutineScheduler.h"

#include <algorithm>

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

bool OwnerCanRun(const RoutineEntry& entry) {
  return entry.owner != nullptr && entry.owner->IsAlive() && !entry.owner->IsDestroyRequested();
}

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

std::shared_ptr<RoutineEntry> RoutineScheduler::Add(ScriptBehaviour& owner, Routine routine) {
  auto entry = std::make_shared<RoutineEntry>();
  entry->routine = std::move(routine);
  entry->owner = &owner;
  ++owner.m_routineCount;
  m_entries.push_back(entry);
  ++m_waiting[static_cast<std::size_t>(entry->wait)];
  return entry;
}

void RoutineScheduler::SetWait(RoutineEntry& entry, WaitKind wait) {
  if (!entry.finished) {
    --m_waiting[static_cast<std::size_t>(entry.wait)];
    ++m_waiting[static_cast<std::size_t>(wait)];
  }
  entry.wait = wait;
}

Coroutine RoutineScheduler::Start(ScriptBehaviour& owner, Routine routine) {
  auto entry = Add(owner, std::move(routine));
  Resume(*entry);
  return Coroutine(entry);
}

void RoutineScheduler::Resume(RoutineEntry& entry) {
  if (entry.finished || entry.running) return;
  Busy busy(m_busy);
  entry.running = true;
  entry.ready = false;
  bool yielded = false;
  try {
    yielded = entry.routine.MoveNext();
  } catch (...) {
    World::LogFailure("routine", entry.owner, std::current_exception());
  }
  entry.running = false;
  if (!yielded || entry.stopRequested) {
    Finish(entry, !entry.stopRequested);
    return;
  }
  // Waits on frames and seconds carry nothing to move out of the routine.
  const YieldInstruction& next = entry.routine.Current();
  switch (next.Kind()) {
    case WaitKind::NextFrame:
    case WaitKind::EndOfFrame:
    case WaitKind::FixedStep:
    case WaitKind::Seconds:
    case WaitKind::RealSeconds:
      ArmPlain(entry, next.Kind(), next.Seconds());
      return;
    default:
      Arm(entry, entry.routine.TakeCurrent());
      return;
  }
}

void RoutineScheduler::ArmPlain(RoutineEntry& entry, WaitKind wait, double seconds) {
  entry.yieldPhase = m_world.phase;
  entry.yieldFrame = m_world.time.frame;
  if (entry.wait != wait) SetWait(entry, wait);
  if (entry.hasWaitMembers) {
    entry.hasWaitMembers = false;
    entry.predicate = nullptr;
    entry.operation.reset();
    entry.awaited.reset();
  }
  if (wait == WaitKind::Seconds) {
    entry.target = m_world.time.time + seconds;
  } else if (wait == WaitKind::RealSeconds) {
    entry.target = RealClock::Now() + seconds;
  }
}

void RoutineScheduler::Arm(RoutineEntry& entry, YieldInstruction wait) {
  ArmPlain(entry, wait.Kind(), wait.Seconds());
  entry.hasWaitMembers = true;
  switch (wait.Kind()) {
    case WaitKind::Seconds:
    case WaitKind::RealSeconds:
      break;
    case WaitKind::Until:
    case WaitKind::While:
      entry.predicate = wait.Predicate();
      if (!entry.predicate) SetWait(entry, WaitKind::NextFrame);
      break;
    case WaitKind::Async:
      entry.operation = wait.Operation();
      if (!entry.operation) entry.ready = true;
      break;
    case WaitKind::Coroutine: {
      auto target = wait.AwaitedCoroutine().m_entry.lock();
      if (!target || target->finished || target.get() == &entry) {
        entry.ready = true;
      } else {
        entry.awaited = target;
        target->waiters.push_back(entry.weak_from_this());
      }
      break;
    }
    case WaitKind::Nested: {
      auto routine = wait.TakeRoutine();
      if (!routine || !routine->IsValid() || !OwnerCanRun(entry)) {
        entry.ready = true;
        break;
      }
      auto child = Add(*entry.owner, std::move(*routine));
      entry.child = child;
      entry.awaited = child;
      child->waiters.push_back(entry.weak_from_this());
      Resume(*child);
      break;
    }
    case WaitKind::NextFrame:
    case WaitKind::EndOfFrame:
    case WaitKind::FixedStep:
    case WaitKind::Value:
      break;
  }
}

void RoutineScheduler::Stop(RoutineEntry& entry) {
  if (entry.finished) return;
  if (entry.running) {
    // Still on the stack: it ends as soon as it yields.
    entry.stopRequested = true;
    return;
  }
  Finish(entry, false);
}

void RoutineScheduler::Finish(RoutineEntry& entry, bool ended) {
  if (entry.finished) return;
  Busy busy(m_busy);
  entry.finished = true;
  ++m_finished;
  --m_waiting[static_cast<std::size_t>(entry.wait)];
  if (entry.owner != nullptr && entry.owner->m_routineCount > 0) --entry.owner->m_routineCount;
  if (auto child = std::move(entry.child)) Stop(*child);
  {
    // Destroys the coroutine frame and with it the routine's locals.
    Routine frame = std::move(entry.routine);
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
    if (ended && !waiter->running && waiter->yieldPhase != phase && OwnerCanRun(*waiter)) {
      Resume(*waiter);
    } else {
      waiter->ready = true;
    }
  }
}

void RoutineScheduler::Stop(const Coroutine& coroutine, const ScriptBehaviour& owner) {
  auto entry = coroutine.m_entry.lock();
  if (entry && entry->owner == &owner) Stop(*entry);
}

void RoutineScheduler::StopAll(const ScriptBehaviour& owner) {
  {
    Busy busy(m_busy);
    // By index: stopping never adds routines, but be safe about it.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
      RoutineEntry& entry = *m_entries[i];
      if (entry.owner == &owner) Stop(entry);
    }
  }
  if (m_busy == 0) Compact();
}

bool RoutineScheduler::IsDue(const RoutineEntry& entry, RoutinePass pass) const {
  // The checks without side effects come first, cheapest first; predicates,
  // operations and the real clock are asked only once all of them hold.
  if (entry.finished || entry.running) return false;
  // Never in the phase in which it yielded: keeps each pass finite.
  if (entry.yieldPhase == m_world.phase) return false;
  switch (pass) {
    case RoutinePass::Fixed:
      return entry.wait == WaitKind::FixedStep && !entry.ready && OwnerCanRun(entry);
    case RoutinePass::EndOfFrame:
      return entry.wait == WaitKind::EndOfFrame && !entry.ready && OwnerCanRun(entry);
    case RoutinePass::Frame:
      break;
  }
  if (entry.ready) return OwnerCanRun(entry);
  switch (entry.wait) {
    case WaitKind::NextFrame:
    case WaitKind::Value:
      return m_world.time.frame > entry.yieldFrame && OwnerCanRun(entry);
    case WaitKind::Seconds:
      return m_world.time.time + kTimeTolerance >= entry.target && OwnerCanRun(entry);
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
  if (!OwnerCanRun(entry)) return false;
  switch (entry.wait) {
    case WaitKind::RealSeconds:
      return RealClock::Now() + kTimeTolerance >= entry.target;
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
  {
    Busy busy(m_busy);
    // Routines started during the pass yielded in it and wait for the next one.
    const std::size_t count = m_entries.size();
    const std::uint64_t phase = m_world.phase;
    const std::int64_t frame = m_world.time.frame;
    for (std::size_t i = 0; i < count; ++i) {
      // Listed entries outlive the pass, wherever m_entries grows meanwhile.
      RoutineEntry& entry = *m_entries[i];
      // The most common cases are decided here, as IsDue decides them.
      if (entry.finished || entry.running || entry.yieldPhase == phase) continue;
      if (pass == RoutinePass::Frame && !entry.ready && entry.wait == WaitKind::NextFrame) {
        if (frame > entry.yieldFrame && OwnerCanRun(entry)) Resume(entry);
        continue;
      }
      bool due = false;
      try {
        due = IsDue(entry, pass);
      } catch (...) {
        // A failing predicate fails its routine.
        World::LogFailure("routine", entry.owner, std::current_exception());
        Stop(entry);
        continue;
      }
      if (due) Resume(entry);
    }
  }
  if (m_busy == 0) Compact();
}

void RoutineScheduler::Compact() {
  if (m_finished == 0) return;
  std::erase_if(m_entries, [](const auto& e) { return e->finished; });
  m_finished = 0;
}

void RoutineScheduler::Clear() {
  // Again while destructors of routine locals start new routines.
  while (!m_entries.empty()) {
    auto entries = std::move(m_entries);
    m_entries.clear();
    for (auto& entry : entries) {
      entry->finished = true;
      entry->child.reset();
      entry->waiters.clear();
      if (entry->owner != nullptr) entry->owner->m_routineCount = 0;
      Routine frame = std::move(entry->routine);
    }
  }
  // Whatever the routines' destructors did meanwhile, nothing is listed now.
  m_finished = 0;
  m_waiting.fill(0);
}

std::size_t RoutineScheduler::RunningCount() const {
  return static_cast<std::size_t>(
      std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return !e->finished; }));
}

}  // namespace detail
}  // namespace platform::engine
