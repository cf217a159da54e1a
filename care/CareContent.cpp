// The staff templates.
#include "care/CareContent.h"

#include "care/CareTypes.h"
#include "care/Nurse.h"
#include "care/Specialist.h"
#include "characters/Move.h"
#include "characters/WalkingBody.h"
#include "game/core/Clickable.h"
#include "game/core/SelectionHighlighter.h"
#include "hospital/ControllerAsset.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Outlinable.h"
#include "platform/engine/TemplateCatalogue.h"

using platform::engine::GameObject;

namespace {

// The body every walking staff member shares.
void AddStaffBody(GameObject& root) {
  AddWalkingBody(root, ReadControllerAsset(kStaffControllerAsset), 0.3f);
  root.AddComponent<Move>();
  root.AddComponent<platform::engine::Outlinable>();
  root.AddComponent<SelectionHighlighter>();
  root.AddComponent<Clickable>();
}

}  // namespace

void RegisterCareContent() {
  using platform::engine::TemplateCatalogue;
  RegisterCareTypes();
  if (!TemplateCatalogue::Contains(kNurseTemplate)) {
    TemplateCatalogue::Register(kNurseTemplate, [](GameObject& root) {
      AddStaffBody(root);
      root.AddComponent<Nurse>();
    });
  }
  if (!TemplateCatalogue::Contains(kSpecialistTemplate)) {
    TemplateCatalogue::Register(kSpecialistTemplate, [](GameObject& root) {
      AddStaffBody(root);
      root.AddComponent<Specialist>();
    });
  }
}
