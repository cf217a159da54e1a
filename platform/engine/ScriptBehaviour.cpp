#include "platform/engine/ScriptBehaviour.h"

#include "platform/core/Log.h"
#include "platform/engine/detail/World.h"

namespace platform::engine {

Coroutine ScriptBehaviour::StartCoroutine(Routine routine) {
  if (!routine.IsValid()) {
    Log::Error("StartCoroutine needs a routine [" + Name() + "]");
    return Coroutine();
  }
  if (!IsAlive() || IsDestroyRequested() || !IsActiveAndEnabled()) {
    Log::Error("Coroutine could not be started because the component is disabled, inactive or destroyed [" +
               Name() + "]");
    return Coroutine();
  }
  return detail::World::Get().routines.Start(*this, std::move(routine));
}

void ScriptBehaviour::StopCoroutine(const Coroutine& coroutine) { detail::World::Get().routines.Stop(coroutine, *this); }

void ScriptBehaviour::FixedUpdate() { detail::World::Get().LacksHook(m_behaviourIndex, detail::kHookFixedUpdate); }
void ScriptBehaviour::Update() { detail::World::Get().LacksHook(m_behaviourIndex, detail::kHookUpdate); }
void ScriptBehaviour::LateUpdate() { detail::World::Get().LacksHook(m_behaviourIndex, detail::kHookLateUpdate); }

void ScriptBehaviour::StopAllCoroutines() {
  if (m_routineCount > 0) detail::World::Get().routines.StopAll(*this);
}

}  // namespace platform::engine
