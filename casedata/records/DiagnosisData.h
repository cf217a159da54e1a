#pragma once

// Diagnoses, as catalogue and case-file entries, and symptoms.

#include <vector>

#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"
#include "casedata/records/ActionInterfaces.h"
#include "platform/core/TypeRegistry.h"

// A diagnosis as a catalogue entry and as a case-file entry. Change-notified;
// Result, State, Practitioner and ActionType are fixed and not stored.
class DiagnosisData : public NotifyingRecord, public virtual ICaseFileEntry, public virtual IKeywords {
public:
  DiagnosisData() = default;
  ~DiagnosisData() override = default;

  const Str& ID() const override { return m_id; }
  void SetID(Str value) { SetAndNotify(m_id, std::move(value), "ID"); }
  const Str& Name() const override { return m_name; }
  void SetName(Str value) { SetAndNotify(m_name, std::move(value), "Name"); }
  // Search words; null until set (a file without them reads as null).
  const KeywordList& Keywords() const override { return m_keywords; }
  void SetKeywords(KeywordList value) override { SetAndNotify(m_keywords, std::move(value), "Keywords"); }
  int StartTime() const override { return m_startTime; }
  void SetStartTime(int value) { SetAndNotify(m_startTime, value, "StartTime"); }

  // Always null.
  Ptr<ActionResult> Result() const override { return nullptr; }
  ActionStates State() const override { return ActionStates::Completed; }
  Practitioners Practitioner() const override { return Practitioners::Doctor; }
  ActionTypes ActionType() const override { return ActionTypes::Diagnosis; }

  static void Describe(platform::TypeModule& m);

private:
  Str m_id;
  Str m_name;
  KeywordList m_keywords;
  int m_startTime = 0;
};

// A symptom; change-notified.
class SymptomData : public NotifyingRecord, public virtual IIdentifier, public virtual IKeywords {
public:
  SymptomData() = default;
  ~SymptomData() override = default;

  const Str& Category() const { return m_category; }
  void SetCategory(Str value) { SetAndNotify(m_category, std::move(value), "Category"); }
  // Search words; null until set (a file without them reads as null).
  const KeywordList& Keywords() const override { return m_keywords; }
  void SetKeywords(KeywordList value) override { SetAndNotify(m_keywords, std::move(value), "Keywords"); }
  const Str& ID() const override { return m_id; }
  void SetID(Str value) { SetAndNotify(m_id, std::move(value), "ID"); }
  const Str& Name() const { return m_name; }
  void SetName(Str value) { SetAndNotify(m_name, std::move(value), "Name"); }

  static void Describe(platform::TypeModule& m);

private:
  Str m_category;
  KeywordList m_keywords;
  Str m_id;
  Str m_name;
};
