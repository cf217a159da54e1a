#pragma once

// Scenario packs as the game's data objects, authored as content or made from
// the pack list.

#include <vector>

#include "casedata/base/Record.h"
#include "casedata/records/ScenarioPack.h"

// The run-time record of one scenario pack.
struct ScenarioPackData {
  Str ID;
  Str Name;
  Str Author;
  Str CreationDate;
  Str Version;
  Str Description = std::string("No Disciption provided");
  // The scenario ids in play order.
  std::vector<Str> Scenarios;
  std::vector<Str> Categories;

  ScenarioPackData() = default;
  // From the pack list's record: ID, Name, Scenarios (its ScenarioIDs),
  // Categories and Description (an absent one replaces the default) are
  // copied; Author, CreationDate and Version stay unset.
  explicit ScenarioPackData(const ::ScenarioPack& pack);
};

namespace KOVANT {

// A scenario pack as a data object of the game: authored as content or made
// at run time from the pack list (one per pack of the loaded list).
class ScenarioPack {
public:
  ScenarioPack() : Data(std::make_shared<ScenarioPackData>()) {}
  explicit ScenarioPack(Ptr<ScenarioPackData> data) : Data(std::move(data)) {}

  Ptr<ScenarioPackData> Data;
};

}  // namespace KOVANT
