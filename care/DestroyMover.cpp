/*
 * Turns a MoveTarget into a place that destroys its occupant, by replacing the target's Begin
 * function once at start.
 */
#include "care/DestroyMover.h"

#include <memory>

#include "characters/MoveTarget.h"
#include "characters/NPCAction.h"
#include "hospital/Fixture.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

void DestroyMover::Start() {
  MoveTarget* target = GetComponent<MoveTarget>();
  if (target == nullptr) {
    platform::Log::Error("DestroyMover [" + GetGameObject()->Name() + "] has no MoveTarget: nothing is removed there");
    return;
  }
  // The lambda outlives this call, so it keeps a handle and checks it each time instead of holding
  // a raw pointer.
  platform::engine::Handle<MoveTarget> place = target;
  target->Begin = [place]() -> Ptr<NPCAction> {
    if (const MoveTarget* t = place.Get())
      if (platform::engine::GameObject* occupant = t->Occupant()) {
        if (Fixture* fixture = occupant->GetComponent<Fixture>()) fixture->StopAllCoroutines();
        platform::engine::Object::Destroy(occupant);
      }
    // Returned even when the place is gone or empty.
    return std::make_shared<NopAction>();
  };
}
