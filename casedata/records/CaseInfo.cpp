/*
 * Describes case catalogue entries and their enums to the type registry, turns entries into
 * readable text and makes entries that share their data. An entry holds pointers to constant
 * blocks, one for InfoData's members and one for those CaseInfo adds; getters read through them
 * and setters go through WriteMember. Sharing an entry therefore means taking over two pointers.
 * ToString follows the same split, with the base part first and the lists after it.
 */
#include "casedata/records/CaseInfo.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"

using platform::Concat;

// Gives null for a value outside the three named ones, so a caller has to test the result before
// making a string of it.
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
  const Texts& t = *m_texts;
  const char* difficulty = DifficultyName(t.difficulty);
  // Without a name the raw number is printed: a difficulty of 7 gives "Anforderung: 7".
  return Concat("Name: ", t.name, "\n\n", "ID: ", t.id, "\n\n", "Anforderung: ",
                difficulty ? std::string(difficulty) : std::to_string(static_cast<int>(t.difficulty)), "\n",
                "Zusammenfassung: ", t.summary, "\n\n");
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

// Takes over the two block pointers and nothing else; the new object has its own NotifyingRecord
// state. Both pointers are needed for SharesMembersWith to hold between the two entries.
Ptr<CaseInfo> CaseInfo::SharingMembersOf(const CaseInfo& info) {
  auto out = std::make_shared<CaseInfo>();
  out->ShareTextsOf(info);
  out->m_lists = info.m_lists;
  return out;
}

std::string CaseInfo::ToString() const {
  // The qualified name calls the base version directly; a plain ToString() would dispatch back to
  // this override without end.
  std::string text = InfoData::ToString() + "\n";
  const Lists& l = *m_lists;
  if (!l.medicalSubareas.empty()) {
    text += "Areas: \n";
    // The semicolon comes after the line break, so areas A and B give "Areas: \nA\n;B\n;".
    for (const auto& area : l.medicalSubareas) text += Concat(area, "\n;");
  }
  if (!l.symptoms.empty()) {
    text += "Symptoms: \n";
    for (const auto& symptom : l.symptoms) text += Concat(symptom, "\n;");
  }
  return text;
}

void CaseInfo::Describe(platform::TypeModule& m) {
  m.Class<CaseInfo>("CaseInfo")
      .Namespace(casedata_base::kDataNamespace)
      .Base<InfoData>()
      .Property("MedicalSubareas", &CaseInfo::MedicalSubareas, &CaseInfo::SetMedicalSubareas)
      .Property("Symptoms", &CaseInfo::Symptoms, &CaseInfo::SetSymptoms)
      .Property("Tags", &CaseInfo::Tags, &CaseInfo::SetTags)
      .Property("Localization", &CaseInfo::Localization, &CaseInfo::SetLocalization);
}
