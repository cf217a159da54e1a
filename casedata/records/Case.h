#pragma once

#include <vector>

#include "casedata/base/Record.h"

class CaseData;
class StateMachineData;

// A loaded case: the container the content loader builds from a case
// archive, and of which every patient receives its own deep copy. It holds
// the case's CaseData and its state machines in archive order, followed by
// the default sub machines the case names. The case engine reads both
// members and changes neither; it reads and writes the records inside them.
class Case {
public:
  // An empty CaseData and no machines.
  Case();
  // The given records; a null CaseData is replaced by an empty one.
  Case(Ptr<::CaseData> data, std::vector<Ptr<::StateMachineData>> machines);

  // Never null.
  const Ptr<::CaseData>& CaseData() const { return m_data; }
  // The machines in archive order, then the default sub machines; the
  // container is read-only once built (the engine changes the records in it,
  // never the list).
  const std::vector<Ptr<::StateMachineData>>& StateMachineData() const { return m_machines; }

private:
  Ptr<::CaseData> m_data;
  std::vector<Ptr<::StateMachineData>> m_machines;
};
