#include "app/play/PlayDoctor.h"

#include "platform/engine/GameObject.h"

namespace play {

PlayDoctor::PlayDoctor() {
  platform::engine::GameObject* object = platform::engine::GameObject::Create("PlayerDoctor");
  object->SetTag(kTag);
  PlayDoctorCharacter* doctor = object->AddComponent<PlayDoctorCharacter>();
  doctor->SetNPCName(kName);
  m_doctor = doctor;
  DoctorService::Register(this);
}

PlayDoctor::~PlayDoctor() { DoctorService::Unregister(this); }

NPC* PlayDoctor::GetPlayer() const { return Character(); }

KOVANT_NPC* PlayDoctor::Character() const { return m_doctor.Get(); }

}  // namespace play
