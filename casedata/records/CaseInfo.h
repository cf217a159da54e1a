#pragma once

// The catalogue entry of a case or scenario (InfoData) and its case form, the
// content of "case.info".

#include <string>
#include <vector>

#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"
#include "casedata/records/CaseEnums.h"
#include "platform/core/TypeRegistry.h"

// The catalogue entry of a case or scenario: name, id, difficulty, summary
// and the file it was read from. Change-notified properties. Base of
// CaseInfo and ScenarioData.
class InfoData : public NotifyingRecord {
public:
  InfoData() = default;
  ~InfoData() override = default;

  const Str& Name() const { return m_name; }
  void SetName(Str value) { SetAndNotify(m_name, std::move(value), "Name"); }
  const Str& ID() const { return m_id; }
  void SetID(Str value) { SetAndNotify(m_id, std::move(value), "ID"); }
  Difficulties Difficulty() const { return m_difficulty; }
  void SetDifficulty(Difficulties value) { SetAndNotify(m_difficulty, value, "Difficulty"); }
  const Str& Summary() const { return m_summary; }
  void SetSummary(Str value) { SetAndNotify(m_summary, std::move(value), "Summary"); }
  // The file the entry was read from (set on scenarios by the loader).
  const Str& FileName() const { return m_fileName; }
  void SetFileName(Str value) { SetAndNotify(m_fileName, std::move(value), "FileName"); }

  // "Name: <Name>\n\nID: <ID>\n\nAnforderung: <Difficulty>\nZusammenfassung:
  // <Summary>\n\n" (null texts add nothing).
  virtual std::string ToString() const;

  static void Describe(platform::TypeModule& m);

private:
  Str m_name;
  Str m_id;
  Difficulties m_difficulty = Difficulties::Easy;
  Str m_summary;
  Str m_fileName;
};

// The case form of InfoData: the content of "case.info" and one entry of
// "CaseList.xml" (a list of these).
class CaseInfo : public InfoData {
public:
  // Difficulty Easy, empty lists, Localization "de_de".
  CaseInfo();
  ~CaseInfo() override = default;

  // The medical subareas the case is filed under.
  const std::vector<Str>& MedicalSubareas() const { return m_medicalSubareas; }
  std::vector<Str>& MedicalSubareas() { return m_medicalSubareas; }
  void SetMedicalSubareas(std::vector<Str> value) { SetAndNotify(m_medicalSubareas, std::move(value), "MedicalSubareas"); }
  const std::vector<Str>& Symptoms() const { return m_symptoms; }
  std::vector<Str>& Symptoms() { return m_symptoms; }
  void SetSymptoms(std::vector<Str> value) { SetAndNotify(m_symptoms, std::move(value), "Symptoms"); }
  // Labels matched against the tags of beds and doctors.
  const std::vector<Str>& Tags() const { return m_tags; }
  std::vector<Str>& Tags() { return m_tags; }
  void SetTags(std::vector<Str> value) { SetAndNotify(m_tags, std::move(value), "Tags"); }
  // Language of the case.
  const Str& Localization() const { return m_localization; }
  void SetLocalization(Str value) { SetAndNotify(m_localization, std::move(value), "Localization"); }

  // InfoData's text, "\n", then "Areas: \n" and each area + "\n;" when there
  // are areas, then "Symptoms: \n" and each symptom + "\n;" when there are
  // symptoms.
  std::string ToString() const override;

  static void Describe(platform::TypeModule& m);

private:
  std::vector<Str> m_medicalSubareas;
  std::vector<Str> m_symptoms;
  std::vector<Str> m_tags;
  Str m_localization = std::string("de_de");
};
