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

RoutineScheduler::~RoutineScheduler() { Clear(); }

std::shared_ptr<RoutineEntry> RoutineScheduler::Add(ScriptBehaviour& owner, Routine routine) {
  auto entry = std::make_shared<RoutineEntry>();
  entry->routine = std::move(routine);
  entry->owner = &owner;
  ++owner.m_routineCount;
  m_entries.push_back(entry);
  return entry;
}

Coroutine RoutineScheduler::Start(ScriptBehaviour& owner, Routine routine) {
  auto entry = Add(owner, std::move(routine));
  Resume(entry);
  return Coroutine(entry);
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineEntry>& entry) {
  if (entry->finished || entry->running) return;
  entry->running = true;
  entry->ready = false;
  bool yielded = false;
  try {
    yielded = entry->routine.MoveNext();
  } catch (...) {
    World::LogFailure("routine", entry->owner, std::current_exception());
  }
  entry->running = false;
  if (!yielded || entry->stopRequested) {
    Finish(entry, !entry->stopRequested);
    return;
  }
  Arm(entry, entry->routine.TakeCurrent());
}

void RoutineScheduler::Arm(const std::shared_ptr<RoutineEntry>& entry, YieldInstruction wait) {
  World& world = World::Get();
  entry->yieldPhase = world.phase;
  entry->yieldFrame = world.time.frame;
  entry->wait = wait.Kind();
  entry->predicate = nullptr;
  entry->operation.reset();
  entry->awaited.reset();
  switch (wait.Kind()) {
    case WaitKind::Seconds:
      entry->target = world.time.time + wait.Seconds();
      break;
    case WaitKind::RealSeconds:
      entry->target = RealClock::Now() + wait.Seconds();
      break;
    case WaitKind::Until:
    case WaitKind::While:
      entry->predicate = wait.Predicate();
      if (!entry->predicate) entry->wait = WaitKind::NextFrame;
      break;
    case WaitKind::Async:
      entry->operation = wait.Operation();
      if (!entry->operation) entry->ready = true;
      break;
    case WaitKind::Coroutine: {
      auto target = wait.AwaitedCoroutine().m_entry.lock();
      if (!target || target->finished || target == entry) {
        entry->ready = true;
      } else {
        entry->awaited = target;
        target->waiters.push_back(entry);
      }
      break;
    }
    case WaitKind::Nested: {
      auto routine = wait.TakeRoutine();
      if (!routine || !routine->IsValid() || !OwnerCanRun(*entry)) {
        entry->ready = true;
        break;
      }
      auto child = Add(*entry->owner, std::move(*routine));
      entry->child = child;
      entry->awaited = child;
      child->waiters.push_back(entry);
      Resume(child);
      break;
    }
    case WaitKind::NextFrame:
    case WaitKind::EndOfFrame:
    case WaitKind::FixedStep:
    case WaitKind::Value:
      break;
  }
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineEntry>& entry) {
  if (entry->finished) return;
  if (entry->running) {
    // Still on the stack: it ends as soon as it yields.
    entry->stopRequested = true;
    return;
  }
  Finish(entry, false);
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineEntry>& entry, bool ended) {
  if (entry->finished) return;
  entry->finished = true;
  if (entry->owner != nullptr && entry->owner->m_routineCount > 0) --entry->owner->m_routineCount;
  if (auto child = std::move(entry->child)) Stop(child);
  {
    // Destroys the coroutine frame and with it the routine's locals.
    Routine frame = std::move(entry->routine);
  }
  entry->predicate = nullptr;
  entry->operation.reset();

  auto waiters = std::move(entry->waiters);
  const std::uint64_t phase = World::Get().phase;
  for (const auto& weak : waiters) {
    auto waiter = weak.lock();
    if (!waiter || waiter->finished || waiter->awaited.lock() != entry) continue;
    waiter->awaited.reset();
    // A routine that ended by itself hands on at once, in the same pass;
    // one that was stopped, or that ended in the very phase the waiter
    // yielded in, lets the waiter go on at the next frame pass.
    if (ended && !waiter->running && waiter->yieldPhase != phase && OwnerCanRun(*waiter)) {
      Resume(waiter);
    } else {
      waiter->ready = true;
    }
  }
}

void RoutineScheduler::Stop(const Coroutine& coroutine, const ScriptBehaviour& owner) {
  auto entry = coroutine.m_entry.lock();
  if (entry && entry->owner == &owner) Stop(entry);
}

void RoutineScheduler::StopAll(const ScriptBehaviour& owner) {
  // By index: stopping never adds routines, but be safe about it.
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    auto entry = m_entries[i];
    if (entry->owner == &owner) Stop(entry);
  }
  if (m_iterating == 0) Compact();
}

bool RoutineScheduler::IsDue(const RoutineEntry& entry, RoutinePass pass) const {
  if (entry.finished || entry.running || !OwnerCanRun(entry)) return false;
  const World& world = World::Get();
  // Never in the phase in which it yielded: keeps each pass finite.
  if (entry.yieldPhase == world.phase) return false;
  switch (pass) {
    case RoutinePass::Fixed:
      return entry.wait == WaitKind::FixedStep && !entry.ready;
    case RoutinePass::EndOfFrame:
      return entry.wait == WaitKind::EndOfFrame && !entry.ready;
    case RoutinePass::Frame:
      break;
  }
  if (entry.ready) return true;
  switch (entry.wait) {
    case WaitKind::NextFrame:
    case WaitKind::Value:
      return world.time.frame > entry.yieldFrame;
    case WaitKind::Seconds:
      return world.time.time + kTimeTolerance >= entry.target;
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
    case WaitKind::EndOfFrame:
    case WaitKind::FixedStep:
      return false;
  }
  return false;
}

void RoutineScheduler::RunPass(RoutinePass pass) {
  ++m_iterating;
  // Routines started during the pass yielded in it and wait for the next one.
  const std::size_t count = m_entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto entry = m_entries[i];
    bool due = false;
    try {
      due = IsDue(*entry, pass);
    } catch (...) {
      // A failing predicate fails its routine.
      World::LogFailure("routine", entry->owner, std::current_exception());
      Stop(entry);
      continue;
    }
    if (due) Resume(entry);
  }
  if (--m_iterating == 0) Compact();
}

void RoutineScheduler::Compact() {
  std::erase_if(m_entries, [](const auto& e) { return e->finished; });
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
}

std::size_t RoutineScheduler::RunningCount() const {
  return static_cast<std::size_t>(
      std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return !e->finished; }));
}

}  // namespace detail
}  // namespace platform::engine
