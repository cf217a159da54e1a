#pragma once

// ScenarioData: one playable level, its spawned cases, scripts, objectives
// and condition/action tree.

#include <string>
#include <vector>

#include "casedata/base/NotifierList.h"
#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/GameData.h"
#include "casedata/records/LevelObjective.h"
#include "casedata/records/ScenarioConditionData.h"
#include "platform/core/TypeRegistry.h"
#include "scripting/qsl/QSLCode.h"

// One case a scenario spawns, by the name the content loader knows it
// under. Change-notified.
class SpawnData : public NotifyingRecord {
public:
  SpawnData() = default;
  explicit SpawnData(Str caseName) { SetCase(std::move(caseName)); }
  ~SpawnData() override = default;

  const Str& Case() const { return m_case; }
  void SetCase(Str value) { SetAndNotify(m_case, std::move(value), "Case"); }

  static void Describe(platform::TypeModule& m);

private:
  Str m_case;
};

// One playable level ("ScenarioData", a scenario file "<id>.sce"): which
// cases walk in and how often, which patients lie in beds at the start, its
// scripts, its level objectives and its condition/action tree. Setters are
// change-notified (through InfoData); ScenarioActions is a plain public
// field. The scenario run marks conditions processed and prunes the tree of
// the record it was handed; a new read gives a fresh record.
class ScenarioData : public InfoData {
public:
  using Spawns = NotifierList<Ptr<SpawnData>>;

  // The top level of the condition/action tree.
  std::vector<Ptr<ScenarioConditionEventPair>> ScenarioActions;

  // Empty lists, three new empty scripts, TimeBetweenSpawns 10,
  // Localization "de_de".
  ScenarioData();
  ~ScenarioData() override = default;

  // Cases the automatic spawner draws from; none spawn by themselves when
  // it is empty.
  const Spawns& Cases() const { return m_cases; }
  Spawns& Cases() { return m_cases; }
  void SetCases(Spawns value) { SetAndNotify(m_cases, std::move(value), "Cases"); }
  const NotifierList<Ptr<GameData::Quest>>& Quests() const { return m_quests; }
  NotifierList<Ptr<GameData::Quest>>& Quests() { return m_quests; }
  void SetQuests(NotifierList<Ptr<GameData::Quest>> value) { SetAndNotify(m_quests, std::move(value), "Quests"); }
  // Cases placed lying in a bed when the scenario starts, in order.
  const Spawns& SpawnInBed() const { return m_spawnInBed; }
  Spawns& SpawnInBed() { return m_spawnInBed; }
  void SetSpawnInBed(Spawns value) { SetAndNotify(m_spawnInBed, std::move(value), "SpawnInBed"); }
  // Run once at the start when its text is not empty.
  const Ptr<QSLCode>& QSL_Start() const { return m_qslStart; }
  void SetQSL_Start(Ptr<QSLCode> value) { SetAndNotify(m_qslStart, std::move(value), "QSL_Start"); }
  // Run on every scenario tick, before the condition/action pairs.
  const Ptr<QSLCode>& QSL_Update() const { return m_qslUpdate; }
  void SetQSL_Update(Ptr<QSLCode> value) { SetAndNotify(m_qslUpdate, std::move(value), "QSL_Update"); }
  // Stored; not run by the game.
  const Ptr<QSLCode>& QSL_End() const { return m_qslEnd; }
  void SetQSL_End(Ptr<QSLCode> value) { SetAndNotify(m_qslEnd, std::move(value), "QSL_End"); }
  // Hospital incidents start with the scenario.
  bool Incidents() const { return m_incidents; }
  void SetIncidents(bool value) { SetAndNotify(m_incidents, value, "Incidents"); }
  // The spawner picks the next case at random; else in order, cyclically.
  bool RandomSpawn() const { return m_randomSpawn; }
  void SetRandomSpawn(bool value) { SetAndNotify(m_randomSpawn, value, "RandomSpawn"); }
  bool SpawnStressController() const { return m_spawnStressController; }
  void SetSpawnStressController(bool value) { SetAndNotify(m_spawnStressController, value, "SpawnStressController"); }
  // The objectives that decide win and loss.
  const std::vector<Ptr<LevelObjective>>& LevelObjectives() const { return m_levelObjectives; }
  std::vector<Ptr<LevelObjective>>& LevelObjectives() { return m_levelObjectives; }
  void SetLevelObjectives(std::vector<Ptr<LevelObjective>> value) {
    SetAndNotify(m_levelObjectives, std::move(value), "LevelObjectives");
  }
  // Game seconds between two automatic spawns.
  int TimeBetweenSpawns() const { return m_timeBetweenSpawns; }
  void SetTimeBetweenSpawns(int value) { SetAndNotify(m_timeBetweenSpawns, value, "TimeBetweenSpawns"); }
  // Language of the scenario, compared ordinally with the configured one.
  const Str& Localization() const { return m_localization; }
  void SetLocalization(Str value) { SetAndNotify(m_localization, std::move(value), "Localization"); }

  static void Describe(platform::TypeModule& m);

private:
  Spawns m_cases;
  NotifierList<Ptr<GameData::Quest>> m_quests;
  Spawns m_spawnInBed;
  Ptr<QSLCode> m_qslStart;
  Ptr<QSLCode> m_qslUpdate;
  Ptr<QSLCode> m_qslEnd;
  bool m_incidents = false;
  bool m_randomSpawn = false;
  bool m_spawnStressController = false;
  std::vector<Ptr<LevelObjective>> m_levelObjectives;
  int m_timeBetweenSpawns = 0;
  Str m_localization;
};
