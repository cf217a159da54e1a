/*
 * Gives a character its visible model and carries both through a save and a load. A model arrives
 * through LoadModel, which waits for the content system and hands the instance to SetModel;
 * UpdateModelProperties waits for the properties set there and then adjusts the animator and the
 * navigation agent. Save stores the model either by its content key or by a reference to its
 * UniqueID, and Load takes the matching way back. Animation state and transform are restored last,
 * in a coroutine that runs over later frames. m_modelKey and m_keyedModel belong together and tell
 * whether the current model was made from a key.
 */
#include "characters/Character.h"

#include <exception>
#include <utility>

#include "baselib/TessalComponentSerializer.h"
#include "baselib/UniqueIDManager.h"
#include "characters/ModelProperties.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ContentAssets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/YieldInstruction.h"
#include "platform/nav/NavMeshAgent.h"

using platform::Log;
using platform::engine::Animator;
using platform::engine::GameObject;
using platform::engine::Routine;
using platform::nav::NavMeshAgent;

namespace {

constexpr const char* kOptimizeHint =
    " Switch on \"Optimize Game Objects\" in the import settings of the model's rig.";

// A component as log text: its object and class; empty for none.
std::string AsText(const platform::engine::Component* c) {
  // Accepts null, so that the warning in Load can print a missing component as empty brackets.
  return c != nullptr ? c->Name() + " (" + c->TypeName() + ")" : std::string();
}

void ReportUnoptimized(const std::string& name) {
  Log::Error("The Model attached to: " + name + " is no optimized. This is bad for performance." + kOptimizeHint);
}

// Takes the UniqueIDs of a model made by the content system out of the
// identity registry. A load cannot make that object again, so their saved
// records would never be answered (the load would wait for them for ever);
// and every model of one template would claim the same ids.
void LeaveRegistry(GameObject& model) {
  UniqueIDManager* registry = UniqueIDManager::Existing();
  // Without a registry there is nothing to leave, and none is created just for this.
  if (registry == nullptr) return;
  for (UniqueID* u : model.GetComponentsInChildren<UniqueID>(true)) registry->UnregisterID(u);
}

}  // namespace

// The coroutine may start before there is a model, since it first waits for the properties. Its
// argument is false because a fresh character has no running animation to carry over.
void Character::Initialize() {
  StartCoroutine(UpdateModelProperties(false));
  UniqueID::Initialize();
}

// Checks once per frame until SetProperties has supplied something, so for a character that gets
// no model it keeps waiting. A missing animator or agent is logged, and the rest is still done.
Routine Character::UpdateModelProperties(bool saveAnimationState) {
  while (Properties() == nullptr) co_yield platform::engine::WaitForEndOfFrame();
  ModelPropertiesBase* properties = Properties();
  Model = properties->GetGameObject();
  // Zero means that no state was recorded; the end of the routine then leaves the animator alone.
  int stateHash = 0;
  float normalizedTime = 0.0f;
  if (Animator* animator = GetComponent<Animator>()) {
    if (animator->hasTransformHierarchy() && CheckForOptimizedTransformHirarchy()) ReportUnoptimized(animator->Name());
    UpdateAnimator();
    if (saveAnimationState) {
      const auto state = animator->GetCurrentAnimatorStateInfo(0);
      stateHash = state.shortNameHash;
      normalizedTime = state.normalizedTime;
    }
  } else {
    Log::Error("Could not find an animator");
  }
  if (auto* agent = GetComponent<NavMeshAgent>()) {
    agent->SetSpeed(properties->Speed());
    // A radius of zero or less is reported but still handed to the agent.
    if (properties->Radius <= 0.0f)
      Log::Error("The model for " + properties->Name() +
                 " has a radius of <= 0 which can cause problems with the pathfinding. The character might not move "
                 "in this case.");
    agent->SetRadius(properties->Radius);
  } else {
    Log::Error("The character " + Name() + " has no NavMeshAgent: its speed and radius stay unset");
  }
  // Resumes the recorded state on layer 0 at the recorded point: a normalized time of 0.4
  // continues 40 percent into the clip.
  if (stateHash != 0) {
    if (Animator* animator = GetComponent<Animator>()) animator->Play(stateHash, 0, normalizedTime);
  }
}

