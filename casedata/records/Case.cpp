#include "casedata/records/Case.h"

#include <typeinfo>

#include "casedata/base/ObjectCopier.h"
#include "casedata/base/PropertyChangedNotificationInterceptor.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/StateMachineData.h"

Case::Case() : m_data(std::make_shared<::CaseData>()), m_info(std::make_shared<CaseInfo>()) {}

Case::Case(Ptr<::CaseData> data, std::vector<Ptr<::StateMachineData>> machines)
    : m_data(data ? std::move(data) : std::make_shared<::CaseData>()),
      m_info(std::make_shared<CaseInfo>()),
      m_machines(std::move(machines)) {}

Str Case::CaseID() const { return m_info ? m_info->ID() : Str(); }

Case Case::EmptyForCopy() {
  return PropertyChangedNotificationInterceptor::Enabled() ? Case() : Case(Unfilled{});
}

Case Case::Copy(bool xmlClone) const {
  casedata::EnsureCaseRecordTypesRegistered();
  Case out = EmptyForCopy();
  out.m_data = ObjectCopier::Clone<::CaseData>(m_data, xmlClone);
  // The member-by-member copy of the random data is exact, and only the
  // patient's set-up reads it: the patient holds the prototype's set until
  // either side writes into it. (The XML copy goes through number texts,
  // so its set stays its own.)
  if (!xmlClone && m_data && out.m_data && m_data->Patient() && out.m_data->Patient())
    out.m_data->Patient()->ShareRandomDataOf(*m_data->Patient());
  // The list entry is only read while the patient plays: the member-by-
  // member copy reads the prototype's members until either side writes
  // (with change notices on, the copy's setters are seen, so it copies).
  if (!xmlClone && m_info && typeid(*m_info) == typeid(CaseInfo) && !PropertyChangedNotificationInterceptor::Enabled())
    out.m_info = CaseInfo::SharingMembersOf(*m_info);
  else
    out.m_info = ObjectCopier::Clone<CaseInfo>(m_info, xmlClone);
  out.m_machines.reserve(m_machines.size());
  for (const Ptr<::StateMachineData>& machine : m_machines)
    out.m_machines.push_back(::StateMachineData::ShareStates(machine));
  return out;
}

Case Case::FullCopy(bool xmlClone) const {
  casedata::EnsureCaseRecordTypesRegistered();
  Case out = EmptyForCopy();
  out.m_data = ObjectCopier::Clone<::CaseData>(m_data, xmlClone);
  out.m_info = ObjectCopier::Clone<CaseInfo>(m_info, xmlClone);
  out.m_machines = ObjectCopier::XmlClone<std::vector<Ptr<::StateMachineData>>>(m_machines);
  return out;
}
