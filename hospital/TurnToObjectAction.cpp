/*
 * Sets up the inherited turn at start by fixing its direction, animator and speed; a missing
 * target aborts before any of them is set.
 */
#include "hospital/TurnToObjectAction.h"

#include "characters/NPC.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Transform.h"

using platform::Log;
using platform::engine::Animator;

void TurnToObjectAction::OnStart() {
  NPC* npc = agent.Get();
  platform::engine::GameObject* object = target.Get();
  if (object == nullptr) {
    Log::Error("TurnToObjectAction: Actor [" + (npc != nullptr ? npc->ID : std::string()) +
               "] has no target object to turn to");
    Abort();
    return;
  }
  if (npc != nullptr) {
    // Target minus agent, read once here: an agent at (1, 0, 1) and a target at (1, 0, 4) give (0,
    // 0, 1).
    Forward = (object->GetTransform()->Position() - npc->GetTransform()->Position()).Normalized();
    if (!anim) anim = npc->GetComponent<Animator>();
  }
  if (Animator* a = anim.Get()) speed = a->GetFloat("Speed");
}