// Moves the avatar from the model's animator to the character's own and removes the model's, so
// that one animator is left to drive the figure. On a second call for the same model there is no
// model animator left and it returns early.
void Character::UpdateAnimator() {
  ModelPropertiesBase* properties = Properties();
  Animator* model = properties != nullptr ? properties->GetComponent<Animator>() : nullptr;
  Animator* own = GetComponent<Animator>();
  // The second test matters when the properties sit on the character itself: without it the
  // character's own animator would be destroyed below.
  if (model == nullptr || model == own) return;
  if (own == nullptr) {
    Log::Error("The character " + Name() + " has no animator to take the avatar of its model");
    return;
  }
  own->SetAvatar(model->avatar());
  if (model->hasTransformHierarchy() && CheckForOptimizedTransformHirarchy()) ReportUnoptimized(Name());
  if (model->hasTransformHierarchy() != own->hasTransformHierarchy())
    Log::Error("This Animator attached to the parent Object: " + Name() +
               " has a different value for \"hasTransformHierarchy\". This will cause the model to look like it has "
               "exploded. Switch to the debug mode of the inspector and change the value on the parent prefab.");
  // Has to stay last, because the lines above still read the avatar and the hierarchy setting from
  // this animator.
  platform::engine::Object::DestroyImmediate(model);
}

// Takes the key by value, since the coroutine outlives the call that started it. If the instance
// cannot be made, the present model stays and onFinished is not called.
Routine Character::LoadModel(std::string modelPrefab, std::function<void(GameObject*)> onFinished) {
  Log::Info("Trying to load:" + modelPrefab);
  auto operation = platform::engine::ContentAssets::InstantiateAsync(modelPrefab, GetTransform());
  while (!operation->IsDone()) co_yield platform::engine::WaitForEndOfFrame();
  GameObject* instance = operation->Result();
  if (instance == nullptr) {
    Log::Error("The model [" + modelPrefab + "] could not be loaded for " + ToString());
    co_return;
  }
  // Done before the instance is adopted, so its ids are out of the registry by the time other code
  // can reach the model through this character.
  LeaveRegistry(*instance);
  SetModel(instance);
  // Key and instance are recorded together after SetModel, so that ModelKey can later tell whether
  // Model is still this very instance.
  m_modelKey = modelPrefab;
  m_keyedModel = instance;
  if (onFinished) onFinished(instance);
}

// A null model changes nothing. A model without ModelProperties is still adopted, but with null
// properties and an error in the log.
void Character::SetModel(GameObject* model) {
  if (model == nullptr) {
    Log::Error("No model given to " + ToString());
    return;
  }
  Log::Info("Set model: " + model->Name());
  auto* properties = model->GetComponent<ModelProperties>();
  SetProperties(properties);
  if (properties != nullptr) {
    properties->RandomizeMaterials();
  } else {
    Log::Error("The model " + model->Name() + " has no ModelProperties");
  }
  Model = model;
}

std::string Character::ModelKey() const {
  const GameObject* model = Model.Get();
  // Returns the key just for the instance it was recorded with. If SetModel has since put in
  // another object, the result is empty and the old key is not saved for it. The null test comes
  // first because two empty handles would otherwise compare equal.
  return model != nullptr && model == m_keyedModel.Get() ? m_modelKey : std::string();
}

void Character::UnloadModel() {
  if (GameObject* model = Model.Get()) platform::engine::ContentAssets::ReleaseInstance(model);
}

// Writes "ModelKey" or "Model", not both: a keyed model is made anew on load, any other is looked
// up by its UniqueID. A model with neither is logged and left out.
Ptr<SaveGameData> Character::Save() {
  auto data = std::make_shared<SaveGameData>();
  data->BaseData = UniqueID::Save();
  data->XmlData->Add("Transform", TessalComponentSerializer::Serialize(GetTransform()));
  if (GameObject* model = Model.Get()) {
    if (const std::string key = ModelKey(); !key.empty()) {
      // Made from its key by the content system: the load makes it anew.
      data->XmlData->Add("ModelKey", Str(key));
    } else if (const auto* id = model->GetComponent<UniqueID>()) {
      data->Save_uID_Ref("Model", id, true);
    } else {
      Log::Error("The model " + model->Name() + " of " + ToString() + " has no UniqueID: its reference is not saved");
    }
  }
  if (const Animator* animator = GetComponent<Animator>()) {
    data->XmlData->Add("Animator", TessalComponentSerializer::Serialize(animator));
    // Triggers and bools are stored as the texts "True" and "False", floats as numbers, under the
    // animator's own parameter names. LoadAnimation reads them back through the same three name
    // lists.
    const Ptr<XmlData> flags = data->XmlData->Add("Flags");
    for (const auto& name : anim_trigger) flags->Add(name, animator->IsTriggerSet(name) ? "True" : "False");
    for (const auto& name : anim_bool) flags->Add(name, animator->GetBool(name) ? "True" : "False");
    for (const auto& name : anim_float) flags->Add(name, animator->GetFloat(name));
  }
  return data;
}

