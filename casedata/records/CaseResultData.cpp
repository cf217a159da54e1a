/*
 * Builds the result sheet of a case and works out its stars. The default constructor creates the
 * seven ratings, and the constructor from a case delegates to it before copying facts from the
 * case, its patient and the stay record. Points are not filled in here, so a fresh sheet scores 0
 * until they are set on the ratings. OverallScore reads the current points at each call and stores
 * nothing.
 */
#include "casedata/records/CaseResultData.h"

#include <cmath>

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/base/KovantException.h"
#include "casedata/records/CaseData.h"
#include "platform/core/Numbers.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"

void StarRatingData::Describe(platform::TypeModule& m) {
  m.Class<StarRatingData>("StarRatingData")
      .Namespace(casedata_base::kDataNamespace)
      .Property("Points", &StarRatingData::Points, &StarRatingData::SetPoints)
      .Property("Text", &StarRatingData::Text, &StarRatingData::SetText);
}

// Every rating gets an object of its own, so points set on one category never show in another. The
// setters accept null later on, which is why OverallScore tests each pointer.
CaseResultData::CaseResultData()
    : m_anamnesisScore(std::make_shared<StarRatingData>()),
      m_physicalExamScore(std::make_shared<StarRatingData>()),
      m_examinationsScore(std::make_shared<StarRatingData>()),
      m_transferScore(std::make_shared<StarRatingData>()),
      m_treatmentsScore(std::make_shared<StarRatingData>()),
      m_diagnosisScore(std::make_shared<StarRatingData>()),
      m_caseCompletedScore(std::make_shared<StarRatingData>()) {}

// Delegating first means the ratings exist before anything is filled in. The patient is checked
// before its history is read, and the history before its members are. Procedure is not a copy: the
// pointer refers to the Score list inside the history and shares ownership of the whole history.
// Difficulty, CaseFinished, ModelID and CorrectProcedure are not taken from the case and keep
// their defaults.
CaseResultData::CaseResultData(const CaseData& source) : CaseResultData() {
  const Ptr<PatientData>& patient = source.Patient();
  if (!patient) throw KovantException(std::string("CaseResultData: the case has no Patient"));
  const Ptr<ERHistory>& history = patient->History();
  if (!history) throw KovantException(std::string("CaseResultData: the patient has no History"));
  m_shortInfo = patient->ShortInfo();
  m_handoverText = patient->HandoverText();
  m_resultText = source.CaseResultText();
  m_timeOfCreation = source.TimeOfCreation();
  m_timeOfRelease = source.TimeOfRelease();
  m_transfer = history->TransferTo;
  // The stay record's own list: the sheet follows later entries.
  m_procedure = Ptr<std::vector<Ptr<ScoreData>>>(history, &history->Score);
  m_alive = patient->Alive();
  // The blank is put in whatever the names hold, so an empty first name leaves it at the front.
  m_fullName = platform::Concat(patient->FirstName(), " ", patient->LastName());
  m_age = patient->Age();
  m_gender = patient->Gender();
  m_patientID = patient->PatientID();
}

// Seven ratings of 3 points sum to 21 and give 3 stars; a sum of 8 gives about 1.14, rounded up to
// 2. The limits 7 and 14 depend on rounding: 7 / 21 is not exact in a float, but times 3 it rounds
// back to 1.0, so ceil leaves 1. Check both limits again after changing the type or the order of
// the operations.
int CaseResultData::OverallScore() const {
  int sum = 0;
  // The loop runs over the addresses of the members, so no shared pointer is copied.
  for (const auto* rating : {&m_anamnesisScore, &m_physicalExamScore, &m_examinationsScore, &m_transferScore,
                             &m_treatmentsScore, &m_diagnosisScore, &m_caseCompletedScore})
    if (*rating) sum += (*rating)->Points();
  // Single precision throughout, as the stars have always been computed.
  const float stars = static_cast<float>(sum) / 21.0f * 3.0f;
  return platform::num::FloatToInt32(std::ceil(stars));
}

// Procedure is not registered, so code that works from the registered properties does not see it.
// CorrectProcedure is a separate member and is registered.
void CaseResultData::Describe(platform::TypeModule& m) {
  m.Class<CaseResultData>("CaseResultData")
      .Namespace(casedata_base::kDataNamespace)
      .Property("ResultText", &CaseResultData::ResultText, &CaseResultData::SetResultText)
      .Property("Difficulty", &CaseResultData::Difficulty, &CaseResultData::SetDifficulty)
      .Property("ShortInfo", &CaseResultData::ShortInfo, &CaseResultData::SetShortInfo)
      .Property("HandoverText", &CaseResultData::HandoverText, &CaseResultData::SetHandoverText)
      .Property("PatientID", &CaseResultData::PatientID, &CaseResultData::SetPatientID)
      .Property("CaseFinished", &CaseResultData::CaseFinished, &CaseResultData::SetCaseFinished)
      .Property("TimeOfCreation", &CaseResultData::TimeOfCreation, &CaseResultData::SetTimeOfCreation)
      .Property("TimeOfRelease", &CaseResultData::TimeOfRelease, &CaseResultData::SetTimeOfRelease)
      .Property("Transfer", &CaseResultData::Transfer, &CaseResultData::SetTransfer)
      .Property("Alive", &CaseResultData::Alive, &CaseResultData::SetAlive)
      .Property("FullName", &CaseResultData::FullName, &CaseResultData::SetFullName)
      .Property("Age", &CaseResultData::Age, &CaseResultData::SetAge)
      .Property("Gender", &CaseResultData::Gender, &CaseResultData::SetGender)
      .Property("CorrectProcedure", &CaseResultData::CorrectProcedure, &CaseResultData::SetCorrectProcedure)
      .Property("ModelID", &CaseResultData::ModelID, &CaseResultData::SetModelID)
      .Property("AnamnesisScore", &CaseResultData::AnamnesisScore, &CaseResultData::SetAnamnesisScore)
      .Property("PhysicalExamScore", &CaseResultData::PhysicalExamScore, &CaseResultData::SetPhysicalExamScore)
      .Property("ExaminationsScore", &CaseResultData::ExaminationsScore, &CaseResultData::SetExaminationsScore)
      .Property("TransferScore", &CaseResultData::TransferScore, &CaseResultData::SetTransferScore)
      .Property("TreatmentsScore", &CaseResultData::TreatmentsScore, &CaseResultData::SetTreatmentsScore)
      .Property("DiagnosisScore", &CaseResultData::DiagnosisScore, &CaseResultData::SetDiagnosisScore)
      .Property("CaseCompletedScore", &CaseResultData::CaseCompletedScore, &CaseResultData::SetCaseCompletedScore);
}
