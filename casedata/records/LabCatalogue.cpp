/*
 * Registers the lab catalogue's types and answers whether a profile contains a given lab value.
 */
#include "casedata/records/LabCatalogue.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/records/DataValue.h"
#include "platform/core/TypeModule.h"

// LabGroupID is not a parameter and keeps its default until it is assigned separately.
LabInfo::LabInfo(Str id, Str name, int duration, int costs) : Identifier(std::move(id), std::move(name)) {
  Duration = duration;
  Costs = costs;
}

void LabInfo::Describe(platform::TypeModule& m) {
  // Duration, Costs and LabGroupID are public data members registered as fields, so no setter runs
  // when they are written.
  m.Class<LabInfo>("LabInfo")
      .Namespace(casedata_base::kDataNamespace)
      .Base<Identifier>()
      .Field("Duration", &LabInfo::Duration)
      .Field("Costs", &LabInfo::Costs)
      .Field("LabGroupID", &LabInfo::LabGroupID);
}

bool LabGroupData::ContainsLab(const Str& labId) const {
  // Linear scan that stops at the first match; an empty group gives false.
  for (const auto& lab : Labs)
    if (lab && lab->ID() == labId) return true;
  return false;
}

void LabGroupData::Describe(platform::TypeModule& m) {
  m.Class<LabGroupData>("LabGroupData")
      .Namespace(casedata_base::kDataNamespace)
      .Base<Identifier>()
      .Field("Labs", &LabGroupData::Labs);
}

void CriticalValues::Describe(platform::TypeModule& m) {
  // Registered by name and namespace only, with no members.
  m.Class<CriticalValues>("CriticalValues").Namespace(casedata_base::kDataNamespace);
}
