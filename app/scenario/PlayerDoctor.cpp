#include "app/scenario/PlayerDoctor.h"

#include "app/play/PlayDoctor.h"
#include "care/CareTypes.h"
#include "care/DoctorController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"

namespace play {

void RegisterPlayerDoctorTemplate() {
  using platform::engine::GameObject;
  using platform::engine::TemplateCatalogue;
  RegisterCareTypes();
  if (TemplateCatalogue::Contains(kPlayerDoctorTemplate)) return;
  TemplateCatalogue::Register(kPlayerDoctorTemplate, [](GameObject& root) {
    root.SetTag(PlayDoctor::kTag);
    auto* doctor = root.AddComponent<DoctorController>();
    doctor->SetNPCName(PlayDoctor::kName);
    // A plain copy gets no id from the identity registry's creation, and the
    // registry's fallback would name the object: the player's id stays fixed.
    doctor->ID = kPlayerDoctorID;
  });
}

}  // namespace play
