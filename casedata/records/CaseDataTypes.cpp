#include "casedata/records/CaseDataTypes.h"

#include <mutex>
#include <typeinfo>

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/DataValue.h"
#include "casedata/records/DiagnosisData.h"
#include "casedata/records/Drug.h"
#include "casedata/records/LabExamination.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/QuestionData.h"
#include "casedata/records/LabCatalogue.h"
#include "casedata/records/LabData.h"
#include "casedata/records/RangedData.h"

namespace casedata {

namespace {

void DescribePatientValues(platform::TypeModule& m) {
  m.Enum<MedCategory>("MedCategory", {{MedCategory::None, "None"},
                                      {MedCategory::VitalSign, "VitalSign"},
                                      {MedCategory::Lab, "Lab"},
                                      {MedCategory::PatientInfo, "PatientInfo"}})
      .Namespace(casedata_base::kDataNamespace);
  RangedData::Describe(m);
  TextLabData::Describe(m);
  LabData::Describe(m);
  LabInfo::Describe(m);
  LabGroupData::Describe(m);
  CriticalValues::Describe(m);
}

void DescribeActions(platform::TypeModule& m) {
  const char* ns = casedata_base::kDataNamespace;
  m.Enum<ActionTypes>("ActionTypes", {{ActionTypes::None, "None"},
                                      {ActionTypes::Treatment, "Treatment"},
                                      {ActionTypes::Examination, "Examination"},
                                      {ActionTypes::Lab, "Lab"},
                                      {ActionTypes::Transfer, "Transfer"},
                                      {ActionTypes::Anamnesis, "Anamnesis"},
                                      {ActionTypes::Diagnosis, "Diagnosis"},
                                      {ActionTypes::CaseComplete, "CaseComplete"}})
      .Namespace(ns);
  m.Enum<ActionStates>("ActionStates", {{ActionStates::None, "None"},
                                        {ActionStates::Completed, "Completed"},
                                        {ActionStates::InProgress, "InProgress"},
                                        {ActionStates::Pending, "Pending"},
                                        {ActionStates::Aborted, "Aborted"}})
      .Namespace(ns);
  m.Enum<Practitioners>("Practitioners", {{Practitioners::None, "None"},
                                          {Practitioners::Doctor, "Doctor"},
                                          {Practitioners::Nurse, "Nurse"},
                                          {Practitioners::Specialist, "Specialist"},
                                          {Practitioners::Extern, "Extern"},
                                          {Practitioners::Lab, "Lab"}})
      .Namespace(ns);
  m.Enum<Correctness>("Correctness", {{Correctness::Perfect, "Perfect"},
                                      {Correctness::Correct, "Correct"},
                                      {Correctness::Neutral, "Neutral"},
                                      {Correctness::Wrong, "Wrong"},
                                      {Correctness::VeryWrong, "VeryWrong"}})
      .Namespace(ns);
  PointsData::Describe(m);
  ActionResult::Describe(m);
  ActionData::Describe(m);
  ExaminationData::Describe(m);
  TreatmentData::Describe(m);
  LabMeasurement::Describe(m);
  LabProfileMeasurement::Describe(m);
  LabExamination::Describe(m);
}

void DescribeCatalogue(platform::TypeModule& m) {
  DiagnosisData::Describe(m);
  SymptomData::Describe(m);
  Drug::Describe(m);
  MedicinalTreatment::Describe(m);
  DrugCondition::Describe(m);
  DrugResult::Describe(m);
  QuestionData::Describe(m);
  AnamnesisData::Describe(m);
  MedicalData::Describe(m);
}

}  // namespace

void RegisterTypes(platform::TypeModule& m) {
  DescribePatientValues(m);
  DescribeActions(m);
  DescribeCatalogue(m);
}

void EnsureTypesRegistered() {
  static std::once_flag once;
  std::call_once(once, [] {
    casedata_base::EnsureTypesRegistered();
    platform::TypeRegistry::Global().AddModule("casedata", &RegisterTypes);
  });
}

const platform::TypeRegistry& Types() {
  EnsureTypesRegistered();
  return platform::TypeRegistry::Global();
}

std::string ClassNameOf(const platform::Reflectable& object) {
  if (const platform::ClassInfo* c = Types().DynamicClass(object)) return c->Name();
  return typeid(object).name();
}

}  // namespace casedata
