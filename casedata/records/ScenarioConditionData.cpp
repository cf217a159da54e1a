/*
 * Implements the shared part of the condition and action records and the tree node that joins one
 * of each. Callers ask a record for Code(), which passes through one template to the concrete
 * class's CodeText() and keeps the resulting unit in the base's private m_code. The base bodies of
 * Info, CodeText, Valid and Check are the defaults a concrete class gets when it overrides
 * nothing. Each Describe registers its class with the type module.
 */
#include "casedata/records/ScenarioConditionData.h"

#include "casedata/records/CaseDataTypes.h"
#include "casedata/records/ScenarioActions.h"
#include "casedata/records/ScenarioConditions.h"
#include "platform/core/TypeModule.h"

namespace {

// The cached unit of a record: made from the script text on first use.
template <class Record>
Ptr<QSLCode> CachedCode(Ptr<QSLCode>& cache, Record& record) {
  // CodeText is virtual, so a base reference still yields the concrete record's text. The setters
  // leave the cache alone, so members have to be final before the first Code() call: a later
  // change does not reach the script.
  if (!cache) cache = std::make_shared<QSLCode>(Str(record.CodeText()));
  return cache;
}

}  // namespace

// ---- ScenarioConditionData ----------------------------------------------------

std::string ScenarioConditionData::Info() const { return "Base"; }
std::string ScenarioConditionData::CodeText() { return std::string(); }
bool ScenarioConditionData::Valid() const { return true; }
void ScenarioConditionData::Check() {}
Ptr<QSLCode> ScenarioConditionData::Code() { return CachedCode(m_code, *this); }

// NoFactory matches the base's role. A new condition class belongs in the Include list and needs
// its own Describe naming this class as Base.
void ScenarioConditionData::Describe(platform::TypeModule& m) {
  m.Class<ScenarioConditionData>("ScenarioConditionData")
      .Namespace(casedata::kScenarioNamespace)
      .NoFactory()
      .Include<SC_None, SC_WaitFor, SC_PatientToAdmit, SC_PatientNeedsReanimation, SC_PatientCompleted,
               SC_PatientsCompleted, SC_PatientsCompletedCounter, SC_PatientActive, SC_QSL>()
      .Field("Processed", &ScenarioConditionData::Processed)
      .Property("Info", &ScenarioConditionData::Info)
      .Field("m_code", &ScenarioConditionData::m_code)
      .Private();
}

// ---- ScenarioActionData -------------------------------------------------------

std::string ScenarioActionData::Info() const { return "Base"; }
std::string ScenarioActionData::CodeText() { return std::string(); }
bool ScenarioActionData::Valid() const { return true; }
void ScenarioActionData::Check() {}
Ptr<QSLCode> ScenarioActionData::Code() { return CachedCode(m_code, *this); }

void ScenarioActionData::Describe(platform::TypeModule& m) {
  m.Class<ScenarioActionData>("ScenarioActionData")
      .Namespace(casedata::kScenarioNamespace)
      .NoFactory()
      .Include<SA_None, SA_EnableStressManager, SA_SpawnPatient, SA_SpawnRandomPatient, SA_SpawnRandomPatients,
               SA_SpawnPatients, SA_SendMsg, SA_Quest, SA_QSL, SA_EndScenario, SA_DefaultEndScenario,
               SA_PretreatPatient, SA_CreateSeniorPhysician, SA_Instantiate, SA_ShowHelpDoc>()
      .Property("Info", &ScenarioActionData::Info)
      .Field("m_code", &ScenarioActionData::m_code)
      .Private();
}

// ---- ScenarioConditionEventPair -----------------------------------------------

ScenarioConditionEventPair::ScenarioConditionEventPair()
    : m_condition(std::make_shared<SC_None>()), m_action(std::make_shared<SA_None>()) {}

std::string ScenarioConditionEventPair::GetInfo() const {
  // A missing condition reads the same as an SC_None, whose Info is also "/". Sub pairs do not
  // appear.
  return (m_condition ? m_condition->Info() : std::string("/")) + " -> " +
         (m_action ? m_action->Info() : std::string("/"));
}

// The Pairs cast picks the const overload of SubConditionEventPairs as getter; the bare name would
// be ambiguous.
void ScenarioConditionEventPair::Describe(platform::TypeModule& m) {
  using Pairs = const std::vector<Ptr<ScenarioConditionEventPair>>& (ScenarioConditionEventPair::*)() const;
  m.Class<ScenarioConditionEventPair>("ScenarioConditionEventPair")
      .Namespace(casedata::kScenarioNamespace)
      .Property("Condition", &ScenarioConditionEventPair::Condition, &ScenarioConditionEventPair::SetCondition)
      .Property("Action", &ScenarioConditionEventPair::Action, &ScenarioConditionEventPair::SetAction)
      .Property("SubConditionEventPairs", static_cast<Pairs>(&ScenarioConditionEventPair::SubConditionEventPairs),
                &ScenarioConditionEventPair::SetSubConditionEventPairs);
}
