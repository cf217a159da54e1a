#include "app/scenario/PlayerDoctor.h"

#include <mutex>

#include "app/play/PlayDoctor.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"

namespace play {

namespace {

// The living player's doctor (the last one made while it lives).
PlayerDoctor*& Living() {
  static PlayerDoctor* doctor = nullptr;
  return doctor;
}

void RegisterPlayerDoctorType() {
  static std::once_flag once;
  std::call_once(once, [] {
    KOVANT_NPC::RegisterType();
    platform::TypeRegistry::Global().AddModule("app_player_doctor", [](platform::TypeModule& m) {
      m.Class<PlayerDoctor>("PlayerDoctor").NoFactory().Base<KOVANT_NPC>();
    });
  });
}

}  // namespace

NPC* PlayerDoctor::GetPlayer() const { return const_cast<PlayerDoctor*>(this); }

NPC* PlayerDoctor::Character() { return this; }

PlayerDoctor* PlayerDoctor::Current() { return Living(); }

void PlayerDoctor::Awake() {
  KOVANT_NPC::Awake();
  Living() = this;
  DoctorService::Register(this);
}

void PlayerDoctor::OnDestroy() {
  DoctorService::Unregister(this);
  if (Living() == this) Living() = nullptr;
  KOVANT_NPC::OnDestroy();
}

void RegisterPlayerDoctorTemplate() {
  using platform::engine::GameObject;
  using platform::engine::TemplateCatalogue;
  RegisterPlayerDoctorType();
  if (TemplateCatalogue::Contains(kPlayerDoctorTemplate)) return;
  TemplateCatalogue::Register(kPlayerDoctorTemplate, [](GameObject& root) {
    root.SetTag(PlayDoctor::kTag);
    auto* doctor = root.AddComponent<PlayerDoctor>();
    doctor->SetNPCName(PlayDoctor::kName);
    // A plain copy gets no id from the identity registry's creation, and the
    // registry's fallback would name the object: the player's id stays fixed.
    doctor->ID = PlayerDoctor::kID;
  });
}

}  // namespace play
