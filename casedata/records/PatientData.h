#pragma once

// PatientData: the patient of a case, its values and stay record; with random
// patient ranges and case-file entries.

#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "casedata/base/NotifierList.h"
#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"
#include "casedata/records/ActionInterfaces.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/CaseEnums.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/GameDataEntries.h"
#include "casedata/records/LabData.h"
#include "casedata/records/RangedData.h"
#include "platform/core/Reflectable.h"
#include "platform/core/TypeRegistry.h"
#include "scripting/qsl/Value.h"

class GameData;
class MedicalData;

// The ranges from which a new patient's age, weight, height and arrival
// time are drawn (whole numbers: only Min and Max of each are set).
// Change-notified.
class RandomPatientData : public NotifyingRecord {
public:
  // Weight 60..80, Height 160..180, Age 20..35, TimeTillERArrival 300..1200.
  RandomPatientData();
  ~RandomPatientData() override = default;

  const Ptr<RangedData>& Weight() const { return m_weight; }
  void SetWeight(Ptr<RangedData> value) { SetAndNotify(m_weight, std::move(value), "Weight"); }
  const Ptr<RangedData>& Height() const { return m_height; }
  void SetHeight(Ptr<RangedData> value) { SetAndNotify(m_height, std::move(value), "Height"); }
  const Ptr<RangedData>& Age() const { return m_age; }
  void SetAge(Ptr<RangedData> value) { SetAndNotify(m_age, std::move(value), "Age"); }
  const Ptr<RangedData>& TimeTillERArrival() const { return m_timeTillERArrival; }
  void SetTimeTillERArrival(Ptr<RangedData> value) {
    SetAndNotify(m_timeTillERArrival, std::move(value), "TimeTillERArrival");
  }

  static void Describe(platform::TypeModule& m);

private:
  Ptr<RangedData> m_weight;
  Ptr<RangedData> m_height;
  Ptr<RangedData> m_age;
  Ptr<RangedData> m_timeTillERArrival;
};

// A pre-authored entry of the patient's case file. Plain properties.
class CaseFileEntry : public platform::Reflectable, public virtual ICaseFileEntry {
public:
  // A new, empty result; everything else at its default.
  CaseFileEntry();
  ~CaseFileEntry() override = default;

  const Str& ID() const override { return m_id; }
  void SetID(Str value) { m_id = std::move(value); }
  const Str& Name() const override { return m_name; }
  void SetName(Str value) { m_name = std::move(value); }
  Ptr<ActionResult> Result() const override { return m_result; }
  void SetResult(Ptr<ActionResult> value) { m_result = std::move(value); }
  ActionStates State() const override { return m_state; }
  void SetState(ActionStates value) { m_state = value; }
  Practitioners Practitioner() const override { return m_practitioner; }
  void SetPractitioner(Practitioners value) { m_practitioner = value; }
  int StartTime() const override { return m_startTime; }
  void SetStartTime(int value) { m_startTime = value; }
  ActionTypes ActionType() const override { return m_actionType; }
  void SetActionType(ActionTypes value) { m_actionType = value; }

  static void Describe(platform::TypeModule& m);

private:
  Str m_id;
  Str m_name;
  Ptr<ActionResult> m_result;
  ActionStates m_state = ActionStates::None;
  Practitioners m_practitioner = Practitioners::None;
  int m_startTime = 0;
  ActionTypes m_actionType = ActionTypes::None;
};

// The patient of a case: identity, texts, patient values (Stats), the stay
// record and the living state. Change-notified properties.
//
// Patient values are found by id, ordinally; the first entry with an id
// counts. Weight, Height and Age are the whole parts of the numeric values
// "Weight", "Height" and "Age".
class PatientData : public NotifyingRecord {
public:
  // The living state.
  enum class AliveState { Alive = 0, Resuscitated = 1, Dead = 2 };
  using CaseFileEntries = NotifierList<Ptr<CaseFileEntry>>;

