#pragma once

// GameData: the game data file, with the id-to-name table, catalogue, names,
// quests, triggers and objectives.

#include <string>
#include <vector>

#include "casedata/base/IIdentifier.h"
#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"
#include "casedata/base/SerializableDictionary.h"
#include "casedata/base/VersionData.h"
#include "casedata/records/DataFileStamp.h"
#include "casedata/records/GameDataEntries.h"
#include "casedata/records/LevelObjective.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/Trigger.h"
#include "platform/core/DateTime.h"
#include "platform/core/Reflectable.h"
#include "platform/core/TypeRegistry.h"

// The game data file ("GameData_" + version + ".kgd", root "GameData"): the
// id-to-name table, the catalogue as the patients of this data version see
// it, the patient name pool, quest texts, the defined triggers, level
// objectives, case help entries, trivia and links. Plain setters; the lists
// are plain lists.
class GameData : public DataFileStamp {
public:
  // A quest text; change-notified. The item type of the game data's and the
  // scenarios' quest lists (the game's own quests are another type).
  class Quest : public NotifyingRecord, public virtual IIdentifier {
  public:
    Quest() = default;
    ~Quest() override = default;
    const Str& ID() const override { return m_id; }
    void SetID(Str value) { SetAndNotify(m_id, std::move(value), "ID"); }
    const Str& Name() const { return m_name; }
    void SetName(Str value) { SetAndNotify(m_name, std::move(value), "Name"); }
    const Str& Text() const { return m_text; }
    void SetText(Str value) { SetAndNotify(m_text, std::move(value), "Text"); }
    static void Describe(platform::TypeModule& m);

  private:
    Str m_id;
    Str m_name;
    Str m_text;
  };

  // Display names by id.
  SerializableDictionary<std::string, Str> ID_Dictionary;

  GameData() = default;
  ~GameData() override = default;

  // The medical catalogue of this data version.
  const Ptr<::MedicalData>& MedicalData() const { return m_medicalData; }
  void SetMedicalData(Ptr<::MedicalData> value) { m_medicalData = std::move(value); }
  // Patient name pool (stored only; the game takes names from its name file).
  const std::vector<Ptr<PatientNameData>>& Names() const { return m_names; }
  std::vector<Ptr<PatientNameData>>& Names() { return m_names; }
  void SetNames(std::vector<Ptr<PatientNameData>> value) { m_names = std::move(value); }
  const std::vector<Ptr<GameData::Quest>>& Quests() const { return m_quests; }
  std::vector<Ptr<GameData::Quest>>& Quests() { return m_quests; }
  void SetQuests(std::vector<Ptr<GameData::Quest>> value) { m_quests = std::move(value); }
  // The defined triggers.
  const std::vector<Ptr<::Trigger>>& Trigger() const { return m_trigger; }
  std::vector<Ptr<::Trigger>>& Trigger() { return m_trigger; }
  void SetTrigger(std::vector<Ptr<::Trigger>> value) { m_trigger = std::move(value); }
  const std::vector<Ptr<LevelObjective>>& LevelObjectives() const { return m_levelObjectives; }
  std::vector<Ptr<LevelObjective>>& LevelObjectives() { return m_levelObjectives; }
  void SetLevelObjectives(std::vector<Ptr<LevelObjective>> value) { m_levelObjectives = std::move(value); }
  const std::vector<Ptr<CaseHelpEntry>>& CaseHelpEntries() const { return m_caseHelpEntries; }
  std::vector<Ptr<CaseHelpEntry>>& CaseHelpEntries() { return m_caseHelpEntries; }
  void SetCaseHelpEntries(std::vector<Ptr<CaseHelpEntry>> value) { m_caseHelpEntries = std::move(value); }
  const std::vector<Ptr<::Trivia>>& Trivia() const { return m_trivia; }
  std::vector<Ptr<::Trivia>>& Trivia() { return m_trivia; }
  void SetTrivia(std::vector<Ptr<::Trivia>> value) { m_trivia = std::move(value); }
  // Links by key (stored only).
  const SerializableDictionary<std::string, Str>& URLs() const { return m_urls; }
  SerializableDictionary<std::string, Str>& URLs() { return m_urls; }
  void SetURLs(SerializableDictionary<std::string, Str> value) { m_urls = std::move(value); }

  // "Error: ID is null" for a null id; the name in ID_Dictionary; else the
  // catalogue's name (with a trace line saying the id is missing here), or
  // null when the catalogue has none, an empty one, or there is no catalogue.
  Str GetName(const Str& id) const;

  static void Describe(platform::TypeModule& m);

private:
  Ptr<::MedicalData> m_medicalData;
  std::vector<Ptr<PatientNameData>> m_names;
  std::vector<Ptr<GameData::Quest>> m_quests;
  std::vector<Ptr<::Trigger>> m_trigger;
  std::vector<Ptr<LevelObjective>> m_levelObjectives;
  std::vector<Ptr<CaseHelpEntry>> m_caseHelpEntries;
  std::vector<Ptr<::Trivia>> m_trivia;
  SerializableDictionary<std::string, Str> m_urls;
};
