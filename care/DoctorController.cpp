/*
 * Signs the player's doctor in at the DoctorManager in Start and out in OnDestroy, which uses
 * Existing so that teardown makes no manager.
 */
#include "care/DoctorController.h"

#include "care/CareTypes.h"
#include "care/DoctorManager.h"

void DoctorController::Awake() {
  RegisterCareTypes();
  KOVANT_NPC::Awake();
}

void DoctorController::Start() {
  StateMaschineRunning = true;
  if (DoctorManager* registry = Manager::GetManager<DoctorManager>()) registry->Register(this);
}

void DoctorController::OnDestroy() {
  if (DoctorManager* registry = DoctorManager::Existing()) registry->Unregister(this);
  KOVANT_NPC::OnDestroy();
}