  // Gender Random, MTS 1, no values, no history images, new random ranges,
  // MedicalHistory "Kein Informationen vorhanden.", alive, state machines
  // active, conscious, a new stay record.
  PatientData();
  ~PatientData() override = default;

  const Str& PatientID() const { return m_patientID; }
  void SetPatientID(Str value) { SetAndNotify(m_patientID, std::move(value), "PatientID"); }
  const Str& FirstName() const { return m_firstName; }
  void SetFirstName(Str value) { SetAndNotify(m_firstName, std::move(value), "FirstName"); }
  const Str& LastName() const { return m_lastName; }
  void SetLastName(Str value) { SetAndNotify(m_lastName, std::move(value), "LastName"); }
  const Str& ModelID() const { return m_modelID; }
  void SetModelID(Str value) { SetAndNotify(m_modelID, std::move(value), "ModelID"); }
  Genders Gender() const { return m_gender; }
  void SetGender(Genders value) { SetAndNotify(m_gender, value, "Gender"); }

  // The whole parts (toward zero) of the numeric values "Weight", "Height"
  // and "Age"; KovantException when there is no such value or it is a text.
  int Weight() const;
  int Height() const;
  int Age() const;
  // The catalogue inside GameData; null while GameData is null.
  Ptr<::MedicalData> MedData() const;

  // The game data the patient was set up with; stored in full.
  const Ptr<::GameData>& GameData() const { return m_gameData; }
  // Reports "MedData", then "GameData".
  void SetGameData(Ptr<::GameData> value);
  // Game seconds until the patient reaches the department, drawn by
  // InitPatient.
  int TimeTillERArrival() const { return m_timeTillERArrival; }
  void SetTimeTillERArrival(int value) { SetAndNotify(m_timeTillERArrival, value, "TimeTillERArrival"); }
  // Triage category.
  int MTS() const { return m_mts; }
  void SetMTS(int value) { SetAndNotify(m_mts, value, "MTS"); }
  const Str& Medication() const { return m_medication; }
  void SetMedication(Str value) { SetAndNotify(m_medication, std::move(value), "Medication"); }
  const Str& MedicalHistory() const { return m_medicalHistory; }
  void SetMedicalHistory(Str value) { SetAndNotify(m_medicalHistory, std::move(value), "MedicalHistory"); }
  // Text templates, expanded when the patient takes the case; the stored
  // text keeps its placeholders.
  const Str& HandoverText() const { return m_handoverText; }
  void SetHandoverText(Str value) { SetAndNotify(m_handoverText, std::move(value), "HandoverText"); }
  const Str& ShortInfo() const { return m_shortInfo; }
  void SetShortInfo(Str value) { SetAndNotify(m_shortInfo, std::move(value), "ShortInfo"); }
  // Ids of the images of the medical history.
  const NotifierList<Str>& HistoryImages() const { return m_historyImages; }
  void SetHistoryImages(NotifierList<Str> value) { SetAndNotify(m_historyImages, std::move(value), "HistoryImages"); }
  // The ranges InitPatient draws Age, Weight, Height and the arrival time
  // from; a new set from the constructor. A patient's case copy may hold
  // its prototype's set (ShareRandomDataOf): the const getter reads it as
  // it is, and the non-const one, the way to write it, first gives this
  // patient a full copy of its own, so a write through it never reaches
  // another patient or the prototype.
  Ptr<const RandomPatientData> RandomData() const { return m_randomData; }
  const Ptr<RandomPatientData>& RandomData();
  // Stores the caller's set itself: a set of its own (unless it is the one
  // held already), written in place from then on.
  void SetRandomData(Ptr<RandomPatientData> value) {
    if (value != m_randomData) m_randomDataShared.store(false, std::memory_order_relaxed);
    SetAndNotify(m_randomData, std::move(value), "RandomData");
  }
  // Lets this patient, a full copy of source made just now, hold source's
  // random data in place of its own copy of it; both then copy before
  // their next write (the non-const RandomData). It does so only when
  // nothing but source (and copies sharing it) holds source's set and
  // ranges, so nothing can tell the sharing from the copy. True when it
  // shares.
  bool ShareRandomDataOf(const PatientData& source);
  // True while the random data may be held by another patient too.
  bool SharesRandomData() const { return m_randomDataShared.load(std::memory_order_relaxed); }
  // Pre-authored case-file entries; null until set.
  const platform::NullableList<CaseFileEntries>& ExistingCaseFileEntries() const { return m_existingCaseFileEntries; }
  void SetExistingCaseFileEntries(platform::NullableList<CaseFileEntries> value) {
    SetAndNotify(m_existingCaseFileEntries, std::move(value), "ExistingCaseFileEntries");
  }
  // The patient values: numeric ones are LabData, text ones TextLabData. A
  // list handed to SetStats is taken as it is (entries are not cloned).
  const std::vector<Ptr<TextLabData>>& Stats() const { return m_stats; }
  // Reports "Weight", "Height", "Age", "LabResults", "VitalSigns", then
  // "Stats".
  void SetStats(std::vector<Ptr<TextLabData>> value);
  // The numeric values, in list order (a new list on each call).
  std::vector<Ptr<LabData>> LabResults() const;
  // The stay record; a new one from the constructor, replaced only by a
  // restore.
  const Ptr<ERHistory>& History() const { return m_history; }
  void SetHistory(Ptr<ERHistory> value) { SetAndNotify(m_history, std::move(value), "History"); }
  SkinColors SkinColor() const { return m_skinColor; }
  void SetSkinColor(SkinColors value) { SetAndNotify(m_skinColor, value, "SkinColor"); }
  AliveState Alive() const { return m_alive; }
  void SetAlive(AliveState value) { SetAndNotify(m_alive, value, "Alive"); }
  bool NeedsResuscitation() const { return m_needsResuscitation; }
  void SetNeedsResuscitation(bool value) { SetAndNotify(m_needsResuscitation, value, "NeedsResuscitation"); }
  // Spelled as the stored element "IsConcious".
  bool IsConcious() const { return m_isConcious; }
  void SetIsConcious(bool value) { SetAndNotify(m_isConcious, value, "IsConcious"); }
  // The numeric values of category VitalSign, in order (a new list).
  std::vector<Ptr<LabData>> VitalSigns() const;
  // The case engine advances the machines only while this is true.
  bool StateMachinesActive() const { return m_stateMachinesActive; }
  void SetStateMachinesActive(bool value) { SetAndNotify(m_stateMachinesActive, value, "StateMachinesActive"); }

