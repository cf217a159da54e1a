#pragma once

// Packs of scenarios for the player's progression, and the pack list as the
// content holds it.

#include <string_view>
#include <vector>

#include "casedata/base/IIdentifier.h"
#include "casedata/base/Record.h"
#include "platform/core/Reflectable.h"
#include "platform/core/TypeRegistry.h"

// A pack of scenarios for the player's progression. Plain properties.
class ScenarioPack : public platform::Reflectable, public virtual IIdentifier {
public:
  ScenarioPack() = default;
  ~ScenarioPack() override = default;

  // The pack id; the progression stores its scores under it.
  const Str& ID() const override { return m_id; }
  void SetID(Str value) { m_id = std::move(value); }
  const Str& Name() const { return m_name; }
  void SetName(Str value) { m_name = std::move(value); }
  const Str& Description() const { return m_description; }
  void SetDescription(Str value) { m_description = std::move(value); }
  // The scenarios of the pack, in order.
  const std::vector<Str>& ScenarioIDs() const { return m_scenarioIDs; }
  std::vector<Str>& ScenarioIDs() { return m_scenarioIDs; }
  void SetScenarioIDs(std::vector<Str> value) { m_scenarioIDs = std::move(value); }
  const std::vector<Str>& Categories() const { return m_categories; }
  std::vector<Str>& Categories() { return m_categories; }
  void SetCategories(std::vector<Str> value) { m_categories = std::move(value); }

  static void Describe(platform::TypeModule& m);

private:
  Str m_id;
  Str m_name;
  Str m_description;
  std::vector<Str> m_scenarioIDs;
  std::vector<Str> m_categories;
};

// One pack list as the content holds it.
class ScenarioPackContainer : public platform::Reflectable {
public:
  ScenarioPackContainer() = default;
  ~ScenarioPackContainer() override = default;

  const std::vector<Ptr<ScenarioPack>>& Packs() const { return m_packs; }
  std::vector<Ptr<ScenarioPack>>& Packs() { return m_packs; }
  void SetPacks(std::vector<Ptr<ScenarioPack>> value) { m_packs = std::move(value); }

  // Reads a pack list from its JSON form: an object whose "Packs" holds pack
  // objects with "ID", "Name", "Description" (texts) and "ScenarioIDs",
  // "Categories" (lists of texts). An absent key keeps the default, a null
  // list gives an empty list, a null text or pack is absent (a null pack is
  // left out), unknown keys are ignored. Text that is not JSON, or a value
  // of the wrong type, fails with KovantException naming the place
  // ("Packs[1].ScenarioIDs[0]").
  static Ptr<ScenarioPackContainer> FromJson(std::string_view json);

  static void Describe(platform::TypeModule& m);

private:
  std::vector<Ptr<ScenarioPack>> m_packs;
};
