/*
 * Makes the player's doctor and enters it in the registry during construction, ahead of the
 * component's start; PlayDoctorCharacter::Start then finds itself there as the player and skips
 * the base sequence, which runs in any other case.
 */
#include "app/play/PlayDoctor.h"

#include "baselib/Manager.h"
#include "care/DoctorManager.h"
#include "platform/engine/GameObject.h"

namespace play {

void PlayDoctorCharacter::Start() {
  const DoctorManager* registry = DoctorManager::Existing();
  if (registry != nullptr && registry->GetPlayer() == this) {
    StateMaschineRunning = true;
    return;
  }
  DoctorController::Start();
}

PlayDoctor::PlayDoctor() {
  platform::engine::GameObject* object = platform::engine::GameObject::Create("PlayerDoctor");
  object->SetTag(kTag);
  PlayDoctorCharacter* doctor = object->AddComponent<PlayDoctorCharacter>();
  doctor->SetNPCName(kName);
  m_doctor = doctor;
  if (DoctorManager* registry = Manager::GetManager<DoctorManager>()) registry->Register(doctor);
}

PlayDoctor::~PlayDoctor() {
  // Either side may be gone by now, the registry or the doctor's object, and then there is nothing
  // to unregister.
  if (DoctorManager* registry = DoctorManager::Existing())
    if (PlayDoctorCharacter* doctor = m_doctor.Get()) registry->Unregister(doctor);
}

KOVANT_NPC* PlayDoctor::Character() const { return m_doctor.Get(); }

}  // namespace play
