#pragma once

// The saved appearance of a character model: its appearance indices and skin
// colour.

#include "baselib/BaseTypes.h"
#include "platform/core/Reflectable.h"
#include "platform/engine/Color.h"

// The appearance indices of a model. They are carried and copied; nothing
// here draws from them yet.
class ModelPropertiesBaseData : public platform::Reflectable {
public:
  int bodyIndex = -1;
  int shoeIndex = -1;
  int topsIndex = -1;
  int bottomsIndex = -1;
  int hatsIndex = -1;
  int eyewearIndex = -1;
};

// A skin colour with the range its saturation is drawn from.
class SkinValue : public platform::Reflectable {
public:
  platform::engine::Color color;
  float MaxSaturation = 0.0f;
  float MinSaturation = 0.0f;
};

// The appearance of a character model: the indices and a skin colour.
class ModelPropertiesData : public ModelPropertiesBaseData {
public:
  Ptr<SkinValue> skinColor;
  ModelPropertiesData() = default;
  // Copies the six indices of other (no skin colour).
  explicit ModelPropertiesData(const ModelPropertiesBaseData& other);
};
