/*
 * Supplies the names and descriptions of the case library's records and enumerations to the
 * program-wide type registry. EnsureTypesRegistered adds the module once and hands over
 * RegisterTypes as its callback, which runs through five helpers, one per family of records. Types
 * makes sure of that registration before it returns the registry, and ClassNameOf looks names up
 * through Types, so callers of either need no set-up call. CaseData is not in the lists here;
 * Case::Copy calls EnsureCaseRecordTypesRegistered before it clones.
 */
#include "casedata/records/CaseDataTypes.h"

#include <mutex>
#include <typeinfo>

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/DataValue.h"
#include "casedata/records/DiagnosisData.h"
#include "casedata/records/Drug.h"
#include "casedata/records/GameData.h"
#include "casedata/records/GameDataEntries.h"
#include "casedata/records/LabExamination.h"
#include "casedata/records/LevelObjective.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/QuestionData.h"
#include "casedata/records/LabCatalogue.h"
#include "casedata/records/LabData.h"
#include "casedata/records/RangedData.h"
#include "casedata/records/ScenarioPack.h"
#include "casedata/records/Trigger.h"
#include "platform/core/TypeModule.h"
#include "scripting/qsl/QslTypes.h"

namespace casedata {

namespace {

void DescribePatientValues(platform::TypeModule& m) {
  // Each string is the registered name and is separate from the C++ enumerator, so renaming the
  // enumerator alone leaves the registered name as it was. Names repeat across enumerations: None
  // and Lab also occur in ActionTypes and Practitioners, so a name means something only together
  // with its enumeration.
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
  // ActionResult::DefaultScore has this type and starts as Wrong, so a result whose score was
  // never set reads as Wrong and not as Neutral.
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
  // The properties are listed in the Describe beside each class, so a new property is added there;
  // only a new class needs a line here.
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

void DescribeGameData(platform::TypeModule& m) {
  m.Enum<Genders>("Genders", {{Genders::Random, "Random"}, {Genders::Male, "Male"}, {Genders::Female, "Female"}})
      .Namespace(casedata_base::kDataNamespace);
  PatientNameData::Describe(m);
  Trigger::Describe(m);
  TriggerCondition::Describe(m);
  // Quest is nested in GameData and has a Describe of its own, called separately from its owner's.
  GameData::Quest::Describe(m);
  Trivia::Describe(m);
  CaseHelpEntry::Describe(m);
  StringWrapper::Describe(m);
  Testttt::Describe(m);
  GameData::Describe(m);
}

void DescribeObjectivesAndPacks(platform::TypeModule& m) {
  using Objective = LevelObjective;
  // The enumeration is nested in LevelObjective, which its short name does not show, so the full
  // name is given explicitly: the scenario namespace followed by
  // ".LevelObjective+ConditionTypeEnum", with "+" between the outer and the nested type as .NET
  // writes it. The std::string is needed because two C strings cannot be joined with +. Success
  // below is named the same way.
  m.Enum<Objective::ConditionTypeEnum>("ConditionTypeEnum", {{Objective::ConditionTypeEnum::UNDEFINED, "UNDEFINED"},
                                                             {Objective::ConditionTypeEnum::WIN, "WIN"},
                                                             {Objective::ConditionTypeEnum::LOSS, "LOSS"}})
      .Namespace(kScenarioNamespace)
      .FullName(std::string(kScenarioNamespace) + ".LevelObjective+ConditionTypeEnum");
  m.Enum<Objective::Success>("Success", {{Objective::Success::UNDEFINED, "UNDEFINED"},
                                         {Objective::Success::WON, "WON"},
                                         {Objective::Success::LOST, "LOST"}})
      .Namespace(kScenarioNamespace)
      .FullName(std::string(kScenarioNamespace) + ".LevelObjective+Success");
  LevelObjective::Describe(m);
  LevelObjective_Budget::Describe(m);
  LevelObjective_Points::Describe(m);
  LevelObjective_Time::Describe(m);
  LevelObjective_QSL::Describe(m);
  ScenarioPack::Describe(m);
  ScenarioPackContainer::Describe(m);
}

}  // namespace

// A class that none of these helpers describes is not registered by this module, and ClassNameOf
// gives its C++ type name unless another module registers it.
void RegisterTypes(platform::TypeModule& m) {
  DescribePatientValues(m);
  DescribeActions(m);
  DescribeCatalogue(m);
  DescribeGameData(m);
  DescribeObjectivesAndPacks(m);
}

void EnsureTypesRegistered() {
  static std::once_flag once;
  // Threads that arrive during the first call wait until it has finished, so none goes on with a
  // half-filled registry. If the lambda throws, the flag stays unset and the next call runs all
  // three steps again. Nothing called inside may come back to this function, because entering
  // call_once again on the same flag can deadlock.
  std::call_once(once, [] {
    // The modules this one builds on go in first. The qualifiers matter: without one, the name
    // would mean this very function.
    casedata_base::EnsureTypesRegistered();
    qsl::EnsureTypesRegistered();
    platform::TypeRegistry::Global().AddModule("casedata", &RegisterTypes);
  });
}

const platform::TypeRegistry& Types() {
  // Global alone would return the registry even if this module had not been added yet.
  EnsureTypesRegistered();
  return platform::TypeRegistry::Global();
}

std::string ClassNameOf(const platform::Reflectable& object) {
  // The lookup goes by the dynamic class, so a LevelObjective_Time passed as a Reflectable gives
  // its own registered name and not that of a base.
  if (const platform::ClassInfo* c = Types().DynamicClass(object)) return c->Name();
  // The form of this text is up to the compiler and may be mangled, so it suits messages but not
  // stored data or comparison with registered names.
  return typeid(object).name();
}

}  // namespace casedata
