/*
 * Converts engine colours to stored records and back, singly or in lists, and reads and writes the
 * colour asset as XML through the characters registry, which swaps the colours by these same
 * conversions.
 */
#include "characters/ColorCombinationsData.h"

#include "characters/CharactersTypes.h"
#include "platform/core/XmlObjectSerializer.h"

Ptr<ColorRecord> ColorRecord::Of(const platform::engine::Color& c) {
  auto stored = std::make_shared<ColorRecord>();
  stored->r = c.r;
  stored->g = c.g;
  stored->b = c.b;
  stored->a = c.a;
  return stored;
}

platform::engine::Color ColorRecord::ToColor(const Ptr<ColorRecord>& stored) {
  return stored ? stored->ToColor() : platform::engine::Color::Black();
}

std::vector<Ptr<ColorRecord>> ColorRecord::OfAll(const std::vector<platform::engine::Color>& colors) {
  std::vector<Ptr<ColorRecord>> stored;
  stored.reserve(colors.size());
  for (const auto& c : colors) stored.push_back(Of(c));
  return stored;
}

std::vector<platform::engine::Color> ColorRecord::ToColors(const std::vector<Ptr<ColorRecord>>& stored) {
  std::vector<platform::engine::Color> colors;
  colors.reserve(stored.size());
  for (const auto& s : stored) colors.push_back(ToColor(s));
  return colors;
}

Ptr<ColorCombinationsData> ColorCombinationsData::FromXml(std::string_view text) {
  return platform::XmlObjectSerializer::ReadText<Ptr<ColorCombinationsData>>(characters::Registry(), text);
}

std::string ColorCombinationsData::ToXml() const {
  // Write is given a shared pointer, which a const this cannot supply, so a copy goes in; it is
  // shallow for ColorCombinations, whose records stay shared with this object.
  auto copy = std::make_shared<ColorCombinationsData>(*this);
  return platform::XmlObjectSerializer::Write(characters::Registry(), copy);
}
