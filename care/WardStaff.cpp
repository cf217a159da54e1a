#include "care/WardStaff.h"

#include <exception>
#include <iterator>
#include <string>

#include "baselib/BaseTypes.h"
#include "baselib/UniqueIDManager.h"
#include "care/CareContent.h"
#include "care/Doctor.h"
#include "care/DoctorContent.h"
#include "care/Janitor.h"
#include "care/JanitorContent.h"
#include "care/Nurse.h"
#include "care/NurseManagerLogic.h"
#include "care/SpecialistManager.h"
#include "care/Triage.h"
#include "hospital/HospitalLevel.h"
#include "hospital/NurseManager.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Transform.h"

using platform::Log;
using platform::engine::GameObject;
using platform::engine::Quaternion;
using platform::engine::Transform;
using platform::engine::Vector3;

namespace {

Vector3 World(LevelPoint p) { return {p.x, 0.0f, p.z}; }
Quaternion Facing(LevelPoint f) { return Quaternion::LookRotation({f.x, 0.0f, f.z}); }

// The staff are built below an inactive holder: their components wake only
// when the finished object leaves it, so every persistent component
// registers once, under the level's id. (Made awake, two nurses of one
// template would both ask for the registry's id of the template's clone,
// and the second would stay unregistered.)
class Staging {
public:
  Staging() : m_holder(GameObject::Create("WardStaff")) { m_holder->SetActive(false); }
  ~Staging() { platform::engine::Object::Destroy(m_holder); }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  Transform* Holder() const { return m_holder->GetTransform(); }
  // The object becomes a root of the scene at its world place and wakes.
  static void Release(GameObject* go) { go->GetTransform()->SetParent(nullptr, true); }

private:
  GameObject* m_holder;
};

// Whether id is free in the registry; a taken one is logged with what is
// left out.
bool IdFree(const std::string& id, const std::string& what) {
  const UniqueIDManager* registry = UniqueIDManager::Instance();
  if (registry == nullptr || registry->GetObjectByUniqueID(id) == nullptr) return true;
  Log::Error("BuildWardStaff: the id [" + id + "] is taken; " + what + " is left out");
  return false;
}

// Gives the persistent components of a sleeping hierarchy their ids: main
// takes id, every other one id + "/" + its class, as the level's builder
// names them.
void GiveIds(GameObject* go, UniqueID* main, const std::string& id) {
  for (UniqueID* u : go->GetComponentsInChildren<UniqueID>(true))
    u->ID = u == main ? id : id + "/" + baselib::ShortClassName(typeid(*u));
}

// A staff member of the template at its place, below the staging holder;
// none (logged with what and its id) when the template cannot be made or
// holds no T.
template <class T>
T* MakeMember(const LevelNurseInfo& n, const char* templateName, const std::string& what, const char* typeName,
              Transform* holder) {
  const platform::engine::Template* original = platform::engine::TemplateCatalogue::Load(templateName);
  if (original == nullptr) {
    Log::Error("BuildWardStaff: " + what + " [" + n.id + "] cannot be made: there is no template [" +
               std::string(templateName) + "]");
    return nullptr;
  }
  GameObject* go = nullptr;
  try {
    go = platform::engine::Object::Instantiate(*original, World(n.at), Facing(n.facing), holder);
  } catch (const std::exception& e) {
    Log::Error("BuildWardStaff: " + what + " [" + n.id + "] cannot be made from [" + std::string(templateName) +
               "]: " + e.what());
    return nullptr;
  }
  auto* member = go->GetComponent<T>();
  if (member == nullptr) {
    Log::Error("BuildWardStaff: " + what + " [" + n.id + "] cannot be made: the template [" +
               std::string(templateName) + "] holds no " + typeName);
    platform::engine::Object::Destroy(go);
    return nullptr;
  }
  go->SetName(n.id);
  GiveIds(go, member, n.id);
  return member;
}

}  // namespace

