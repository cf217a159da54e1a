/*
 * Equips a character template's root with the parts that animate it and move it over the
 * navigation mesh.
 */
#include "characters/WalkingBody.h"

#include <utility>

#include "characters/PathfindingController.h"
#include "platform/engine/Animator.h"
#include "platform/engine/AnimatorController.h"
#include "platform/engine/GameObject.h"
#include "platform/nav/NavMeshAgent.h"

void AddWalkingBody(platform::engine::GameObject& root,
                    std::shared_ptr<const platform::engine::AnimatorController> controller, float agentRadius) {
  auto* animator = root.AddComponent<platform::engine::Animator>();
  // A null controller skips the call; otherwise this function's share of the ownership passes to
  // the animator.
  if (controller) animator->SetRuntimeAnimatorController(std::move(controller));
  animator->SetHasTransformHierarchy(false);
  auto* agent = root.AddComponent<platform::nav::NavMeshAgent>();
  agent->SetSpeed(1.4f);
  agent->SetRadius(agentRadius);
  auto* walker = root.AddComponent<PathfindingController>();
  walker->StuckTime = 2.0f;
  // A factor on the agent's speed: 1.4 x 1.6 = 2.24 m/s when running.
  walker->RunningSpeedMod = 1.6f;
}
