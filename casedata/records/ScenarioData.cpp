/*
 * Gives a new level its starting values and registers the spawn and level records with the type
 * system under their stored names. Most members are bound as getter and setter pairs, so a write
 * through a registered property goes through the same change-notifying setter that code uses.
 */
#include "casedata/records/ScenarioData.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/records/CaseDataTypes.h"
#include "platform/core/TypeModule.h"

void SpawnData::Describe(platform::TypeModule& m) {
  m.Class<SpawnData>("SpawnData")
      .Namespace(casedata_base::kDataNamespace)
      .Property("Case", &SpawnData::Case, &SpawnData::SetCase);
}

// The member initialisers run first and leave TimeBetweenSpawns at 0 and the scripts null; the
// setters then replace them. Each script gets a QSLCode object of its own, so editing one does not
// change the others.
ScenarioData::ScenarioData() {
  SetQSL_Start(std::make_shared<QSLCode>());
  SetQSL_Update(std::make_shared<QSLCode>());
  SetQSL_End(std::make_shared<QSLCode>());
  SetTimeBetweenSpawns(10);
  SetLocalization(std::string("de_de"));
}

void ScenarioData::Describe(platform::TypeModule& m) {
  using S = ScenarioData;
  using Spawns_t = const Spawns& (S::*)() const;
  using Quests_t = const NotifierList<Ptr<GameData::Quest>>& (S::*)() const;
  using Objectives = const std::vector<Ptr<LevelObjective>>& (S::*)() const;
  // The list getters exist in a const and a non-const form; the casts pick the const one, since a
  // bare member pointer would be ambiguous.
  m.Class<S>("ScenarioData")
      .Namespace(casedata_base::kDataNamespace)
      .Base<InfoData>()
      .Field("ScenarioActions", &S::ScenarioActions)
      .Property("Cases", static_cast<Spawns_t>(&S::Cases), &S::SetCases)
      .Property("Quests", static_cast<Quests_t>(&S::Quests), &S::SetQuests)
      .Property("SpawnInBed", static_cast<Spawns_t>(&S::SpawnInBed), &S::SetSpawnInBed)
      .Property("QSL_Start", &S::QSL_Start, &S::SetQSL_Start)
      .Property("QSL_Update", &S::QSL_Update, &S::SetQSL_Update)
      .Property("QSL_End", &S::QSL_End, &S::SetQSL_End)
      .Property("Incidents", &S::Incidents, &S::SetIncidents)
      .Property("RandomSpawn", &S::RandomSpawn, &S::SetRandomSpawn)
      .Property("SpawnStressController", &S::SpawnStressController, &S::SetSpawnStressController)
      .Property("LevelObjectives", static_cast<Objectives>(&S::LevelObjectives), &S::SetLevelObjectives)
      .Property("TimeBetweenSpawns", &S::TimeBetweenSpawns, &S::SetTimeBetweenSpawns)
      .Property("Localization", &S::Localization, &S::SetLocalization);
}
