/*
 * Dresses a model by writing drawn colours into its renderers' materials, and gives its animator a
 * controller on waking. RandomizeMaterials runs the clothing pass and then the hair pass on the
 * renderer lists held by the component; without a colour asset neither does anything. Hair also
 * depends on the age in the ModelDefintion beside this component. The drawn values go to the
 * materials alone and are not written to the appearance record.
 */
#include "characters/ModelPropertiesBase.h"

#include "characters/CharacterRandom.h"
#include "characters/ModelDefintion.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Resources.h"

using platform::Log;
using platform::engine::Color;
using platform::engine::Renderer;

// Later reads return the same object until SetData replaces it, so a change made through the
// pointer is seen by other holders.
Ptr<ModelPropertiesBaseData> ModelPropertiesBase::Data() {
  if (!data) data = std::make_shared<ModelPropertiesBaseData>();
  return data;
}

void ModelPropertiesBase::Awake() {
  UniqueID::Awake();
  if (auto* animator = GetComponentInChildren<platform::engine::Animator>(true))
    animator->SetRuntimeAnimatorController(animtorController);
}

void ModelPropertiesBase::OnDestroy() {
  platform::engine::Resources::UnloadUnusedAssets();
  UniqueID::OnDestroy();
}

void ModelPropertiesBase::RandomizeMaterials() {
  if (!colorCombinationsData) return;
  RandomizeClothing(ClothRenderers);
  RandomizeHairColor(HairRenderers);
}

void ModelPropertiesBase::RandomizeClothing(const std::vector<Renderer*>& renderers) {
  if (renderers.empty() || !colorCombinationsData) return;
  const auto& pairs = colorCombinationsData->ColorCombinations;
  if (pairs.empty()) {
    Log::Error("The colour asset has no colour combinations: the clothes of " + Name() + " keep their colours");
    return;
  }
  // All three draws come before the loop so that the renderers of one outfit match. The upper
  // bound is exclusive: with 4 pairs the index is 0 to 3.
  platform::Random& random = characters::Random();
  const int pattern = random.Next(0, 3);
  const int index = random.Next(0, static_cast<int>(pairs.size()));
  const int swap = random.Next(0, 2);
  const auto& pair = pairs[static_cast<std::size_t>(index)];
  // A null entry in the list gives black for both colours.
  const Color a = pair ? pair->ColorA : Color::Black();
  const Color b = pair ? pair->ColorB : Color::Black();
  for (Renderer* r : renderers) {
    if (r == nullptr) continue;
    auto material = r->GetMaterial();
    if (!material) continue;
    // For a red and blue pair, swap 1 puts blue in A and red in B.
    material->SetColor(CLOTH_PROPERTY_COLOR_A, swap == 1 ? b : a);
    material->SetColor(CLOTH_PROPERTY_COLOR_B, swap == 1 ? a : b);
    material->SetFloat(CLOTH_PROPERTY_PATTERN, static_cast<float>(pattern));
  }
}

void ModelPropertiesBase::RandomizeHairColor(const std::vector<Renderer*>& renderers) {
  if (renderers.empty() || !colorCombinationsData) return;
  Color color = Color::Black();
  if (const auto* definition = GetComponent<ModelDefintion>()) {
    const std::vector<Color>* colors = nullptr;
    switch (definition->AgeType) {
      case AgeTypes::Kid:
      case AgeTypes::Teenage:
      case AgeTypes::Grownup:
      case AgeTypes::Midage:
        colors = &colorCombinationsData->HairColorsNormal;
        break;
      case AgeTypes::Old:
      case AgeTypes::Senior:
        colors = &colorCombinationsData->HairColorsOld;
        break;
    }
    // An age outside the enum leaves colors null, and the hair turns black.
    if (colors != nullptr) {
      if (colors->empty()) {
        Log::Error("The colour asset has no hair colours for the age of " + Name() + ": its hair keeps its colour");
        // Leaves before the loop, so shadow casting is not changed either.
        return;
      }
      color = (*colors)[static_cast<std::size_t>(characters::Random().Next(0, static_cast<int>(colors->size())))];
    }
  }
  for (Renderer* r : renderers) {
    if (r == nullptr) continue;
    if (auto material = r->GetMaterial()) material->SetColor(HAIR_PROPERTY_HAIRCOLOR, color);
    r->SetShadowCasting(platform::engine::ShadowCastingMode::Off);
  }
}
