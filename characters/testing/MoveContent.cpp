/*
 * Fills the template catalogue with the blocker and the walker that tests and benchmarks create by
 * key, and lets the walker take one queued action each time it is asked for work. The type module
 * is added once per process, while the catalogue is checked on each call, so a missing template is
 * registered again.
 */
#include "characters/testing/MoveContent.h"

#include <mutex>

#include "characters/CharactersTypes.h"
#include "characters/Move.h"
#include "characters/WalkingBody.h"
#include "characters/testing/CharacterContent.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"

namespace chartest {

using platform::engine::GameObject;
using platform::engine::TemplateCatalogue;

void WalkerNPC::DoSomething() {
  ++doSomething;
  // The count above includes calls that find no work.
  if (work.empty()) return;
  SetCurrentAction(work.front());
  work.pop_front();
}

void RegisterMoveContent() {
  // A static flag: many fixtures may call this, but the module is added only once.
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
      AddWalkingBody(root, Controller(), 0.3f);
      root.AddComponent<Move>();
      root.AddComponent<WalkerNPC>();
    });
  }
}

}  // namespace chartest
