#pragma once

// The catalogue entry of a case or scenario (InfoData) and its case form, the
// content of "case.info".

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"
#include "casedata/records/CaseEnums.h"
#include "casedata/records/MadeOnWrite.h"
#include "platform/core/TypeRegistry.h"

// The catalogue entry of a case or scenario: name, id, difficulty, summary
// and the file it was read from. Change-notified properties. Base of
// CaseInfo and ScenarioData.
class InfoData : public NotifyingRecord {
public:
  InfoData() = default;
  ~InfoData() override = default;

  const Str& Name() const { return m_texts->name; }
  void SetName(Str value) { SetText(&Texts::name, std::move(value), "Name"); }
  const Str& ID() const { return m_texts->id; }
  void SetID(Str value) { SetText(&Texts::id, std::move(value), "ID"); }
  Difficulties Difficulty() const { return m_texts->difficulty; }
  void SetDifficulty(Difficulties value) { SetText(&Texts::difficulty, value, "Difficulty"); }
  const Str& Summary() const { return m_texts->summary; }
  void SetSummary(Str value) { SetText(&Texts::summary, std::move(value), "Summary"); }
  // The file the entry was read from (set on scenarios by the loader).
  const Str& FileName() const { return m_texts->fileName; }
  void SetFileName(Str value) { SetText(&Texts::fileName, std::move(value), "FileName"); }

  // "Name: <Name>\n\nID: <ID>\n\nAnforderung: <Difficulty>\nZusammenfassung:
  // <Summary>\n\n" (null texts add nothing).
  virtual std::string ToString() const;

  static void Describe(platform::TypeModule& m);

protected:
  // This entry reads InfoData's members from the block `other` reads,
  // until either side writes.
  void ShareTextsOf(const InfoData& other) { m_texts = other.m_texts; }
  bool SharesTextsWith(const InfoData& other) const { return m_texts == other.m_texts; }

private:
  // The members, in one block that copies of a patient's case share (see
  // CaseInfo::SharingMembersOf); a write takes a block of the entry's own
  // first, so it never shows in another entry.
  struct Texts {
    Str name;
    Str id;
    Difficulties difficulty = Difficulties::Easy;
    Str summary;
    Str fileName;
  };

  // A change-notified write of one member: equal values change nothing.
  template <class Field>
  void SetText(Field Texts::*member, Field value, std::string_view propertyName) {
    if (casedata_detail::WriteMember(m_texts, member, std::move(value))) OnPropertyChanged(propertyName);
  }

  std::shared_ptr<const Texts> m_texts = casedata_detail::EmptyBlock<Texts>();
};

// The case form of InfoData: the content of "case.info" and one entry of
// "CaseList.xml" (a list of these).
class CaseInfo : public InfoData {
public:
  // Difficulty Easy, empty lists, Localization "de_de".
  CaseInfo();
  ~CaseInfo() override = default;

  // A new entry with this entry's members, read from the blocks this entry
  // reads until either side writes: what the full copy gives, without
  // copying the texts.
  static Ptr<CaseInfo> SharingMembersOf(const CaseInfo& info);
  // True while this entry reads all its members from the blocks `other`
  // reads.
  bool SharesMembersWith(const CaseInfo& other) const {
    return SharesTextsWith(other) && m_lists == other.m_lists;
  }

  // The medical subareas the case is filed under.
  const std::vector<Str>& MedicalSubareas() const { return m_lists->medicalSubareas; }
  void SetMedicalSubareas(std::vector<Str> value) {
    SetList(&Lists::medicalSubareas, std::move(value), "MedicalSubareas");
  }
  const std::vector<Str>& Symptoms() const { return m_lists->symptoms; }
  void SetSymptoms(std::vector<Str> value) { SetList(&Lists::symptoms, std::move(value), "Symptoms"); }
  // Labels matched against the tags of beds and doctors.
  const std::vector<Str>& Tags() const { return m_lists->tags; }
  void SetTags(std::vector<Str> value) { SetList(&Lists::tags, std::move(value), "Tags"); }
  // Language of the case.
  const Str& Localization() const { return m_lists->localization; }
  void SetLocalization(Str value) { SetList(&Lists::localization, std::move(value), "Localization"); }

  // InfoData's text, "\n", then "Areas: \n" and each area + "\n;" when there
  // are areas, then "Symptoms: \n" and each symptom + "\n;" when there are
  // symptoms.
  std::string ToString() const override;

  static void Describe(platform::TypeModule& m);

private:
  // CaseInfo's own members, shared as InfoData's are.
  struct Lists {
    std::vector<Str> medicalSubareas;
    std::vector<Str> symptoms;
    std::vector<Str> tags;
    Str localization = std::string("de_de");
  };

  template <class Field>
  void SetList(Field Lists::*member, Field value, std::string_view propertyName) {
    if (casedata_detail::WriteMember(m_lists, member, std::move(value))) OnPropertyChanged(propertyName);
  }

  std::shared_ptr<const Lists> m_lists = casedata_detail::EmptyBlock<Lists>();
};
