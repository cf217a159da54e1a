#pragma once

// MedicalData: the medical catalogue that every case shares (diagnoses,
// actions, drugs, lab values, defaults).

#include <optional>
#include <string>
#include <vector>

#include "casedata/base/NotifierList.h"
#include "casedata/base/Record.h"
#include "casedata/base/SerializableDictionary.h"
#include "casedata/base/VersionData.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/DataFileStamp.h"
#include "casedata/records/DiagnosisData.h"
#include "casedata/records/Drug.h"
#include "casedata/records/LabCatalogue.h"
#include "casedata/records/LabData.h"
#include "casedata/records/QuestionData.h"
#include "casedata/records/RangedData.h"
#include "platform/core/DateTime.h"
#include "platform/core/Reflectable.h"
#include "platform/core/TypeRegistry.h"

// The medical catalogue that every case shares (root element
// "MedicalData"): diagnoses, examinations, consults, treatments, drugs,
// special actions, standard questions, transfer targets, lab values and
// profiles, the template of a patient's values, the default results and
// the id-to-name table. A plain record; the collections are public fields.
//
// Play never changes an entry it hands to a patient: the patient gets a deep
// copy (values a clone). Ids compare ordinally. Null entries inside the
// lists are skipped by every look-up and cache.
class MedicalData : public DataFileStamp {
public:
  using TextTable = SerializableDictionary<std::string, Str>;

  std::vector<Ptr<DiagnosisData>> AvailableDiagnosis;
  std::vector<Ptr<MedicinalTreatment>> MedicinalTreatments;
  std::vector<Ptr<TreatmentData>> NonMedicinalTreatments;
  NotifierList<Ptr<QuestionData>> StandardQuestions;
  std::vector<Ptr<ExaminationData>> Examinations;
  // Diagnoses as actions the player states.
  NotifierList<Ptr<ActionData>> Diagnoses;
  // Transfer targets, compared with the transfer ids of StaticStrings.
  NotifierList<Ptr<ActionData>> TransferOptions;
  std::vector<Ptr<LabInfo>> Labs;
  std::vector<Ptr<SymptomData>> Symptoms;
  TextTable Tags;
  // The template of every patient's values.
  std::vector<Ptr<TextLabData>> PatientStats;
  std::vector<Ptr<LabGroupData>> LabProfiles;
  std::vector<Ptr<LabGroupData>> LabMeasurementInfo;
  TextTable ArrivalTypes;
  TextTable MedicalSubareas;
  TextTable LabGroups;
  // Consults by specialists.
  std::vector<Ptr<ExaminationData>> Konsils;
  std::vector<Ptr<TreatmentData>> Specials;
  NotifierList<Str> SubstanceGroups;
  // The default result of each action, by ActionID.
  NotifierList<Ptr<ActionResult>> ActionResults;
  SerializableDictionary<std::string, Ptr<RangedData>> GeneralInformationValue;
  // The display name of every id.
  TextTable ID_Dictionary;
  TextTable QSL_Code;
  SerializableDictionary<std::string, TextTable> GameLocalization;

  MedicalData() = default;
  ~MedicalData() override = default;

  // The display name of id from ID_Dictionary (possibly empty); null when
  // the table lacks id; "Error: ID is null" for a null id.
  Str GetName(const Str& id) const;
  // An XML copy of the first ActionResults entry whose ActionID is ID; null
  // when there is none. The caller owns the copy.
  Ptr<ActionResult> GetActionResult(const Str& ID) const;
  // The first Labs entry with this ID (the entry itself), or null.
  Ptr<LabInfo> GetMeasurementInfo(const Str& ID) const;
  // The GeneralInformationValue entry under ID, or null.
  Ptr<RangedData> GetGeneralValue(const Str& ID) const;
  // The ids of the LabProfiles whose Labs hold a value with ID, in order.
  std::vector<Str> GetProfilesThatIncludeLab(const Str& ID) const;
  // The PatientStats entries that are LabData, in order, anew at each call.
  std::vector<Ptr<LabData>> NumericLabs() const;
  // Examinations followed by Konsils, built on the first read and the same
  // list afterwards (entries added later do not appear in it).
  const std::vector<Ptr<ExaminationData>>& AllExaminations() const;
  // NonMedicinalTreatments followed by MedicinalTreatments, built on the
  // first read and the same list afterwards.
  const std::vector<Ptr<TreatmentData>>& AllTreatments() const;

  static void Describe(platform::TypeModule& m);

private:
  // Caches of AllExaminations and AllTreatments; empty until the first read,
  // never stored or copied (a copy builds its own).
  mutable std::optional<std::vector<Ptr<ExaminationData>>> m_allExaminations;
  mutable std::optional<std::vector<Ptr<TreatmentData>>> m_allTreatments;
};
