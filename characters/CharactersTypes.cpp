/*
 * Describes the character records, enumerations and components to the type registry, which the XML
 * reader and writer of the colour asset work from. Registry() is the way in: its first call adds
 * the base library's types and then this module, and later calls just return the shared registry.
 * Engine colours are not registered here themselves; getter and setter pairs swap each one for a
 * ColorRecord on the way out and back on the way in. The names given here are the stored names, so
 * renaming one changes what existing data must contain.
 */
#include "characters/CharactersTypes.h"

#include <mutex>

#include "baselib/BaseLibTypes.h"
#include "characters/Character.h"
#include "characters/ColorCombinationsData.h"
#include "characters/ModelDefintion.h"
#include "characters/ModelManager.h"
#include "characters/ModelProperties.h"
#include "characters/ModelPropertiesData.h"
#include "characters/PatientProperties.h"

// Declared at global scope, since inside namespace characters the same line would declare a
// different function.
void RegisterActionTypes(platform::TypeModule& m);

namespace characters {

namespace {

using platform::engine::Color;

// A colour member stored as its record.
template <class C>
auto ColorGetter(Color C::*field) {
  // The lambda keeps the member pointer by value, so it stays valid after ColorGetter returns;
  // each read builds a new record, and changing that record leaves the owner untouched.
  return [field](const C& owner) { return ColorRecord::Of(owner.*field); };
}
template <class C>
auto ColorSetter(Color C::*field) {
  // A missing record comes back as black, because ToColor maps null to it.
  return [field](C& owner, Ptr<ColorRecord>&& value) { owner.*field = ColorRecord::ToColor(value); };
}
template <class C>
auto ColorsGetter(std::vector<Color> C::*field) {
  return [field](const C& owner) { return ColorRecord::OfAll(owner.*field); };
}
template <class C>
auto ColorsSetter(std::vector<Color> C::*field) {
  // Replaces the whole list; a null entry turns black rather than being dropped, so count and
  // positions stay as stored.
  return [field](C& owner, std::vector<Ptr<ColorRecord>>&& value) { owner.*field = ColorRecord::ToColors(value); };
}

}  // namespace

void RegisterTypes(platform::TypeModule& m) {
  // The case records' Genders holds the short name "Genders" in the same
  // registry: this one keeps its full name under a short name of its own.
  m.Enum<Models::Genders>("ModelsGenders", {{Models::Genders::Random, "Random"},
                                            {Models::Genders::Male, "Male"},
                                            {Models::Genders::Female, "Female"}})
      .Namespace(std::string(kCharactersNamespace) + ".Models")
      .FullName(std::string(kCharactersNamespace) + ".Models.Genders");
  m.Enum<AgeTypes>("AgeTypes", {{AgeTypes::Kid, "Kid"},
                                {AgeTypes::Teenage, "Teenage"},
                                {AgeTypes::Grownup, "Grownup"},
                                {AgeTypes::Midage, "Midage"},
                                {AgeTypes::Old, "Old"},
                                {AgeTypes::Senior, "Senior"}})
      .Namespace(kCharactersNamespace);
  m.Enum<BodyTypes>("BodyTypes", {{BodyTypes::Thin, "Thin"}, {BodyTypes::Normal, "Normal"}, {BodyTypes::Big, "Big"}})
      .Namespace(kCharactersNamespace);
  // Stored under the name Color although the C++ type is ColorRecord.
  m.Class<ColorRecord>("Color")
      .Namespace(kCharactersNamespace)
      .Field("r", &ColorRecord::r)
      .Field("g", &ColorRecord::g)
      .Field("b", &ColorRecord::b)
      .Field("a", &ColorRecord::a);
  m.Class<ColorCombination>("ColorCombination")
      .Namespace(kCharactersNamespace)
      .Property("ColorA", ColorGetter(&ColorCombination::ColorA), ColorSetter(&ColorCombination::ColorA))
      .Property("ColorB", ColorGetter(&ColorCombination::ColorB), ColorSetter(&ColorCombination::ColorB));
  m.Class<ColorCombinationsData>("ColorCombinationsData")
      .Namespace(kCharactersNamespace)
      .Field("ColorCombinations", &ColorCombinationsData::ColorCombinations)
      .Property("HairColorsNormal", ColorsGetter(&ColorCombinationsData::HairColorsNormal),
                ColorsSetter(&ColorCombinationsData::HairColorsNormal))
      .Property("HairColorsOld", ColorsGetter(&ColorCombinationsData::HairColorsOld),
                ColorsSetter(&ColorCombinationsData::HairColorsOld));
  // Names the derived record because a pointer to this base can hold one, as the look returned by
  // a model's Data() may.
  m.Class<ModelPropertiesBaseData>("ModelPropertiesBaseData")
      .Namespace(kCharactersNamespace)
      .Include<ModelPropertiesData>()
      .Field("bodyIndex", &ModelPropertiesBaseData::bodyIndex)
      .Field("shoeIndex", &ModelPropertiesBaseData::shoeIndex)
      .Field("topsIndex", &ModelPropertiesBaseData::topsIndex)
      .Field("bottomsIndex", &ModelPropertiesBaseData::bottomsIndex)
      .Field("hatsIndex", &ModelPropertiesBaseData::hatsIndex)
      .Field("eyewearIndex", &ModelPropertiesBaseData::eyewearIndex);
  m.Class<SkinValue>("SkinValue")
      .Namespace(kCharactersNamespace)
      .Property("color", ColorGetter(&SkinValue::color), ColorSetter(&SkinValue::color))
      .Field("MaxSaturation", &SkinValue::MaxSaturation)
      .Field("MinSaturation", &SkinValue::MinSaturation);
  m.Class<ModelPropertiesData>("ModelPropertiesData")
      .Namespace(kCharactersNamespace)
      .Base<ModelPropertiesBaseData>()
      .Field("skinColor", &ModelPropertiesData::skinColor);
  // Instance has no entry, which keeps the live object handle out of the record.
  m.Class<ActiveModelData>("ActiveModelData")
      .Namespace(kCharactersNamespace)
      .Field("ID", &ActiveModelData::ID)
      .Field("AssetBundleName", &ActiveModelData::AssetBundleName)
      .Field("Data", &ActiveModelData::Data);
  m.Class<ModelDefintion>("ModelDefintion")
      .Namespace(kCharactersNamespace)
      .NoFactory()
      .Field("AssetBundleName", &ModelDefintion::AssetBundleName).Save()
      .Field("Gender", &ModelDefintion::Gender).Save()
      .Field("AgeType", &ModelDefintion::AgeType).Save()
      .Field("BodyType", &ModelDefintion::BodyType).Save();
  m.Class<ModelPropertiesBase>("ModelPropertiesBase")
      .Namespace(kCharactersNamespace)
      .NoFactory()
      .Include<ModelProperties, PatientProperties>()
      .Field("Radius", &ModelPropertiesBase::Radius).Save();
  m.Class<ModelProperties>("ModelProperties").Namespace(kCharactersNamespace).NoFactory().Base<ModelPropertiesBase>();
  m.Class<PatientProperties>("PatientProperties").Namespace(kCharactersNamespace).NoFactory().Base<ModelProperties>();
  // Only ActiveModels is listed; PatientModels comes from the scene.
  m.Class<ModelManager>("ModelManager")
      .Namespace(kCharactersNamespace)
      .NoFactory()
      .Field("ActiveModels", &ModelManager::ActiveModels).Save();
  // No fields are listed: Character writes and reads its state in its own Save and Load.
  m.Class<Character>("Character").Namespace(kCharactersNamespace).NoFactory();
  RegisterActionTypes(m);
}

const platform::TypeRegistry& Registry() {
  static std::once_flag once;
  // Runs once even when threads race here, and a throw leaves the flag unset so the next call
  // tries again. Nothing run inside may call Registry(), since it would wait on itself.
  std::call_once(once, [] {
    baselib::EnsureTypesRegistered();
    platform::TypeRegistry::Global().AddModule("characters", &RegisterTypes);
  });
  return platform::TypeRegistry::Global();
}

}  // namespace characters