  // Gives a patient taken from a case prototype its name and its concrete
  // values: name and gender from the name entry, the game data, every
  // template value of the catalogue whose id the patient lacks (a clone),
  // TimeTillERArrival drawn from its range, the norm and clamp ranges of
  // "Age", "Weight" and "Height" set to the random ranges, then a new draw
  // of every numeric value. Fails with KovantException naming what is
  // missing: before any change when the name entry, the game data, its
  // catalogue or a random range is missing; after the template step (which
  // stays done, as does the arrival time) when "Age", "Weight" or "Height"
  // is not a numeric value with a clamp range.
  void InitPatient(const Ptr<PatientNameData>& name, const Ptr<::GameData>& gameData);
  // The value with this id: a single for a numeric value, the text of a text
  // value; null when there is none.
  qsl::Value GetMedData(const Str& id) const;
  // The same, telling a missing value (false) from a text value without
  // text (true, null).
  bool TryGetMedData(std::string_view id, qsl::Value& out) const;
  // Sets the value with this id: a numeric value takes a single (through its
  // setter, which clamps it), a text value a text. KovantException "ID [id]
  // does not exist" when there is none, "Wrong type: <type> Expected: float"
  // (or "string") for any other value, null included; the entry then stays
  // as it was.
  void SetMedDataID(const Str& id, const qsl::Value& value);
  // What a look-up of the value found last by id reads: its entry in the
  // list, the value and its id's text (null where there is none), for a
  // caller that asks for memory ahead of the next look-up. Nothing is read
  // through these addresses; they may be stale once the list changes.
  std::array<const void*, 4> LookupMemory() const;
  // Does nothing.
  void AdministerMedicine();
  // FirstName + " " + LastName + " (" + Age + ")".
  std::string ToString() const;

