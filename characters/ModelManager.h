#pragma once

// The catalogue of patient models and the record of the models made from it.

#include <string>
#include <vector>

#include "baselib/Manager.h"
#include "characters/ModelPropertiesData.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

namespace platform::engine {
class GameObject;
}
class ModelDefintion;

// One model made by the model manager.
class ActiveModelData : public platform::Reflectable {
public:
  // The model object's instance number as decimal text.
  std::string ID;
  // The content key it was made from.
  std::string AssetBundleName;
  Ptr<ModelPropertiesData> Data;
  // The model object (not saved).
  platform::engine::Handle<platform::engine::GameObject> Instance;
};

// The catalogue of patient models and the record of the models it made.
class ModelManager : public Manager {
public:
  // The patient models that spawning and the crowd pick from (set in the scene).
  std::vector<ModelDefintion*> PatientModels;
  // The models made (saved).
  std::vector<Ptr<ActiveModelData>> ActiveModels;

  // Records model as made from key.
  void AddActiveModel(const std::string& key, platform::engine::GameObject* model);
  // Makes a model of key (no parent), records it and yields it once as a
  // Handle<GameObject>. A load that ends without an object logs an error with
  // the key and yields nothing.
  platform::engine::Routine GetModel(std::string key);
  // Yields the recorded model with that ID (a null handle when its object is
  // gone); an unknown ID logs an error and yields nothing.
  platform::engine::Routine GetModelByID(std::string id);
};
