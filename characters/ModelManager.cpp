/*
 * Makes models from content keys and keeps a record of each one. GetModel waits for the load,
 * records the instance through AddActiveModel and only then yields it, so a caller that receives a
 * model can already find it with GetModelByID under its instance number.
 */
#include "characters/ModelManager.h"

#include <utility>

#include "characters/ModelPropertiesBase.h"
#include "platform/core/Log.h"
#include "platform/engine/ContentAssets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/YieldInstruction.h"

using platform::Log;
using platform::engine::GameObject;
using platform::engine::Handle;
using platform::engine::Routine;

void ModelManager::AddActiveModel(const std::string& key, GameObject* model) {
  if (model == nullptr) return;
  auto entry = std::make_shared<ActiveModelData>();
  entry->ID = std::to_string(model->GetInstanceID());
  entry->AssetBundleName = key;
  if (auto* properties = model->GetComponent<ModelPropertiesBase>()) {
    const Ptr<ModelPropertiesBaseData> data = properties->Data();
    entry->Data = std::dynamic_pointer_cast<ModelPropertiesData>(data);
    // A look that is only base data is copied into a full record, since Data holds no other type;
    // the skin colour then is not taken from the model.
    if (!entry->Data) entry->Data = std::make_shared<ModelPropertiesData>(*data);
  } else {
    Log::Error("The model " + model->Name() + " [" + key + "] has no ModelPropertiesBase: its look is not recorded");
  }
  entry->Instance = model;
  ActiveModels.push_back(std::move(entry));
}

Routine ModelManager::GetModel(std::string key) {
  Log::Info("trying to load:" + key);
  auto operation = platform::engine::ContentAssets::InstantiateAsync(key);
  while (!operation->IsDone()) co_yield nullptr;
  GameObject* instance = operation->Result();
  if (instance == nullptr) {
    Log::Error("The model [" + key + "] could not be loaded");
    co_return;
  }
  AddActiveModel(key, instance);
  co_yield Handle<GameObject>(instance);
}

Routine ModelManager::GetModelByID(std::string id) {
  for (const auto& entry : ActiveModels) {
    if (!entry || entry->ID != id) continue;
    if (GameObject* instance = entry->Instance.Get()) {
      co_yield Handle<GameObject>(instance);
    } else {
      Log::Error("IMPLEMENT!: Hier muss das Model nachgeladne werden beim (Speichern / Laden)");
      co_yield Handle<GameObject>();
    }
    // Leaving here means the loop never resumes, so ActiveModels may change while the caller holds
    // the yielded handle.
    co_return;
  }
  Log::Error("No Active model with ID: " + id + " could be found");
}
