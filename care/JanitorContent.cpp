// The janitor's and the porter's templates.
#include "care/JanitorContent.h"

#include <iterator>
#include <string>
#include <vector>

#include "care/CareContent.h"
#include "care/CareTypes.h"
#include "care/Janitor.h"
#include "characters/MoveTarget.h"
#include "game/core/Clickable.h"
#include "hospital/PorterTypes.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Transform.h"

using platform::engine::GameObject;

namespace {

std::vector<std::string> NurseModels() { return {std::begin(kNurseModels), std::end(kNurseModels)}; }

// The staff talk place on a body that has a Clickable but no talk place yet
// (the pusher's body): the same place AddStaffBody makes.
void AddTalkPlace(GameObject& root) {
  GameObject* talk = GameObject::Create(kStaffTalkPlace, root.GetTransform());
  talk->GetTransform()->SetLocalPosition({0.0f, 0.0f, kStaffTalkDistance});
  talk->GetTransform()->SetLocalRotation(platform::engine::Quaternion::Euler(0.0f, 180.0f, 0.0f));
  auto* place = talk->AddComponent<MoveTarget>();
  place->Target = talk->GetTransform();
  if (auto* clickable = root.GetComponent<Clickable>()) clickable->MoveTarget = place;
}

}  // namespace

void AddJanitorToPorter(GameObject& root) {
  AddTalkPlace(root);
  root.AddComponent<Janitor>()->Models = NurseModels();
}

void RegisterJanitorContent() {
  using platform::engine::TemplateCatalogue;
  RegisterCareTypes();
  SetPorterCharacter(AddJanitorToPorter);
  RegisterPorterContent();
  if (TemplateCatalogue::Contains(kJanitorTemplate)) return;
  TemplateCatalogue::Register(kJanitorTemplate, [](GameObject& root) {
    AddStaffBody(root);
    root.AddComponent<Janitor>()->Models = NurseModels();
  });
}
