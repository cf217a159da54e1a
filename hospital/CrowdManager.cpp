#include "hospital/CrowdManager.h"

#include <memory>
#include <utility>

#include "baselib/UniqueIDManager.h"
#include "baselib/XmlData.h"
#include "characters/CharacterRandom.h"
#include "characters/ModelDefintion.h"
#include "characters/ModelManager.h"
#include "characters/ModelProperties.h"
#include "hospital/CrowdMember.h"
#include "hospital/InstantiateWait.h"
#include "platform/core/Log.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/YieldInstruction.h"

using platform::Log;
using platform::engine::GameObject;
using platform::engine::Handle;
using platform::engine::Routine;
using platform::engine::Transform;

namespace {

// The patient models of the scene's model manager that still exist; empty
// without a registered model manager (none is made for the question).
std::vector<ModelDefintion*> PatientModels() {
  std::vector<ModelDefintion*> models;
  for (Manager* manager : Manager::RegisteredManagers()) {
    auto* catalogue = dynamic_cast<ModelManager*>(manager);
    if (catalogue == nullptr) continue;
    for (ModelDefintion* model : catalogue->PatientModels)
      if (model != nullptr) models.push_back(model);
    break;
  }
  return models;
}

template <class T>
T* PickOne(const std::vector<T*>& list) {
  return list[static_cast<std::size_t>(characters::Random().Next(0, static_cast<int>(list.size())))];
}

void DestroyVisitor(GameObject* object) {
  if (object == nullptr) return;
  UniqueIDManager* ids = UniqueIDManager::Existing();
  auto* id = object->GetComponent<UniqueID>();
  if (ids != nullptr && id != nullptr) ids->Destroy(id);
  else platform::engine::Object::Destroy(object);
}

}  // namespace

void CrowdManager::Start() { StartCoroutine(CrowdStart()); }

Routine CrowdManager::CrowdStart() {
  // The list itself is a member made with the manager: a save game loaded
  // before this first frame has already filled it.
  StartCoroutine(PeriodicSpawns());
  while (platform::engine::SceneManager::GetActiveScene().Name() == kStartScene) co_yield nullptr;
  for (int i = 0; i < InitialSpawnAmount; ++i) StartCoroutine(SpawnCrowdMember());
}

Routine CrowdManager::PeriodicSpawns() {
  for (;;) {
    co_yield platform::engine::WaitForSeconds(TimeBetweenSpawns);
    co_yield SpawnCrowdMember();
  }
}

Routine CrowdManager::SpawnCrowdMember() {
  // Only visitors already added count: spawns under way are not seen.
  if (static_cast<int>(CrowdMember.size()) > MaxCrowdNumber || !autoSpawn) co_return;
  co_yield CreateCrowdMemeber();
}

void CrowdManager::CreateCrowdMember() { StartCoroutine(CreateCrowdMemeber()); }

Routine CrowdManager::CreateCrowdMemeber() {
  // Checked before anything is made: a visitor without a model would stand
  // in the hall as a bare body.
  if (PatientModels().empty()) {
    Log::Error(CrowdManager::kNoModelError);
    co_return;
  }
  std::vector<Transform*> positions;
  for (const auto& handle : SpawnPositions)
    if (Transform* at = handle.Get()) positions.push_back(at);
  if (positions.empty()) {
    Log::Error("The crowd [" + ID + "] has no spawn position: no visitor is made");
    co_return;
  }
  Transform* at = PickOne(positions);

  Routine create = UniqueIDManager::InstantiateAsync(CrowdMember::kTemplate, at->Position(),
                                                     platform::engine::Quaternion::Identity(), nullptr);
  Handle<GameObject> made;
  std::string failure;
  while (NextInstantiateWait(create, made, failure)) co_yield create.TakeCurrent();
  GameObject* object = made.Get();
  ::CrowdMember* member = object != nullptr ? object->GetComponent<::CrowdMember>() : nullptr;
  if (member == nullptr) {
    Log::Error("The visitor template [" + std::string(CrowdMember::kTemplate) + "] gave no CrowdMember: " +
               (failure.empty() ? std::string("no visitor is made") : failure));
    DestroyVisitor(object);
    co_return;
  }

  // The catalogue may have changed while the visitor was made.
  const std::vector<ModelDefintion*> models = PatientModels();
  if (models.empty()) {
    Log::Error(CrowdManager::kNoModelError);
    DestroyVisitor(object);
    co_return;
  }
  const ModelDefintion* picked = PickOne(models);
  const std::string key = picked->AssetBundleName;
  const Models::Genders catalogueGender = picked->Gender;

  // The load runs on the visitor, so it ends with the visitor; the model
  // it reports lands in a shared slot that outlives either routine.
  Handle<::CrowdMember> visitor(member);
  auto loaded = std::make_shared<Handle<GameObject>>();
  platform::engine::Coroutine load =
      member->StartCoroutine(member->LoadModel(key, [loaded](GameObject* model) { *loaded = model; }));
  if (load.IsRunning()) co_yield load;
  member = visitor.Get();
  if (member == nullptr) co_return;  // gone before it was dressed

  // The gender of the model that was loaded; the catalogue's entry when the
  // model carries no definition (or did not load).
  Models::Genders gender = catalogueGender;
  if (GameObject* model = loaded->Get()) {
    const auto* properties = model->GetComponent<ModelProperties>();
    const ModelDefintion* definition =
        properties != nullptr ? properties->Definition() : model->GetComponent<ModelDefintion>();
    if (definition != nullptr) gender = definition->Gender;
  }
  member->IdleTargetNames.emplace_back(gender == Models::Genders::Female ? kFemaleTarget : kMaleTarget);
  CrowdMember.emplace_back(member);
}

Ptr<SaveGameData> CrowdManager::Save() {
  auto data = std::make_shared<SaveGameData>();
  data->BaseData = Manager::Save();
  for (const auto& handle : CrowdMember) {
    if (const ::CrowdMember* member = handle.Get())
      data->XmlData->AddToArray(kMemberArray, std::make_shared<XmlData>(Str(member->ID)));
  }
  return data;
}

void CrowdManager::Load(const Ptr<LoadGameData>& data) {
  Manager::Load(data ? data->BaseData : nullptr);
  if (!data || !data->XmlData) return;
  data->XmlData->ForEachInArray(kMemberArray, [this](const Ptr<XmlData>& entry) {
    if (!entry) return;
    entry->GetUniqueID([this](UniqueID* found) {
      auto* member = dynamic_cast<::CrowdMember*>(found);
      if (member == nullptr) return;
      for (const auto& listed : CrowdMember)
        if (listed.Get() == member) return;  // a second load lists nobody twice
      CrowdMember.emplace_back(member);
    });
  });
}
