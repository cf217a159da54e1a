#include "casedata/records/CaseDataTypes.h"

#include <mutex>
#include <typeinfo>

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/records/DataValue.h"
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

}  // namespace

void RegisterTypes(platform::TypeModule& m) { DescribePatientValues(m); }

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
