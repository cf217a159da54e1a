#pragma once

// Character: the root component of every person in the game, joining its
// model, animator, agent and mover.

#include <functional>
#include <string>
#include <vector>

#include "baselib/UniqueID.h"
#include "characters/ModelPropertiesBase.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

namespace platform::engine {
class GameObject;
}


// The root of every person in the game. The look is a separate model object
// (a child, usually loaded by content key) carrying ModelProperties; the root
// carries the animator, the navigation-mesh agent, the path follower and the
// mover. Character joins them: the model's avatar drives the root animator,
// the agent takes the model's speed and radius, and the character's
// transform, model, animator state and parameters are saved.
class Character : public UniqueID {
public:
  // The model object, or null.
  platform::engine::Handle<platform::engine::GameObject> Model;

  // The names of the animator parameters that are saved (and the triggers a
  // state check reports); shared by every character, filled by the game.
  static inline std::vector<std::string> anim_trigger;
  static inline std::vector<std::string> anim_bool;
  static inline std::vector<std::string> anim_float;

  // The model's properties; null until a model is known.
  virtual ModelPropertiesBase* Properties() const { return m_properties.Get(); }
  virtual void SetProperties(ModelPropertiesBase* value) { m_properties = value; }

  // When set, a model whose animator keeps its transform hierarchy is
  // reported.
  bool CheckForOptimizedTransformHirarchy() const { return m_checkForOptimizedTransformHirarchy; }
  void SetCheckForOptimizedTransformHirarchy(bool value) { m_checkForOptimizedTransformHirarchy = value; }

  // Starts waiting for the model's properties, then the base initialisation.
  void Initialize() override;
  // A model made by LoadModel is saved as its content key ("ModelKey"); a
  // model set by other means as the required reference "Model" to the
  // UniqueID on it.
  Ptr<SaveGameData> Save() override;
  // Restores the model and the agent speed, and starts LoadAnimation for
  // transform, animator state and parameters. "ModelKey" makes the model
  // anew from its key, as LoadModel does, unless the character wears one
  // already; a key the content no longer has ends that load with
  // LoadModel's error and the character stays without a model. "Model"
  // adopts the registered component's object (a warning when none is
  // registered under the id).
  void Load(const Ptr<LoadGameData>& data) override;

  // Hands the model's avatar to the root animator and removes the model's
  // own animator.
  virtual void UpdateAnimator();
  // Loads a model by content key as a child of this character, adopts it
  // and calls onFinished with it. A load that ends without an object logs an
  // error with the key and ends the routine. The instance comes from the
  // content system, which a save game cannot replay: its UniqueIDs leave the
  // identity registry, and the character saves the key instead.
  virtual platform::engine::Routine LoadModel(std::string modelPrefab,
                                              std::function<void(platform::engine::GameObject*)> onFinished);
  // Adopts model: its ModelProperties become Properties and are coloured.
  virtual void SetModel(platform::engine::GameObject* model);
  // Hands the model instance back to the content system.
  virtual void UnloadModel();

  // The content key of the model that LoadModel made and the character
  // still wears; empty while it wears none or a model set by other means.
  std::string ModelKey() const;

  // Waits for Properties, then adopts the model (avatar, agent speed and
  // radius); with saveAnimationState the state on layer 0 plays on.
  platform::engine::Routine UpdateModelProperties(bool saveAnimationState);
  // Applies the saved animator state and parameters, then the transform.
  platform::engine::Routine LoadAnimation(Ptr<LoadGameData> data);

private:
  platform::engine::Handle<ModelPropertiesBase> m_properties;
  bool m_checkForOptimizedTransformHirarchy = true;
  // The key LoadModel made m_keyedModel from.
  std::string m_modelKey;
  platform::engine::Handle<platform::engine::GameObject> m_keyedModel;
};
