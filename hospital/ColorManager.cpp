/*
 * Builds the three skin tints once, when the manager is constructed, each as a SkinValue of its
 * own.
 */
#include "hospital/ColorManager.h"

#include <memory>

#include "characters/ModelPropertiesData.h"

namespace {

// The maximum comes before the minimum; the pale tint passes 0.5 for both, which leaves its
// saturation no range.
Ptr<SkinValue> Tint(const platform::engine::Color& color, float maxSaturation, float minSaturation) {
  auto tint = std::make_shared<SkinValue>();
  tint->color = color;
  tint->MaxSaturation = maxSaturation;
  tint->MinSaturation = minSaturation;
  return tint;
}

}  // namespace

ColorManager::ColorManager()
    : NormalSkin(Tint({1.0f, 1.0f, 1.0f, 1.0f}, 1.0f, 0.75f)),
      IctericSkin(Tint({1.0f, 1.0f, 0.5882353f, 1.0f}, 1.0f, 0.75f)),
      PaleSkin(Tint({1.0f, 1.0f, 1.0f, 1.0f}, 0.5f, 0.5f)) {}
