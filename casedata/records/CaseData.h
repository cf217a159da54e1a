#pragma once

// CaseData: one authored case as "case.dat" stores it (patient, sub machines,
// ids, triggers, images).

#include <optional>
#include <string>
#include <vector>

#include "casedata/base/NotifierList.h"
#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"
#include "casedata/base/SerializableDictionary.h"
#include "casedata/base/VersionData.h"
#include "casedata/records/ImageInfo.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/Trigger.h"
#include "platform/core/TypeRegistry.h"

class CaseResultData;

// One authored case as stored in "case.dat": the patient, the names of its
// default sub state machines, its own ids and triggers, the arrival type,
// the images and the data version. Change-notified properties. Each patient
// plays its own deep copy; the loaded prototype is never played.
class CaseData : public NotifyingRecord, public virtual ImageContainer {
public:
  using IdTable = SerializableDictionary<std::string, Str>;

  // The global sub state machines Initialize adds to every new case.
  static inline const std::vector<std::string> GLOBAL_SUBSTATES{"KritischeWerte"};

  // A new patient, Name "NoName", Score 100, ArrivalType "AT_Unassisted",
  // empty lists; CaseSpecificIDs, CaseSpecificAnamnesisAnswers, Version and
  // CaseResult null.
  CaseData();
  ~CaseData() override = default;

  const Ptr<PatientData>& Patient() const { return m_patient; }
  void SetPatient(Ptr<PatientData> value) { SetAndNotify(m_patient, std::move(value), "Patient"); }
  // Resource path of the patient's character model.
  const Str& ModelPath() const { return m_modelPath; }
  void SetModelPath(Str value) { SetAndNotify(m_modelPath, std::move(value), "ModelPath"); }
  int TimeTillPatientHistoryAvailable() const { return m_timeTillPatientHistoryAvailable; }
  void SetTimeTillPatientHistoryAvailable(int value) {
    SetAndNotify(m_timeTillPatientHistoryAvailable, value, "TimeTillPatientHistoryAvailable");
  }
  // Names of the default sub state machines the content loader adds.
  const NotifierList<Str>& DefaultSubStateMachines() const { return m_defaultSubStateMachines; }
  NotifierList<Str>& DefaultSubStateMachines() { return m_defaultSubStateMachines; }
  void SetDefaultSubStateMachines(NotifierList<Str> value) {
    SetAndNotify(m_defaultSubStateMachines, std::move(value), "DefaultSubStateMachines");
  }
  int TimeOfCreation() const { return m_timeOfCreation; }
  void SetTimeOfCreation(int value) { SetAndNotify(m_timeOfCreation, value, "TimeOfCreation"); }
  int TimeOfRelease() const { return m_timeOfRelease; }
  void SetTimeOfRelease(int value) { SetAndNotify(m_timeOfRelease, value, "TimeOfRelease"); }
  const Str& Name() const { return m_name; }
  void SetName(Str value) { SetAndNotify(m_name, std::move(value), "Name"); }
  int Score() const { return m_score; }
  void SetScore(int value) { SetAndNotify(m_score, value, "Score"); }
  const Str& CaseResultText() const { return m_caseResultText; }
  void SetCaseResultText(Str value) { SetAndNotify(m_caseResultText, std::move(value), "CaseResultText"); }
  const std::vector<Ptr<ImageInfo>>& ImageIDs() const override { return m_imageIDs; }
  std::vector<Ptr<ImageInfo>>& ImageIDs() { return m_imageIDs; }
  void SetImageIDs(std::vector<Ptr<ImageInfo>> value) override {
    SetAndNotify(m_imageIDs, std::move(value), "ImageIDs");
  }
  const Ptr<VersionData>& Version() const { return m_version; }
  void SetVersion(Ptr<VersionData> value) { SetAndNotify(m_version, std::move(value), "Version"); }
  // "AT_Unassisted", "AT_Ambulance" or "AT_EmergencyDoctor".
  const Str& ArrivalType() const { return m_arrivalType; }
  void SetArrivalType(Str value) { SetAndNotify(m_arrivalType, std::move(value), "ArrivalType"); }
  const platform::NullableList<NotifierList<Str>>& CaseSpecificAnamnesisAnswers() const {
    return m_caseSpecificAnamnesisAnswers;
  }
  void SetCaseSpecificAnamnesisAnswers(platform::NullableList<NotifierList<Str>> value) {
    SetAndNotify(m_caseSpecificAnamnesisAnswers, std::move(value), "CaseSpecificAnamnesisAnswers");
  }
  // Ids that exist only in this case, with their display names; null until
  // the first AddCaseSpecificID.
  const platform::NullableList<IdTable>& CaseSpecificIDs() const { return m_caseSpecificIDs; }
  void SetCaseSpecificIDs(platform::NullableList<IdTable> value) {
    SetAndNotify(m_caseSpecificIDs, std::move(value), "CaseSpecificIDs");
  }
  const std::vector<Ptr<::Trigger>>& CaseSpecificTrigger() const { return m_caseSpecificTrigger; }
  std::vector<Ptr<::Trigger>>& CaseSpecificTrigger() { return m_caseSpecificTrigger; }
  void SetCaseSpecificTrigger(std::vector<Ptr<::Trigger>> value) {
    SetAndNotify(m_caseSpecificTrigger, std::move(value), "CaseSpecificTrigger");
  }
  // The result sheet of the finished case; run-time only (not stored).
  const Ptr<CaseResultData>& CaseResult() const { return m_caseResult; }
  void SetCaseResult(Ptr<CaseResultData> value);

  // Prepares a newly authored case: appends every name of GLOBAL_SUBSTATES
  // to DefaultSubStateMachines (again on a second call), then sets Version
  // to the current data version.
  void Initialize();
  // Adds an id "CaseSpecific_ID_<n>" with the smallest free n (from 0) for
  // the name and returns it.
  std::string AddCaseSpecificID(const Str& name);
  // Adds the id with the name and returns it; an id already present fails
  // with a general platform::Exception "The id [<id>] is already in
  // use!" and changes nothing. A null id fails with ArgumentNullException.
  std::string AddCaseSpecificID(const Str& id, const Str& name);
  // Replaces the name of an existing id; does nothing for a null or empty
  // id, a missing table or an id not in it.
  void ChangeCaseSpecificID(const Str& id, const Str& newvalue);
  // How many of the patient's pre-authored case-file entries show the image
  // (each at most once), plus 1 when the history images hold it. A case
  // without patient fails with KovantException; without case-file entries
  // they count nothing.
  int CountReferences(const Str& imageId) const override;

  static void Describe(platform::TypeModule& m);

private:
  // The table, made on first use.
  IdTable& SpecificIds();

  Ptr<PatientData> m_patient;
  Str m_modelPath;
  int m_timeTillPatientHistoryAvailable = 0;
  NotifierList<Str> m_defaultSubStateMachines;
  int m_timeOfCreation = 0;
  int m_timeOfRelease = 0;
  Str m_name;
  int m_score = 0;
  Str m_caseResultText;
  std::vector<Ptr<ImageInfo>> m_imageIDs;
  Ptr<VersionData> m_version;
  Str m_arrivalType;
  platform::NullableList<NotifierList<Str>> m_caseSpecificAnamnesisAnswers;
  platform::NullableList<IdTable> m_caseSpecificIDs;
  std::vector<Ptr<::Trigger>> m_caseSpecificTrigger;
  Ptr<CaseResultData> m_caseResult;
};