  static void Describe(platform::TypeModule& m);

private:
  // The first entry with this id, or null.
  Ptr<TextLabData> FindStat(const Str& id) const;
  // The first numeric entry with this id, or null.
  Ptr<LabData> FindNumericStat(const Str& id) const;
  int WholeValue(const char* id) const;

  Str m_patientID;
  Str m_firstName;
  Str m_lastName;
  Str m_modelID;
  Genders m_gender = Genders::Random;
  Ptr<::GameData> m_gameData;
  int m_timeTillERArrival = 0;
  int m_mts = 1;
  Str m_medication;
  Str m_medicalHistory;
  Str m_handoverText;
  Str m_shortInfo;
  NotifierList<Str> m_historyImages;
  // The stored set as it is, for the type registry (the XML form and the
  // full copy only read it).
  const Ptr<RandomPatientData>& KeptRandomData() const { return m_randomData; }

  Ptr<RandomPatientData> m_randomData;
  // Set on both sides when ShareRandomDataOf shares; cleared when this
  // patient takes a set of its own. Atomic: the prototype's flag is set by
  // the copy, which may run on a worker thread while the main thread reads
  // the prototype.
  mutable std::atomic<bool> m_randomDataShared{false};
  platform::NullableList<CaseFileEntries> m_existingCaseFileEntries;
  std::vector<Ptr<TextLabData>> m_stats;
  // The positions of the values by the hash of their id, sorted by hash and
  // then position, made for the list as it was (its storage and length) and
  // made again when the list is another: a look-up by id reads a few values
  // instead of every value before the one it wants. Not stored, not copied.
  //
  // It also remembers the last value a look-up found as the first of the
  // positions of its hash: while the index stands and that value still has
  // the id, a look-up with the same hash answers it without the search (the
  // search would test it first and stop there). The game asks for the same
  // few values every second.
  struct StatIndex {
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    const Ptr<TextLabData>* data = nullptr;
    std::size_t size = 0;
    std::vector<std::pair<std::size_t, std::size_t>> byHash;
    std::size_t lastHash = 0;
    std::size_t lastPos = kNone;
    StatIndex() = default;
    // A copy starts empty: it is made for its own list on first use.
    StatIndex(const StatIndex&) noexcept {}
    StatIndex& operator=(const StatIndex&) noexcept {
      Forget();
      return *this;
    }
    void Forget() {
      data = nullptr;
      size = 0;
      byHash.clear();
      lastPos = kNone;
    }
    bool Stands(const std::vector<Ptr<TextLabData>>& list) const {
      return data == list.data() && size == list.size();
    }
    // Made for the list: the hash of every value's id as it is now.
    void Make(const std::vector<Ptr<TextLabData>>& list);
    // The value appended last to a list the index stood for joins it, as
    // Make would place it: after the earlier positions of its hash.
    void Append(const std::vector<Ptr<TextLabData>>& list);
  };
  // The first value whose id is `id` (its entry in the list), or null.
  const Ptr<TextLabData>* FindStatById(std::string_view id) const;
  mutable StatIndex m_statIndex;
  Ptr<ERHistory> m_history;
  SkinColors m_skinColor = SkinColors::Unchanged;
  AliveState m_alive = AliveState::Alive;
  bool m_needsResuscitation = false;
  bool m_isConcious = true;
  bool m_stateMachinesActive = true;
};

namespace casedata_detail {
// Registers PatientData::AliveState.
void DescribeAliveState(platform::TypeModule& m);
}  // namespace casedata_detail
