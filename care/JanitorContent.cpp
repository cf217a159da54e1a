// The janitor's and the porter's templates.
#include "care/JanitorContent.h"

#include <iterator>
#include <string>
#include <vector>

#include "care/CareContent.h"
#include "care/CareTypes.h"
#include "care/Janitor.h"
#include "hospital/PorterTypes.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"

using platform::engine::GameObject;

namespace {

// Copies the kNurseModels array into a new vector on each call, so each Janitor gets a list of its
// own.
std::vector<std::string> NurseModels() { return {std::begin(kNurseModels), std::end(kNurseModels)}; }

}  // namespace

void AddJanitorToPorter(GameObject& root) {
  AddStaffTalkPlace(root);
  root.AddComponent<Janitor>()->Models = NurseModels();
}

void RegisterJanitorContent() {
  using platform::engine::TemplateCatalogue;
  RegisterCareTypes();
  SetPorterCharacter(AddJanitorToPorter);
  RegisterPorterContent();
  // On a repeated call the types and the porter's character have been set again by now; only the
  // janitor template is held back, since the catalogue has it already.
  if (TemplateCatalogue::Contains(kJanitorTemplate)) return;
  TemplateCatalogue::Register(kJanitorTemplate, [](GameObject& root) {
    AddStaffBody(root);
    root.AddComponent<Janitor>()->Models = NurseModels();
  });
}
