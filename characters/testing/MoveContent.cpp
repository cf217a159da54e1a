#include "characters/testing/MoveContent.h"

#include <mutex>

#include "characters/CharactersTypes.h"
#include "characters/Move.h"
#include "characters/PathfindingController.h"
#include "characters/testing/CharacterContent.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/nav/NavMeshAgent.h"

namespace chartest {

using platform::engine::Animator;
using platform::engine::GameObject;
using platform::engine::TemplateCatalogue;

void WalkerNPC::DoSomething() {
  ++doSomething;
  if (work.empty()) return;
  SetCurrentAction(work.front());
  work.pop_front();
}

void RegisterMoveContent() {
  static std::once_flag once;
  std::call_once(once, [] {
    characters::Registry();
    platform::TypeRegistry::Global().AddModule("characters_content", [](platform::TypeModule& m) {
      m.Class<WalkerNPC>("WalkerNPC").Namespace("Brindlewood.Characters.Testing").NoFactory().Base<NPC>();
    });
  });
  RegisterContent();
  if (!TemplateCatalogue::Contains(MoveTarget::kBlockerTemplate)) {
    TemplateCatalogue::Register(MoveTarget::kBlockerTemplate, [](GameObject& root) {
      root.SetTag("MoveTargetBlocker");
      root.AddComponent<MoveTargetBlocker>();
      root.AddComponent<Move>();
    });
  }
  if (!TemplateCatalogue::Contains(kWalkerKey)) {
    TemplateCatalogue::Register(kWalkerKey, [](GameObject& root) {
      auto* animator = root.AddComponent<Animator>();
      animator->SetRuntimeAnimatorController(Controller());
      animator->SetHasTransformHierarchy(false);
      auto* agent = root.AddComponent<platform::nav::NavMeshAgent>();
      agent->SetSpeed(1.4f);
      agent->SetRadius(0.3f);
      auto* walker = root.AddComponent<PathfindingController>();
      walker->StuckTime = 2.0f;
      walker->RunningSpeedMod = 1.6f;
      root.AddComponent<Move>();
      root.AddComponent<WalkerNPC>();
    });
  }
}

}  // namespace chartest