WardStaff BuildWardStaff(const LevelStaffInfo& info) {
  RegisterCareContent();
  WardStaff staff;
  if (!IdFree(info.nurseManagerId, "the ward's staff")) return staff;
  Staging staging;

  GameObject* managerObject = GameObject::Create("NurseManager", staging.Holder());
  auto* pool = managerObject->AddComponent<NurseManagerLogic>();
  auto* manager = managerObject->AddComponent<NurseManager>();
  manager->NurseManagerLogic = pool;
  GiveIds(managerObject, pool, info.nurseManagerId);
  staff.pool = pool;
  staff.manager = manager;

  // Bound before they wake, so the pool has its staff at once; a nurse
  // joining at its start finds itself listed already.
  std::vector<GameObject*> nurses;
  for (const LevelNurseInfo& n : info.nurses) {
    if (!IdFree(n.id, "the nurse")) continue;
    Nurse* nurse = MakeMember<Nurse>(n, kNurseTemplate, "the nurse", "Nurse", staging.Holder());
    if (nurse == nullptr) continue;
    nurse->SetNurseManagerLogic(pool);
    pool->AddAssignedNurse(nurse);
    staff.nurses.emplace_back(nurse);
    nurses.push_back(nurse->GetGameObject());
  }

  // The triage nurse admits walk-ins for the ward pool's beds; it is linked
  // to that pool (saved with it).
  GameObject* triageObject = nullptr;
  if (info.triage && IdFree(info.triage->id, "the triage nurse")) {
    RegisterTriageContent();
    if (Triage* triage =
            MakeMember<Triage>(*info.triage, kTriageTemplate, "the triage nurse", "Triage", staging.Holder())) {
      triage->NurseManagers = {platform::engine::Handle<NurseManagerLogic>(pool)};
      staff.triage = triage;
      triageObject = triage->GetGameObject();
    }
  }

  GameObject* specialistObject = nullptr;
  if (!info.specialistManagerId.empty() && IdFree(info.specialistManagerId, "the specialist manager")) {
    SpecialistManager::RegisterPoolTemplate();
    specialistObject = GameObject::Create("SpecialistManager", staging.Holder());
    GameObject* spawn = GameObject::Create("SpawnPos", specialistObject->GetTransform());
    spawn->GetTransform()->SetPositionAndRotation(World(info.specialistSpawn), Facing(info.specialistFacing));
    auto* specialists = specialistObject->AddComponent<SpecialistManager>();
    specialists->SpawnPos = spawn->GetTransform();
    GiveIds(specialistObject, specialists, info.specialistManagerId);
    staff.specialists = specialists;
  }

  std::vector<GameObject*> colleagues;
  for (const LevelNurseInfo& d : info.doctors) {
    if (!IdFree(d.id, "the colleague doctor")) continue;
    RegisterDoctorContent();
    if (Doctor* doctor = MakeMember<Doctor>(d, kDoctorTemplate, "the colleague doctor", "Doctor", staging.Holder())) {
      staff.doctors.emplace_back(doctor);
      colleagues.push_back(doctor->GetGameObject());
    }
  }
  if (info.janitor && IdFree(info.janitor->id, "the janitor")) {
    RegisterJanitorContent();
    if (Janitor* janitor =
            MakeMember<Janitor>(*info.janitor, kJanitorTemplate, "the janitor", "Janitor", staging.Holder())) {
      staff.janitor = janitor;
      colleagues.push_back(janitor->GetGameObject());
    }
  }

  // The pool first: it listens before its nurses start.
  Staging::Release(managerObject);
  for (GameObject* go : nurses) Staging::Release(go);
  if (triageObject != nullptr) Staging::Release(triageObject);
  if (specialistObject != nullptr) Staging::Release(specialistObject);
  for (GameObject* go : colleagues) Staging::Release(go);
  return staff;
}
