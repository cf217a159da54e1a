#include "casedata/records/Case.h"

#include "casedata/records/CaseData.h"
#include "casedata/records/StateMachineData.h"

Case::Case() : m_data(std::make_shared<::CaseData>()) {}

Case::Case(Ptr<::CaseData> data, std::vector<Ptr<::StateMachineData>> machines)
    : m_data(data ? std::move(data) : std::make_shared<::CaseData>()), m_machines(std::move(machines)) {}
