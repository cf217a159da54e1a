/*
 * Copies a pack list record into the run-time form, field by field.
 */
#include "game/core/ScenarioPackData.h"

ScenarioPackData::ScenarioPackData(const ::ScenarioPack& pack)
    : ID(pack.ID()),
      Name(pack.Name()),
      Description(pack.Description()),
      Scenarios(pack.ScenarioIDs()),
      Categories(pack.Categories()) {}
