#pragma once

// The result sheet of a finished case and the star rating of each of its
// categories.

#include <vector>

#include "casedata/base/Record.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/CaseEnums.h"
#include "casedata/records/GameDataEntries.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/ScoreRecords.h"
#include "platform/core/Reflectable.h"
#include "platform/core/TypeRegistry.h"

class CaseData;

// The rating of one category of a finished case. Plain properties; the
// constructor sets nothing.
class StarRatingData : public platform::Reflectable {
public:
  int Points() const { return m_points; }
  void SetPoints(int value) { m_points = value; }
  const Str& Text() const { return m_text; }
  void SetText(Str value) { m_text = std::move(value); }

  static void Describe(platform::TypeModule& m);

private:
  int m_points = 0;
  Str m_text;
};

// The result sheet of a finished case (reachable only through the case's
// run-time CaseResult, so never stored). Plain properties.
class CaseResultData : public platform::Reflectable {
public:
  // The seven ratings, each new; everything else at its default.
  CaseResultData();
  // The ratings as above, then filled from the case and its patient:
  // ShortInfo, HandoverText, ResultText, the two times, Transfer, Procedure
  // (the stay record's own Score list), Alive, FullName, Age, Gender and
  // PatientID. A case without patient or stay record fails with
  // KovantException; so does a patient without numeric "Age".
  explicit CaseResultData(const CaseData& source);
  ~CaseResultData() override = default;

  const Str& ResultText() const { return m_resultText; }
  void SetResultText(Str value) { m_resultText = std::move(value); }
  Difficulties Difficulty() const { return m_difficulty; }
  void SetDifficulty(Difficulties value) { m_difficulty = value; }
  const Str& ShortInfo() const { return m_shortInfo; }
  void SetShortInfo(Str value) { m_shortInfo = std::move(value); }
  const Str& HandoverText() const { return m_handoverText; }
  void SetHandoverText(Str value) { m_handoverText = std::move(value); }
  const Str& PatientID() const { return m_patientID; }
  void SetPatientID(Str value) { m_patientID = std::move(value); }
  bool CaseFinished() const { return m_caseFinished; }
  void SetCaseFinished(bool value) { m_caseFinished = value; }
  int TimeOfCreation() const { return m_timeOfCreation; }
  void SetTimeOfCreation(int value) { m_timeOfCreation = value; }
  int TimeOfRelease() const { return m_timeOfRelease; }
  void SetTimeOfRelease(int value) { m_timeOfRelease = value; }
  const Str& Transfer() const { return m_transfer; }
  void SetTransfer(Str value) { m_transfer = std::move(value); }
  PatientData::AliveState Alive() const { return m_alive; }
  void SetAlive(PatientData::AliveState value) { m_alive = value; }
  const Str& FullName() const { return m_fullName; }
  void SetFullName(Str value) { m_fullName = std::move(value); }
  int Age() const { return m_age; }
  void SetAge(int value) { m_age = value; }
  Genders Gender() const { return m_gender; }
  void SetGender(Genders value) { m_gender = value; }
  // The correct procedure of the case; null until set.
  const platform::NullableList<std::vector<Ptr<ActionData>>>& CorrectProcedure() const { return m_correctProcedure; }
  void SetCorrectProcedure(platform::NullableList<std::vector<Ptr<ActionData>>> value) {
    m_correctProcedure = std::move(value);
  }
  // The graded steps the player took; when the sheet is built from a case it
  // is the stay record's own Score list (shared, and keeping the stay record
  // alive), otherwise null. A full copy of the sheet starts without it.
  const Ptr<std::vector<Ptr<ScoreData>>>& Procedure() const { return m_procedure; }
  void SetProcedure(Ptr<std::vector<Ptr<ScoreData>>> value) { m_procedure = std::move(value); }
  const Str& ModelID() const { return m_modelID; }
  void SetModelID(Str value) { m_modelID = std::move(value); }
  const Ptr<StarRatingData>& AnamnesisScore() const { return m_anamnesisScore; }
  void SetAnamnesisScore(Ptr<StarRatingData> value) { m_anamnesisScore = std::move(value); }
  const Ptr<StarRatingData>& PhysicalExamScore() const { return m_physicalExamScore; }
  void SetPhysicalExamScore(Ptr<StarRatingData> value) { m_physicalExamScore = std::move(value); }
  const Ptr<StarRatingData>& ExaminationsScore() const { return m_examinationsScore; }
  void SetExaminationsScore(Ptr<StarRatingData> value) { m_examinationsScore = std::move(value); }
  const Ptr<StarRatingData>& TransferScore() const { return m_transferScore; }
  void SetTransferScore(Ptr<StarRatingData> value) { m_transferScore = std::move(value); }
  const Ptr<StarRatingData>& TreatmentsScore() const { return m_treatmentsScore; }
  void SetTreatmentsScore(Ptr<StarRatingData> value) { m_treatmentsScore = std::move(value); }
  const Ptr<StarRatingData>& DiagnosisScore() const { return m_diagnosisScore; }
  void SetDiagnosisScore(Ptr<StarRatingData> value) { m_diagnosisScore = std::move(value); }
  const Ptr<StarRatingData>& CaseCompletedScore() const { return m_caseCompletedScore; }
  void SetCaseCompletedScore(Ptr<StarRatingData> value) { m_caseCompletedScore = std::move(value); }

  // The stars: the sum of the seven ratings' points as a single, divided by
  // 21, times 3, rounded up (0 gives 0, 1..7 give 1, 8..14 give 2, 15..21
  // give 3, more give more). A missing rating counts 0.
  int OverallScore() const;

  static void Describe(platform::TypeModule& m);

private:
  Str m_resultText;
  Difficulties m_difficulty = Difficulties::Easy;
  Str m_shortInfo;
  Str m_handoverText;
  Str m_patientID;
  bool m_caseFinished = false;
  int m_timeOfCreation = 0;
  int m_timeOfRelease = 0;
  Str m_transfer;
  PatientData::AliveState m_alive = PatientData::AliveState::Alive;
  Str m_fullName;
  int m_age = 0;
  Genders m_gender = Genders::Random;
  platform::NullableList<std::vector<Ptr<ActionData>>> m_correctProcedure;
  Ptr<std::vector<Ptr<ScoreData>>> m_procedure;
  Str m_modelID;
  Ptr<StarRatingData> m_anamnesisScore;
  Ptr<StarRatingData> m_physicalExamScore;
  Ptr<StarRatingData> m_examinationsScore;
  Ptr<StarRatingData> m_transferScore;
  Ptr<StarRatingData> m_treatmentsScore;
  Ptr<StarRatingData> m_diagnosisScore;
  Ptr<StarRatingData> m_caseCompletedScore;
};
