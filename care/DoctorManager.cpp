#include "care/DoctorManager.h"

#include <algorithm>

#include "care/CareTypes.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

namespace {

// The DoctorController the character is or its object carries; null when
// there is none (or the object is being destroyed).
DoctorController* CarriedDoctorController(KOVANT_NPC* character) {
  if (auto* player = dynamic_cast<DoctorController*>(character)) return player;
  platform::engine::GameObject* object = character->GetGameObject();
  return object != nullptr ? object->GetComponent<DoctorController>() : nullptr;
}

}  // namespace

void DoctorManager::Awake() {
  RegisterCareTypes();
  Manager::Awake();
}

void DoctorManager::Initialize() {
  Manager::Initialize();
  const std::vector<Manager*> managers = RegisteredManagers();
  if (std::find(managers.begin(), managers.end(), this) != managers.end()) DoctorService::Register(this);
}

void DoctorManager::OnDestroy() {
  DoctorService::Unregister(this);
  Manager::OnDestroy();
}

DoctorManager* DoctorManager::Existing() {
  for (Manager* manager : RegisteredManagers()) {
    if (auto* registry = dynamic_cast<DoctorManager*>(manager)) return registry;
  }
  return nullptr;
}

void DoctorManager::Register(KOVANT_NPC* doctor) {
  if (doctor == nullptr) {
    platform::Log::Error("DoctorManager: Register without a doctor is skipped");
    return;
  }
  std::erase_if(doctors, [](const baselib::Tracked<KOVANT_NPC>& d) { return !d; });
  doctors.emplace_back(doctor);
  if (DoctorController* player = CarriedDoctorController(doctor)) doc = baselib::Tracked(player);
}

void DoctorManager::Unregister(KOVANT_NPC* doctor) {
  if (doctor == nullptr) return;
  auto it = std::find_if(doctors.begin(), doctors.end(),
                         [doctor](const baselib::Tracked<KOVANT_NPC>& d) { return d.Is(doctor); });
  if (it != doctors.end()) doctors.erase(it);
  // Only the registered player's doctor empties doc: a late unregistering
  // predecessor cannot remove its successor. A dying doctor is no longer
  // found on its object, but is still known by its token.
  DoctorController* player = CarriedDoctorController(doctor);
  if (doc.Is(doctor) || (player != nullptr && doc.Is(player))) doc = {};
}

DoctorController* DoctorManager::GetPlayer() const { return doc.Get(); }

std::vector<KOVANT_NPC*> DoctorManager::GetDoctors() const {
  std::vector<KOVANT_NPC*> out;
  for (const auto& d : doctors) {
    if (KOVANT_NPC* npc = d.Get()) out.push_back(npc);
  }
  return out;
}
