#pragma once

// Case: a loaded case, its data, list entry and state machines, as every
// patient receives a copy of it.

#include <vector>

#include "casedata/base/Record.h"

class CaseData;
class CaseInfo;
class StateMachineData;

// A loaded case: the container the content loader builds from a case
// archive, and of which every patient receives its own deep copy. It holds
// the case's CaseData, its list entry (CaseInfo) and its state machines in
// archive order; the case engine appends the default sub machines the case
// names. The case engine reads the members and changes neither record; it
// reads and writes the records inside them.
class Case {
public:
  // A CaseData and a CaseInfo with their constructor defaults, no machines.
  Case();
  // The given records; a null CaseData is replaced by an empty one, the list
  // entry has its defaults.
  Case(Ptr<::CaseData> data, std::vector<Ptr<::StateMachineData>> machines);

  const Ptr<::CaseData>& CaseData() const { return m_data; }
  void SetCaseData(Ptr<::CaseData> value) { m_data = std::move(value); }
  // The list entry; null only when a caller set it so.
  const Ptr<CaseInfo>& InfoData() const { return m_info; }
  void SetInfoData(Ptr<CaseInfo> value) { m_info = std::move(value); }
  // The machines in archive order (then any default sub machines).
  const std::vector<Ptr<::StateMachineData>>& StateMachineData() const { return m_machines; }
  std::vector<Ptr<::StateMachineData>>& StateMachineData() { return m_machines; }
  void SetStateMachineData(std::vector<Ptr<::StateMachineData>> value) { m_machines = std::move(value); }

  // The ID of the list entry; null without one.
  Str CaseID() const;

  // A copy that shares nothing with this case. CaseData and the list entry
  // are copied through their XML form (xmlClone) or member by member with
  // every member, stored or not (picture bytes included); the machines are
  // always copied through their XML form, so their pictures carry no bytes.
  Case Copy(bool xmlClone) const;

private:
  Ptr<::CaseData> m_data;
  Ptr<CaseInfo> m_info;
  std::vector<Ptr<::StateMachineData>> m_machines;
};
