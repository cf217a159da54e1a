/*
 * Gives a new case its defaults, manages its table of case-specific ids, counts where an image is
 * used and describes the record to the type registry. Construction and Initialize are separate
 * steps: the constructor leaves the version null and the sub machine names empty, and Initialize
 * fills both for a newly authored case. The id methods share one nullable table, which the adding
 * methods create through SpecificIds and ChangeCaseSpecificID leaves null.
 */
#include "casedata/records/CaseData.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/base/KovantException.h"
#include "casedata/records/CaseResultData.h"
#include "casedata/records/FixedIds.h"
#include "platform/core/Exception.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"

using platform::Concat;

CaseData::CaseData() {
  // The defaults go through the notifying setters and not an initialiser list; Case::EmptyForCopy
  // counts on the making of this record being seen while change notices are on.
  SetPatient(std::make_shared<PatientData>());
  SetName(std::string("NoName"));
  SetScore(100);
  SetArrivalType(std::string(StaticStrings::AT_Unassisted));
}

void CaseData::SetCaseResult(Ptr<CaseResultData> value) { SetAndNotify(m_caseResult, std::move(value), "CaseResult"); }

void CaseData::Initialize() {
  for (const auto& name : GLOBAL_SUBSTATES) m_defaultSubStateMachines.Add(name);
  SetVersion(VersionData::CurrentVersion());
}

CaseData::IdTable& CaseData::SpecificIds() {
  if (!m_caseSpecificIDs) SetCaseSpecificIDs(IdTable());
  return *m_caseSpecificIDs;
}

std::string CaseData::AddCaseSpecificID(const Str& name) {
  const IdTable& ids = SpecificIds();
  // The smallest free number, so gaps left by removed ids are filled first.
  for (int n = 0;; ++n) {
    std::string id = "CaseSpecific_ID_" + std::to_string(n);
    // With numbers 0 and 2 taken, n = 0 is found, n = 1 is not, and CaseSpecific_ID_1 is added.
    // The search starts at 0 on each call, so a removed id can return under another name.
    if (!ids.Find(id)) return AddCaseSpecificID(Str(std::move(id)), name);
  }
}

std::string CaseData::AddCaseSpecificID(const Str& id, const Str& name) {
  // Checked before SpecificIds, so a null id does not leave an empty table behind.
  if (!id) throw platform::ArgumentNullException("id");
  IdTable& ids = SpecificIds();
  if (ids.Find(*id)) throw platform::Exception(Concat("The id [", id, "] is already in use!"));
  ids.Add(*id, name);
  return *id;
}

void CaseData::ChangeCaseSpecificID(const Str& id, const Str& newvalue) {
  if (platform::IsNullOrEmpty(id) || !m_caseSpecificIDs) return;
  // The name is overwritten in place, without SetCaseSpecificIDs, so this method raises no
  // CaseSpecificIDs notice itself.
  if (Str* name = m_caseSpecificIDs->Find(*id)) *name = newvalue;
}

int CaseData::CountReferences(const Str& imageId) const {
  if (!m_patient) throw KovantException(std::string("CountReferences: the case has no Patient"));
  int count = 0;
  if (const auto& entries = m_patient->ExistingCaseFileEntries()) {
    for (const auto& entry : *entries) {
      const Ptr<ActionResult> result = entry ? entry->Result() : nullptr;
      // Contains makes an entry count once however often it lists the image: two entries holding
      // it, one of them twice, plus the history images give 3.
      if (result && result->Images().Contains(imageId)) ++count;
    }
  }
  if (m_patient->HistoryImages().Contains(imageId)) ++count;
  return count;
}

void CaseData::Describe(platform::TypeModule& m) {
  using Names = const NotifierList<Str>& (CaseData::*)() const;
  using Images = const std::vector<Ptr<ImageInfo>>& (CaseData::*)() const;
  using Triggers = const std::vector<Ptr<::Trigger>>& (CaseData::*)() const;
  // The casts choose the const getter where a non-const overload shares its name. XmlIgnore acts
  // on the property just before it, CaseResult; a property inserted between them would take the
  // mark instead.
  m.Class<CaseData>("CaseData")
      .Namespace(casedata_base::kDataNamespace)
      .Property("Patient", &CaseData::Patient, &CaseData::SetPatient)
      .Property("ModelPath", &CaseData::ModelPath, &CaseData::SetModelPath)
      .Property("TimeTillPatientHistoryAvailable", &CaseData::TimeTillPatientHistoryAvailable,
                &CaseData::SetTimeTillPatientHistoryAvailable)
      .Property("DefaultSubStateMachines", static_cast<Names>(&CaseData::DefaultSubStateMachines),
                &CaseData::SetDefaultSubStateMachines)
      .Property("TimeOfCreation", &CaseData::TimeOfCreation, &CaseData::SetTimeOfCreation)
      .Property("TimeOfRelease", &CaseData::TimeOfRelease, &CaseData::SetTimeOfRelease)
      .Property("Name", &CaseData::Name, &CaseData::SetName)
      .Property("Score", &CaseData::Score, &CaseData::SetScore)
      .Property("CaseResultText", &CaseData::CaseResultText, &CaseData::SetCaseResultText)
      .Property("ImageIDs", static_cast<Images>(&CaseData::ImageIDs), &CaseData::SetImageIDs)
      .Property("Version", &CaseData::Version, &CaseData::SetVersion)
      .Property("ArrivalType", &CaseData::ArrivalType, &CaseData::SetArrivalType)
      .Property("CaseSpecificAnamnesisAnswers", &CaseData::CaseSpecificAnamnesisAnswers,
                &CaseData::SetCaseSpecificAnamnesisAnswers)
      .Property("CaseSpecificIDs", &CaseData::CaseSpecificIDs, &CaseData::SetCaseSpecificIDs)
      .Property("CaseSpecificTrigger", static_cast<Triggers>(&CaseData::CaseSpecificTrigger),
                &CaseData::SetCaseSpecificTrigger)
      .Property("CaseResult", &CaseData::CaseResult, &CaseData::SetCaseResult)
      .XmlIgnore();
}
