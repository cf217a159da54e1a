/*
 * Connects a component to the world's routine scheduler and to the frame driver's walks.
 * StartCoroutine checks the routine, then the component, and only then moves the routine into the
 * scheduler; a failed check logs an error and yields a default handle.
 */
#include "platform/engine/ScriptBehaviour.h"

#include "platform/core/Log.h"
#include "platform/engine/detail/World.h"

namespace platform::engine {

Coroutine ScriptBehaviour::StartCoroutine(Routine routine) {
  if (!routine.IsValid()) {
    Log::Error("StartCoroutine needs a routine [" + Name() + "]");
    return Coroutine();
  }
  if (!CanStartRoutine()) return Coroutine();
  return detail::World::Get().routines.Start(*this, std::move(routine));
}

bool ScriptBehaviour::CanStartRoutine() const {
  if (IsAlive() && !IsDestroyRequested() && IsActiveAndEnabled()) return true;
  Log::Error("Coroutine could not be started because the component is disabled, inactive or destroyed [" + Name() +
             "]");
  return false;
}

// As the routine scheduler logs an exception that ends a routine's step.
void ScriptBehaviour::LogRoutineFailure(std::exception_ptr error) const {
  detail::World::LogFailure("routine", this, std::move(error));
}

void ScriptBehaviour::StopCoroutine(const Coroutine& coroutine) { detail::World::Get().routines.Stop(coroutine, *this); }

// An override replaces this report, so only a component whose class lacks the callback is
// reported, under its own m_behaviourIndex.
void ScriptBehaviour::FixedUpdate() { detail::World::Get().LacksHook(m_behaviourIndex, detail::kHookFixedUpdate); }
void ScriptBehaviour::Update() { detail::World::Get().LacksHook(m_behaviourIndex, detail::kHookUpdate); }
void ScriptBehaviour::LateUpdate() { detail::World::Get().LacksHook(m_behaviourIndex, detail::kHookLateUpdate); }

void ScriptBehaviour::StopAllCoroutines() {
  // With no running routine the scheduler is not called at all.
  if (m_routineCount > 0) detail::World::Get().routines.StopAll(*this);
}

}  // namespace platform::engine
