/*
 * Registers the diagnosis and symptom records with the type module under the shared data
 * namespace. The registered names of the settable properties match those their setters pass on
 * when they report a change, so a rename has to be made in both places.
 */
#include "casedata/records/DiagnosisData.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/records/ActionResult.h"
#include "platform/core/TypeModule.h"

void DiagnosisData::Describe(platform::TypeModule& m) {
  // The last four properties have a getter and no setter, since the class returns constants for
  // them and has no field to assign.
  m.Class<DiagnosisData>("DiagnosisData")
      .Namespace(casedata_base::kDataNamespace)
      .Property("ID", &DiagnosisData::ID, &DiagnosisData::SetID)
      .Property("Name", &DiagnosisData::Name, &DiagnosisData::SetName)
      .Property("Keywords", &DiagnosisData::Keywords, &DiagnosisData::SetKeywords)
      .Property("StartTime", &DiagnosisData::StartTime, &DiagnosisData::SetStartTime)
      .Property("Result", &DiagnosisData::Result)
      .Property("State", &DiagnosisData::State)
      .Property("Practitioner", &DiagnosisData::Practitioner)
      .Property("ActionType", &DiagnosisData::ActionType);
}

void SymptomData::Describe(platform::TypeModule& m) {
  m.Class<SymptomData>("SymptomData")
      .Namespace(casedata_base::kDataNamespace)
      .Property("Category", &SymptomData::Category, &SymptomData::SetCategory)
      .Property("Keywords", &SymptomData::Keywords, &SymptomData::SetKeywords)
      .Property("ID", &SymptomData::ID, &SymptomData::SetID)
      .Property("Name", &SymptomData::Name, &SymptomData::SetName);
}
