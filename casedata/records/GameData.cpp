/*
 * Turns ids into display names, asking the game data's own table first and the medical catalogue
 * second, and registers GameData and its nested Quest type with the type module.
 */
#include "casedata/records/GameData.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"

Str GameData::GetName(const Str& id) const {
  // Has to come before the lookups, which dereference the id. The caller gets this text as if it
  // were a name, not a null.
  if (!id) return std::string("Error: ID is null");
  // An entry in the table ends the search even if the name stored there is null or empty; only an
  // absent id goes on to the catalogue.
  if (const Str* name = ID_Dictionary.Find(*id)) return *name;
  // Without a catalogue there is nothing more to ask.
  if (!m_medicalData) return std::nullopt;
  Str fromCatalogue = m_medicalData->GetName(id);
  // An empty catalogue name is turned into null, and no trace line is written for it.
  if (platform::IsNullOrEmpty(fromCatalogue)) return std::nullopt;
  platform::Trace::Write(platform::Concat("ID is missing in GameData but exists in MedicalData: ", *id));
  return fromCatalogue;
}

void GameData::Quest::Describe(platform::TypeModule& m) {
  // The full name spells out the nesting, with a plus sign between GameData and Quest.
  m.Class<GameData::Quest>("Quest")
      .Namespace(casedata_base::kDataNamespace)
      .FullName(std::string(casedata_base::kDataNamespace) + ".GameData+Quest")
      .Property("ID", &Quest::ID, &Quest::SetID)
      .Property("Name", &Quest::Name, &Quest::SetName)
      .Property("Text", &Quest::Text, &Quest::SetText);
}

void GameData::Describe(platform::TypeModule& m) {
  using Self = GameData;
  // The builder is kept in a variable so that DescribeStamp can add to it between ID_Dictionary
  // and MedicalData.
  auto c = m.Class<GameData>("GameData");
  c.Namespace(casedata_base::kDataNamespace).Field("ID_Dictionary", &Self::ID_Dictionary);
  DescribeStamp(c);
  // The casts choose the const getter of each pair; MedicalData has a single getter and needs
  // none.
  c.Property("MedicalData", &Self::MedicalData, &Self::SetMedicalData)
      .Property("Names", static_cast<const std::vector<Ptr<PatientNameData>>& (Self::*)() const>(&Self::Names),
                &Self::SetNames)
      .Property("Quests", static_cast<const std::vector<Ptr<Quest>>& (Self::*)() const>(&Self::Quests),
                &Self::SetQuests)
      .Property("Trigger", static_cast<const std::vector<Ptr<::Trigger>>& (Self::*)() const>(&Self::Trigger),
                &Self::SetTrigger)
      .Property("LevelObjectives",
                static_cast<const std::vector<Ptr<LevelObjective>>& (Self::*)() const>(&Self::LevelObjectives),
                &Self::SetLevelObjectives)
      .Property("CaseHelpEntries",
                static_cast<const std::vector<Ptr<CaseHelpEntry>>& (Self::*)() const>(&Self::CaseHelpEntries),
                &Self::SetCaseHelpEntries)
      .Property("Trivia", static_cast<const std::vector<Ptr<::Trivia>>& (Self::*)() const>(&Self::Trivia),
                &Self::SetTrivia)
      .Property("URLs", static_cast<const SerializableDictionary<std::string, Str>& (Self::*)() const>(&Self::URLs),
                &Self::SetURLs);
}
