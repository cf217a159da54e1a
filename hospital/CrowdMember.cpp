// The visitor, its template and the crowd's type registrations.
#include "hospital/CrowdMember.h"

#include <memory>
#include <mutex>
#include <utility>

#include "baselib/Manager.h"
#include "characters/Move.h"
#include "characters/StockActions.h"
#include "characters/WalkingBody.h"
#include "hospital/ControllerAsset.h"
#include "hospital/CrowdManager.h"
#include "hospital/Fixture.h"
#include "hospital/IdleTargetManager.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"

using platform::engine::GameObject;

// Follows a chain in which each link may be missing: manager, target, fixture, idle job. A null at
// one link carries through to the end, where the wait action takes the place of the job, so the
// visitor is given an action in every case.
void CrowdMember::DoSomething() {
  auto* idle = Manager::GetManager<IdleTargetManager>();
  MoveTarget* target = idle != nullptr ? idle->GetRandomTarget(IdleTargetNames, false) : nullptr;
  Fixture* fixture = target != nullptr ? target->GetGameObject()->GetComponent<Fixture>() : nullptr;
  Ptr<NPCAction> job = fixture != nullptr ? fixture->GetIdleJob() : nullptr;
  // No idle place (or no idle job there): the visitor asks again after a
  // game second, not every frame.
  if (!job) job = std::make_shared<WaitAction>(1);
  SetCurrentAction(std::move(job));
}

void RegisterCrowdTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The base type is registered first, because the CrowdMember entry below names it as its base.
    KOVANT_NPC::RegisterType();
    platform::TypeRegistry::Global().AddModule("hospital_crowd", [](platform::TypeModule& m) {
      m.Class<CrowdMember>("CrowdMember")
          .NoFactory()
          .Base<KOVANT_NPC>()
          .Field("IdleTargetNames", &CrowdMember::IdleTargetNames)
          .Save();
      m.Class<CrowdManager>("CrowdManager").NoFactory();
      m.Class<IdleTargetManager>("IdleTargetManager").NoFactory();
    });
  });
}

void RegisterCrowdContent() {
  using platform::engine::TemplateCatalogue;
  // Done before the catalogue check, so the types are registered even when the template is already
  // there.
  RegisterCrowdTypes();
  if (TemplateCatalogue::Contains(CrowdMember::kTemplate)) return;
  TemplateCatalogue::Register(CrowdMember::kTemplate, [](GameObject& root) {
    // ReadControllerAsset gives null when the asset cannot be read or is not valid, and that null
    // is passed on as the controller.
    AddWalkingBody(root, ReadControllerAsset(kCrowdMemberControllerAsset), 0.3f);
    root.AddComponent<Move>();
    // Added last, when the walking body and the mover are already on the object.
    root.AddComponent<CrowdMember>();
  });
}