void Character::Load(const Ptr<LoadGameData>& data) {
  // The base class gets its part first, even when data is null; the rest needs data and stops
  // there.
  UniqueID::Load(data ? data->BaseData : nullptr);
  if (!data) return;
  // Set while the saved model is being made anew: it sets the agent's
  // speed and radius once it is adopted.
  bool modelComing = false;
  if (const Str key = data->XmlData->GetStr("ModelKey"); !platform::IsNullOrEmpty(key)) {
    if (Model.Get() == nullptr) {
      modelComing = true;
      // The framework's own load: what a subclass does after a fresh
      // dressing (asking for work, say) is part of the state just loaded.
      StartCoroutine(Character::LoadModel(*key, nullptr));
    } else if (ModelKey() != *key) {
      Log::Warning("ID [" + ID + "]: the saved model [" + *key + "] is not made; the character keeps its model " +
                   Model.Get()->Name());
    }
  }
  // Save writes this entry for models without a key. The id is found just if its owner is
  // registered by now; otherwise the present model is kept.
  if (const Str id = data->XmlData->GetStr("Model")) {
    const UniqueIDManager* registry = UniqueIDManager::Existing();
    UniqueID* found = registry != nullptr ? registry->GetObjectByUniqueID(id) : nullptr;
    if (found != nullptr) {
      Model = found->GetGameObject();
    } else {
      Log::Warning("ID [" + ID + "]: the saved model [" + *id + "] is not registered; the model stays as it is");
    }
  }
  auto* agent = GetComponent<NavMeshAgent>();
  if (ModelPropertiesBase* properties = Properties(); properties != nullptr && agent != nullptr) {
    // Sets the speed alone. When the model is still being made, the properties may be missing
    // here, and modelComing keeps that expected state from being logged as a warning.
    agent->SetSpeed(properties->Speed());
  } else if (!modelComing) {
    Log::Warning("Could not set the speed for uID [" + ID + "] GO [" + Name() + "]: Properties: [" +
                 AsText(properties) + "] NavMeshAgent: [" + AsText(agent) + "]");
  }
  // The shared pointer is passed by value, so the data lives as long as the coroutine needs it.
  StartCoroutine(LoadAnimation(data));
}

// Waits a frame, restores the animator, waits another frame and then restores the transform, so
// the saved position is written after the animation changes.
Routine Character::LoadAnimation(Ptr<LoadGameData> data) {
  co_yield platform::engine::WaitForEndOfFrame();
  if (Animator* animator = GetComponent<Animator>()) {
    // An exception while reading the animator state is logged and goes no further, so the flags
    // and the transform are still restored.
    try {
      if (const Ptr<XmlData> state = data->XmlData->GetXmlData("Animator"))
        TessalComponentSerializer::Deserialize(state, animator);
    } catch (const std::exception& e) {
      Log::Error(std::string(e.what()) + " " + ToString());
    }
    if (const Ptr<XmlData> flags = data->XmlData->GetXmlData("Flags")) {
      for (const auto& name : anim_trigger)
        flags->GetBool(name, [&](bool set) {
          // Just a saved "True" fires the trigger; "False" leaves it as it is. Bools and floats
          // are written with whatever value was saved.
          if (set) animator->SetTrigger(name);
        });
      for (const auto& name : anim_bool) flags->GetBool(name, [&](bool value) { animator->SetBool(name, value); });
      for (const auto& name : anim_float) flags->GetFloat(name, [&](float value) { animator->SetFloat(name, value); });
    }
  } else {
    Log::Warning("ID [" + ID + "]: Animator is null?");
  }
  co_yield platform::engine::WaitForEndOfFrame();
  if (const Ptr<XmlData> transform = data->XmlData->GetXmlData("Transform"))
    TessalComponentSerializer::Deserialize(transform, GetTransform());
}
