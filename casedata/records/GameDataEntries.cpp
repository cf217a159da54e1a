/*
 * Registers seven record types with the platform's type module, so that their members can be
 * reached by name. Each Describe names its class, places it in the shared data namespace and pairs
 * every property name with a getter and a setter. No record is created or changed here; only
 * member pointers are handed to the module passed in. The name strings are independent of the C++
 * names, so renaming a method leaves the registered name as it was.
 */
#include "casedata/records/GameDataEntries.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/records/Trigger.h"
#include "platform/core/TypeModule.h"

void PatientNameData::Describe(platform::TypeModule& m) {
  m.Class<PatientNameData>("PatientNameData")
      .Namespace(casedata_base::kDataNamespace)
      .Property("GUID", &PatientNameData::GUID, &PatientNameData::SetGUID)
      .Property("Gender", &PatientNameData::Gender, &PatientNameData::SetGender)
      .Property("FirstName", &PatientNameData::FirstName, &PatientNameData::SetFirstName)
      .Property("LastName", &PatientNameData::LastName, &PatientNameData::SetLastName);
}

void Trivia::Describe(platform::TypeModule& m) {
  // Answers has a const and a non-const overload, so its bare address would be ambiguous. The cast
  // picks the const one, which matches a getter that only reads.
  m.Class<Trivia>("Trivia")
      .Namespace(casedata_base::kDataNamespace)
      .Property("ID", &Trivia::ID, &Trivia::SetID)
      .Property("Question", &Trivia::Question, &Trivia::SetQuestion)
      .Property("Answers", static_cast<const std::vector<Str>& (Trivia::*)() const>(&Trivia::Answers),
                &Trivia::SetAnswers)
      .Property("CorrectAnswer", &Trivia::CorrectAnswer, &Trivia::SetCorrectAnswer);
}

void CaseHelpEntry::Describe(platform::TypeModule& m) {
  m.Class<CaseHelpEntry>("CaseHelpEntry")
      .Namespace(casedata_base::kDataNamespace)
      .Property("ID", &CaseHelpEntry::ID, &CaseHelpEntry::SetID)
      .Property("Name", &CaseHelpEntry::Name, &CaseHelpEntry::SetName)
      .Property("Keywords", &CaseHelpEntry::Keywords, &CaseHelpEntry::SetKeywords)
      .Property("SymptomsText", &CaseHelpEntry::SymptomsText, &CaseHelpEntry::SetSymptomsText)
      .Property("DiagnosisText", &CaseHelpEntry::DiagnosisText, &CaseHelpEntry::SetDiagnosisText)
      .Property("TreatmentText", &CaseHelpEntry::TreatmentText, &CaseHelpEntry::SetTreatmentText);
}

void StringWrapper::Describe(platform::TypeModule& m) {
  // The registered setter is SetValue itself, so a write made through it takes the same
  // SetAndNotify path as a direct call. The string here matches the name that path reports.
  m.Class<StringWrapper>("StringWrapper")
      .Namespace(casedata_base::kDataNamespace)
      .Property("Value", &StringWrapper::Value, &StringWrapper::SetValue);
}

void Testttt::Describe(platform::TypeModule& m) {
  m.Class<Testttt>("Testttt")
      .Namespace(casedata_base::kDataNamespace)
      .Property("Name", &Testttt::Name, &Testttt::SetName);
}

void Trigger::Describe(platform::TypeModule& m) {
  m.Class<Trigger>("Trigger")
      .Namespace(casedata_base::kDataNamespace)
      .Property("ID", &Trigger::ID, &Trigger::SetID)
      .Property("Name", &Trigger::Name, &Trigger::SetName)
      .Property("Info", &Trigger::Info, &Trigger::SetInfo)
      .Property("Set", &Trigger::Set, &Trigger::SetSet);
}

void TriggerCondition::Describe(platform::TypeModule& m) {
  // Name is registered ahead of ID here, the other way round from Trigger.
  m.Class<TriggerCondition>("TriggerCondition")
      .Namespace(casedata_base::kDataNamespace)
      .Property("Name", &TriggerCondition::Name, &TriggerCondition::SetName)
      .Property("ID", &TriggerCondition::ID, &TriggerCondition::SetID)
      .Property("CheckIfTrue", &TriggerCondition::CheckIfTrue, &TriggerCondition::SetCheckIfTrue);
}
