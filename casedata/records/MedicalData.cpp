/*
 * Answers look-ups in the medical catalogue by id and builds the joined lists of examinations and
 * treatments. The id look-ups either scan a list and take the first match or ask a keyed table.
 * Most results share their entries with the catalogue, so a change made through them shows there
 * too; an action result is handed out as a copy instead. The joined lists are kept in mutable
 * members that the first read fills, so the source lists have to be complete before that read.
 */
#include "casedata/records/MedicalData.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/base/ObjectCopier.h"
#include "casedata/records/CaseDataTypes.h"
#include "platform/core/TypeModule.h"

Str MedicalData::GetName(const Str& id) const {
  if (!id) return std::string("Error: ID is null");
  // A key stored with a null name gives the same answer as a missing key: null.
  if (const Str* name = ID_Dictionary.Find(*id)) return *name;
  return std::nullopt;
}

Ptr<ActionResult> MedicalData::GetActionResult(const Str& ID) const {
  for (const auto& result : ActionResults) {
    // Both sides are nullable, so a null ID matches the first entry whose ActionID is null too.
    if (result && result->ActionID() == ID) {
      // The registration comes before the clone and is reached only when an entry matches.
      casedata::EnsureTypesRegistered();
      return ObjectCopier::XmlClone<ActionResult>(result);
    }
  }
  return nullptr;
}

Ptr<LabInfo> MedicalData::GetMeasurementInfo(const Str& ID) const {
  for (const auto& lab : Labs)
    if (lab && lab->ID() == ID) return lab;
  return nullptr;
}

Ptr<RangedData> MedicalData::GetGeneralValue(const Str& ID) const {
  if (!ID) return nullptr;
  // Find yields a pointer to the stored handle, so a missing key and a stored null handle both end
  // as null.
  const Ptr<RangedData>* value = GeneralInformationValue.Find(*ID);
  return value ? *value : nullptr;
}

std::vector<Str> MedicalData::GetProfilesThatIncludeLab(const Str& ID) const {
  std::vector<Str> ids;
  for (const auto& profile : LabProfiles)
    if (profile && profile->ContainsLab(ID)) ids.push_back(profile->ID());
  return ids;
}

std::vector<Ptr<LabData>> MedicalData::NumericLabs() const {
  std::vector<Ptr<LabData>> labs;
  // The cast gives null for a null entry as well as for a value that is not LabData, so one test
  // drops both.
  for (const auto& value : PatientStats)
    if (auto lab = std::dynamic_pointer_cast<LabData>(value)) labs.push_back(std::move(lab));
  return labs;
}

namespace {

// The entries of the lists in order, null entries left out.
template <class T, class... Lists>
std::vector<Ptr<T>> JoinEntries(const Lists&... lists) {
  std::vector<Ptr<T>> all;
  // The fold calls this once per list from left to right: {A, null, B} and {C} give A, B, C.
  auto append = [&all](const auto& list) {
    for (const auto& entry : list)
      if (entry) all.push_back(entry);
  };
  (append(lists), ...);
  return all;
}

}  // namespace

const std::vector<Ptr<ExaminationData>>& MedicalData::AllExaminations() const {
  // The optional tells "not built yet" from "built and empty", so two empty lists are joined only
  // once.
  if (!m_allExaminations) m_allExaminations = JoinEntries<ExaminationData>(Examinations, Konsils);
  return *m_allExaminations;
}

const std::vector<Ptr<TreatmentData>>& MedicalData::AllTreatments() const {
  if (!m_allTreatments) m_allTreatments = JoinEntries<TreatmentData>(NonMedicinalTreatments, MedicinalTreatments);
  return *m_allTreatments;
}

void MedicalData::Describe(platform::TypeModule& m) {
  auto c = m.Class<MedicalData>("MedicalData");
  c.Namespace(casedata_base::kDataNamespace)
      .Field("AvailableDiagnosis", &MedicalData::AvailableDiagnosis)
      .Field("MedicinalTreatments", &MedicalData::MedicinalTreatments)
      .Field("NonMedicinalTreatments", &MedicalData::NonMedicinalTreatments)
      .Field("StandardQuestions", &MedicalData::StandardQuestions)
      .Field("Examinations", &MedicalData::Examinations)
      .Field("Diagnoses", &MedicalData::Diagnoses)
      .Field("TransferOptions", &MedicalData::TransferOptions)
      .Field("Labs", &MedicalData::Labs)
      .Field("Symptoms", &MedicalData::Symptoms)
      .Field("Tags", &MedicalData::Tags)
      .Field("PatientStats", &MedicalData::PatientStats)
      .Field("LabProfiles", &MedicalData::LabProfiles)
      .Field("LabMeasurementInfo", &MedicalData::LabMeasurementInfo)
      .Field("ArrivalTypes", &MedicalData::ArrivalTypes)
      .Field("MedicalSubareas", &MedicalData::MedicalSubareas)
      .Field("LabGroups", &MedicalData::LabGroups)
      .Field("Konsils", &MedicalData::Konsils)
      .Field("Specials", &MedicalData::Specials)
      .Field("SubstanceGroups", &MedicalData::SubstanceGroups)
      .Field("ActionResults", &MedicalData::ActionResults)
      .Field("GeneralInformationValue", &MedicalData::GeneralInformationValue)
      .Field("ID_Dictionary", &MedicalData::ID_Dictionary)
      .Field("QSL_Code", &MedicalData::QSL_Code)
      .Field("GameLocalization", &MedicalData::GameLocalization);
  DescribeStamp(c);
}
