#pragma once

// Case: a loaded case, its data, list entry and state machines, as every
// patient receives a copy of it.

#include <vector>

#include "casedata/base/Record.h"

class CaseData;
class CaseInfo;
class StateMachineData;

// A loaded case: the container the content loader builds from a case
// archive, and of which every patient receives its own copy. It holds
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

  // A patient's copy. CaseData and the list entry are copied through their
  // XML form (xmlClone) or member by member with every member, stored or
  // not (picture bytes included). Every machine is a new one of the
  // patient's own with its own run-time record and images list (through
  // their XML form, so the pictures carry no bytes), sharing this case's
  // authored states (StateMachineData::ShareStates); the case engine takes
  // a state over (StateMachineData::OwnState) before it writes into it.
  // Played and saved, it gives what FullCopy gives. This case's machines
  // must not be changed while such copies live. The member-by-member copy's
  // patient holds this case's random patient data until either side writes
  // into it (PatientData::ShareRandomDataOf), and its list entry reads this
  // case's entry's members until either side writes
  // (CaseInfo::SharingMembersOf).
  Case Copy(bool xmlClone) const;
  // A copy that shares nothing with this case: as Copy, but the machines
  // are copied whole through their XML form.
  Case FullCopy(bool xmlClone) const;

private:
  // No records at all: the copies fill every member themselves.
  struct Unfilled {};
  explicit Case(Unfilled) {}
  // The case a copy fills. The copy replaces both default records at once,
  // so they are made only while change notices are on, where making them
  // is seen (the interceptor's change flag).
  static Case EmptyForCopy();

  Ptr<::CaseData> m_data;
  Ptr<CaseInfo> m_info;
  std::vector<Ptr<::StateMachineData>> m_machines;
};
