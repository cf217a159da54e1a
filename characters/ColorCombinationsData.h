#pragma once

// The colour asset of the models: stored colours, matching cloth colour pairs
// and hair colours by age.

#include <string_view>
#include <vector>

#include "baselib/BaseTypes.h"
#include "platform/core/Reflectable.h"
#include "platform/engine/Color.h"

// A colour as stored in data assets and save games: "r", "g", "b", "a"
// (floats from 0 to 1). The engine's Color is a plain value; this record is
// its stored form.
class ColorRecord : public platform::Reflectable {
public:
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  static Ptr<ColorRecord> Of(const platform::engine::Color& c);
  platform::engine::Color ToColor() const { return {r, g, b, a}; }
  // The colour of a stored record; black for none.
  static platform::engine::Color ToColor(const Ptr<ColorRecord>& stored);
  static std::vector<Ptr<ColorRecord>> OfAll(const std::vector<platform::engine::Color>& colors);
  static std::vector<platform::engine::Color> ToColors(const std::vector<Ptr<ColorRecord>>& stored);
};

// Two cloth colours that go together.
class ColorCombination : public platform::Reflectable {
public:
  platform::engine::Color ColorA;
  platform::engine::Color ColorB;
};

// The shared colour asset of the models: cloth colour pairs and hair colours
// of young and of old people.
class ColorCombinationsData : public platform::Reflectable {
public:
  std::vector<Ptr<ColorCombination>> ColorCombinations;
  std::vector<platform::engine::Color> HairColorsNormal;
  std::vector<platform::engine::Color> HairColorsOld;

  // Reads the asset from its XML form ("ColorCombinationsData" root).
  // Broken text raises the serializer's XmlDocumentException with the
  // position.
  static Ptr<ColorCombinationsData> FromXml(std::string_view text);
  std::string ToXml() const;
};
