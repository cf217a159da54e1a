#include "casedata/records/CaseInfo.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"

using platform::Concat;

const char* DifficultyName(Difficulties value) {
  switch (value) {
    case Difficulties::Easy: return "Easy";
    case Difficulties::Medium: return "Medium";
    case Difficulties::Hard: return "Hard";
  }
  return nullptr;
}

namespace casedata_detail {

void DescribeCaseEnums(platform::TypeModule& m) {
  const char* ns = casedata_base::kDataNamespace;
  m.Enum<Difficulties>("Difficulties", {{Difficulties::Easy, "Easy"},
                                        {Difficulties::Medium, "Medium"},
                                        {Difficulties::Hard, "Hard"}})
      .Namespace(ns);
  m.Enum<Consciousness>("Consciousness", {{Consciousness::Unchanged, "Unchanged"},
                                          {Consciousness::PassOut, "PassOut"},
                                          {Consciousness::Regain, "Regain"}})
      .Namespace(ns);
  m.Enum<SkinColors>("SkinColors", {{SkinColors::Unchanged, "Unchanged"},
                                    {SkinColors::Normal, "Normal"},
                                    {SkinColors::Pale, "Pale"},
                                    {SkinColors::Icteric, "Icteric"}})
      .Namespace(ns);
  m.Enum<TextEntries>("TextEntries", {{TextEntries::HelpTextBeginner, "HelpTextBeginner"},
                                      {TextEntries::HelpTextProfessional, "HelpTextProfessional"}})
      .Namespace(ns);
}

}  // namespace casedata_detail

std::string InfoData::ToString() const {
  const char* difficulty = DifficultyName(m_difficulty);
  return Concat("Name: ", m_name, "\n\n", "ID: ", m_id, "\n\n", "Anforderung: ",
                difficulty ? std::string(difficulty) : std::to_string(static_cast<int>(m_difficulty)), "\n",
                "Zusammenfassung: ", m_summary, "\n\n");
}

void InfoData::Describe(platform::TypeModule& m) {
  m.Class<InfoData>("InfoData")
      .Namespace(casedata_base::kDataNamespace)
      .Property("Name", &InfoData::Name, &InfoData::SetName)
      .Property("ID", &InfoData::ID, &InfoData::SetID)
      .Property("Difficulty", &InfoData::Difficulty, &InfoData::SetDifficulty)
      .Property("Summary", &InfoData::Summary, &InfoData::SetSummary)
      .Property("FileName", &InfoData::FileName, &InfoData::SetFileName);
}

CaseInfo::CaseInfo() { SetDifficulty(Difficulties::Easy); }

std::string CaseInfo::ToString() const {
  std::string text = InfoData::ToString() + "\n";
  if (!m_medicalSubareas.empty()) {
    text += "Areas: \n";
    for (const auto& area : m_medicalSubareas) text += Concat(area, "\n;");
  }
  if (!m_symptoms.empty()) {
    text += "Symptoms: \n";
    for (const auto& symptom : m_symptoms) text += Concat(symptom, "\n;");
  }
  return text;
}

void CaseInfo::Describe(platform::TypeModule& m) {
  using List = const std::vector<Str>& (CaseInfo::*)() const;
  m.Class<CaseInfo>("CaseInfo")
      .Namespace(casedata_base::kDataNamespace)
      .Base<InfoData>()
      .Property("MedicalSubareas", static_cast<List>(&CaseInfo::MedicalSubareas), &CaseInfo::SetMedicalSubareas)
      .Property("Symptoms", static_cast<List>(&CaseInfo::Symptoms), &CaseInfo::SetSymptoms)
      .Property("Tags", static_cast<List>(&CaseInfo::Tags), &CaseInfo::SetTags)
      .Property("Localization", &CaseInfo::Localization, &CaseInfo::SetLocalization);
}
