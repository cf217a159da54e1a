/*
 * Builds a pack container from JSON text and registers the pack types. FromJson parses the text,
 * checks the root and hands each pack object to ReadPack, which uses the text and list readers for
 * the single members. The place of a value is passed down as a string, so an error deep inside can
 * name it. Any failure throws before the container is returned, so a caller gets a whole list or
 * none.
 */
#include "casedata/records/ScenarioPack.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/base/KovantException.h"
#include "platform/core/Exception.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"

using Json = nlohmann::json;

namespace {

constexpr const char* kFailure = "Could not read the scenario pack list: ";

// For a number under "ID" in the second entry the message ends in "Packs[1].ID must be a string,
// not number."
[[noreturn]] void WrongType(const std::string& where, const char* wanted, const Json& found) {
  throw KovantException(platform::Concat(kFailure, where, " must be ", wanted, ", not ", found.type_name(), "."));
}

// A text member: nothing when the key is absent, a null text for null.
std::optional<Str> ReadText(const Json& object, const char* key, const std::string& where) {
  // Two levels of optional keep the cases apart: an empty outer value makes the caller skip the
  // setter, while an outer value holding a null text makes it store that null.
  auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  if (it->is_null()) return Str();
  if (!it->is_string()) WrongType(where + "." + key, "a string", *it);
  return Str(it->get<std::string>());
}

// A list of texts: absent keeps `out`, null gives an empty list, null items
// stay null.
void ReadTexts(const Json& object, const char* key, const std::string& where, std::vector<Str>& out) {
  auto it = object.find(key);
  if (it == object.end()) return;
  // Clearing comes after the check for a missing key, so only a key that is present, even with
  // null, replaces what the list held.
  out.clear();
  if (it->is_null()) return;
  const std::string place = where + "." + key;
  if (!it->is_array()) WrongType(place, "an array of strings", *it);
  for (std::size_t i = 0; i < it->size(); ++i) {
    const Json& item = (*it)[i];
    // A null item keeps its slot, so the items after it keep their positions.
    if (item.is_null()) out.emplace_back(std::nullopt);
    else if (item.is_string()) out.emplace_back(item.get<std::string>());
    else WrongType(platform::Concat(place, "[", std::to_string(i), "]"), "a string", item);
  }
}

Ptr<ScenarioPack> ReadPack(const Json& object, const std::string& where) {
  if (!object.is_object()) WrongType(where, "an object", object);
  auto pack = std::make_shared<ScenarioPack>();
  if (auto id = ReadText(object, "ID", where)) pack->SetID(*id);
  if (auto name = ReadText(object, "Name", where)) pack->SetName(*name);
  if (auto description = ReadText(object, "Description", where)) pack->SetDescription(*description);
  // The non-const getters hand out the pack's own lists, which are filled in place.
  ReadTexts(object, "ScenarioIDs", where, pack->ScenarioIDs());
  ReadTexts(object, "Categories", where, pack->Categories());
  return pack;
}

}  // namespace

Ptr<ScenarioPackContainer> ScenarioPackContainer::FromJson(std::string_view json) {
  Json root;
  try {
    root = Json::parse(json.begin(), json.end());
  } catch (const Json::exception& e) {
    // The parser's error becomes the inner exception, so callers need to catch only
    // KovantException for bad JSON.
    throw KovantException(platform::Concat(kFailure, e.what()), platform::ToInner(e));
  }
  if (!root.is_object()) WrongType("the root", "an object", root);
  auto container = std::make_shared<ScenarioPackContainer>();
  auto packs = root.find("Packs");
  if (packs == root.end() || packs->is_null()) return container;
  if (!packs->is_array()) WrongType("Packs", "an array of pack objects", *packs);
  for (std::size_t i = 0; i < packs->size(); ++i) {
    const Json& item = (*packs)[i];
    // Skipped entries still count in i, so places refer to the JSON array and not to the resulting
    // list: in [null, {"ID": 5}] the error names Packs[1], though that pack would have been stored
    // at index 0.
    if (item.is_null()) continue;
    container->m_packs.push_back(ReadPack(item, platform::Concat("Packs[", std::to_string(i), "]")));
  }
  return container;
}

void ScenarioPack::Describe(platform::TypeModule& m) {
  using List = const std::vector<Str>& (ScenarioPack::*)() const;
  // The casts choose the const getter of each list, as the name alone fits two overloads.
  m.Class<ScenarioPack>("ScenarioPack")
      .Namespace(casedata_base::kDataNamespace)
      .Property("ID", &ScenarioPack::ID, &ScenarioPack::SetID)
      .Property("Name", &ScenarioPack::Name, &ScenarioPack::SetName)
      .Property("Description", &ScenarioPack::Description, &ScenarioPack::SetDescription)
      .Property("ScenarioIDs", static_cast<List>(&ScenarioPack::ScenarioIDs), &ScenarioPack::SetScenarioIDs)
      .Property("Categories", static_cast<List>(&ScenarioPack::Categories), &ScenarioPack::SetCategories);
}

void ScenarioPackContainer::Describe(platform::TypeModule& m) {
  m.Class<ScenarioPackContainer>("ScenarioPackContainer")
      .Namespace(casedata_base::kDataNamespace)
      .Property("Packs",
                static_cast<const std::vector<Ptr<ScenarioPack>>& (ScenarioPackContainer::*)() const>(
                    &ScenarioPackContainer::Packs),
                &ScenarioPackContainer::SetPacks);
}
