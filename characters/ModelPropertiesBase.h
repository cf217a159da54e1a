#pragma once

// ModelPropertiesBase: a model's look, which renderers wear cloth, hair and
// skin, and its agent size and speed.

#include <memory>
#include <vector>

#include "baselib/UniqueID.h"
#include "characters/ColorCombinationsData.h"
#include "characters/ModelPropertiesData.h"

namespace platform::engine {
class AnimatorController;
class Renderer;
}  // namespace platform::engine

// The look of a model: which renderers wear cloth, hair and skin, the shared
// colour asset they are coloured from, the agent radius and walking speed.
// Sits on the model's root.
class ModelPropertiesBase : public UniqueID {
public:
  // The names of the models' shader properties.
  static constexpr const char* CLOTH_PROPERTY_COLOR_A = "Color_03dc6f05597e4bbcb4a34cb5a87d8ea8";
  static constexpr const char* CLOTH_PROPERTY_COLOR_B = "Color_36072f2091234104a4b5010d19614a26";
  static constexpr const char* CLOTH_PROPERTY_PATTERN = "Vector1_cbe9704ebf8640b98bcd0613fdf57ba8";
  static constexpr const char* HAIR_PROPERTY_HAIRCOLOR = "Color_6a7236a0630d48228fddc4f9cade68f1";
  static constexpr const char* SKIN_PROPERTY_COLOR = "SkinColor";
  static constexpr const char* SKIN_PROPERTY_SATURATION = "SkinSaturation";

  // The agent radius for this model (saved).
  float Radius = 0.0f;
  std::vector<platform::engine::Renderer*> ClothRenderers;
  std::vector<platform::engine::Renderer*> HairRenderers;
  std::vector<platform::engine::Renderer*> SkinRenderers;
  Ptr<ColorCombinationsData> colorCombinationsData;
  // Given to the model's animator at creation.
  std::shared_ptr<const platform::engine::AnimatorController> animtorController;

  bool CheckForOptimizedTransformHirarchy() const { return m_checkForOptimizedTransformHirarchy; }
  void SetCheckForOptimizedTransformHirarchy(bool value) { m_checkForOptimizedTransformHirarchy = value; }

  // The appearance record; made with every index -1 on first read.
  virtual Ptr<ModelPropertiesBaseData> Data();
  virtual void SetData(Ptr<ModelPropertiesBaseData> value) { data = std::move(value); }
  // Walking speed (m/s).
  virtual float Speed() const { return speed; }
  virtual void SetSpeed(float value) { speed = value; }
  // Colours clothing and hair from the colour asset, when one is set.
  virtual void RandomizeMaterials();

  // One outfit: pattern 0 to 2, a colour pair, whether the pair is swapped;
  // every cloth renderer gets the same values. An empty colour list draws
  // nothing and changes no renderer (an error).
  void RandomizeClothing(const std::vector<platform::engine::Renderer*>& renderers);
  // A hair colour by the model's age; casts no shadows. A model without
  // ModelDefintion has black hair; an empty colour list changes nothing.
  void RandomizeHairColor(const std::vector<platform::engine::Renderer*>& renderers);

protected:
  // Gives the model's animator its controller.
  void Awake() override;
  // Unloads assets no longer referenced.
  void OnDestroy() override;

  Ptr<ModelPropertiesBaseData> data;
  float speed = 1.5f;

private:
  bool m_checkForOptimizedTransformHirarchy = true;
};
