/*
 * Feeds the descriptions of the case, state machine and scenario records into one registry module.
 * EnsureCaseRecordTypesRegistered is the way in: it has the modules underneath registered first,
 * then hands RegisterCaseRecordTypes to the global registry. That function runs three groups in a
 * fixed order, and each group calls the static Describe of its classes. A new record type needs
 * its call added to one of the groups.
 */
#include "casedata/records/CaseRecordTypes.h"

#include <mutex>

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseDataTypes.h"
#include "casedata/records/CaseEnums.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/CaseResultData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/ImageInfo.h"
#include "casedata/records/KalqRecords.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/SMRuntimeData.h"
#include "casedata/records/ScenarioData.h"
#include "casedata/records/StateData.h"
#include "casedata/records/StateMachineData.h"
#include "casedata/records/TransitionData.h"
#include "casedata/records/ScenarioActions.h"
#include "casedata/records/ScenarioConditionData.h"
#include "casedata/records/ScenarioConditions.h"
#include "casedata/records/ScoreRecords.h"
#include "scripting/qsl/QslTypes.h"

namespace casedata {

namespace {

// Enums come before the records that use them and InfoData before CaseInfo, which names it as its
// base. StarRatingData likewise precedes CaseResultData, whose seven scores point to it.
void DescribeCaseRecords(platform::TypeModule& m) {
  casedata_detail::DescribeCaseEnums(m);
  casedata_detail::DescribeNotificationEnums(m);
  ImageInfo::Describe(m);
  InfoData::Describe(m);
  CaseInfo::Describe(m);
  ScoreData::Describe(m);
  ExtraPoints::Describe(m);
  ResuscitationData::Describe(m);
  NotificationData::Describe(m);
  CaseLogData::Describe(m);
  casedata_detail::DescribeAliveState(m);
  RandomPatientData::Describe(m);
  CaseFileEntry::Describe(m);
  ERHistory::Describe(m);
  PatientData::Describe(m);
  StarRatingData::Describe(m);
  CaseResultData::Describe(m);
  CaseData::Describe(m);
}

void DescribeStateMachines(platform::TypeModule& m) {
  casedata_base::RegisterGroup<Ptr<DrugCondition>>(m);
  KalqCondition::Describe(m);
  KalqModifier::Describe(m);
  TransitionData::Describe(m);
  StateData::Describe(m);
  TransitionHistoryEntry::Describe(m);
  SM_RuntimeData::Describe(m);
  StateMachineData::Describe(m);
}

// ScenarioConditionData stands ahead of the SC_ types and ScenarioActionData ahead of the SA_
// types; a new condition or action belongs after its family's first line.
void DescribeScenarioTree(platform::TypeModule& m) {
  ScenarioConditionData::Describe(m);
  SC_None::Describe(m);
  SC_WaitFor::Describe(m);
  SC_PatientToAdmit::Describe(m);
  SC_PatientNeedsReanimation::Describe(m);
  SC_PatientCompleted::Describe(m);
  SC_PatientsCompleted::Describe(m);
  SC_PatientsCompletedCounter::Describe(m);
  SC_PatientActive::Describe(m);
  SC_QSL::Describe(m);
  ScenarioActionData::Describe(m);
  SA_None::Describe(m);
  SA_EnableStressManager::Describe(m);
  SA_SpawnPatient::Describe(m);
  SA_SpawnRandomPatient::Describe(m);
  SA_SpawnRandomPatients::Describe(m);
  SA_SpawnPatients::Describe(m);
  SA_SendMsg::Describe(m);
  SA_Quest::Describe(m);
  SA_QSL::Describe(m);
  SA_EndScenario::Describe(m);
  SA_DefaultEndScenario::Describe(m);
  SA_PretreatPatient::Describe(m);
  SA_CreateSeniorPhysician::Describe(m);
  SA_Instantiate::Describe(m);
  SA_ShowHelpDoc::Describe(m);
  ScenarioConditionEventPair::Describe(m);
  SpawnData::Describe(m);
  ScenarioData::Describe(m);
}

}  // namespace

// The case records go first because the scenario group builds on them: ScenarioData has InfoData
// as its base.
void RegisterCaseRecordTypes(platform::TypeModule& m) {
  DescribeCaseRecords(m);
  DescribeStateMachines(m);
  DescribeScenarioTree(m);
}

void EnsureCaseRecordTypesRegistered() {
  static std::once_flag once;
  // Threads that arrive during the first call wait until it has finished. If the lambda throws,
  // the flag stays unset and the next caller runs it again from the start.
  std::call_once(once, [] {
    qsl::EnsureTypesRegistered();
    EnsureTypesRegistered();
    platform::TypeRegistry::Global().AddModule("casedata_case", &RegisterCaseRecordTypes);
  });
}

}  // namespace casedata
