/*
 * Turns the authored members of each condition into a German display text and a script that yields
 * a truth value. The scripts are assembled as plain text from the current member values, and the
 * base class wraps that text into a unit once, so state such as the countdown of SC_WaitFor lives
 * in the interpreter's variables and not in the record. Conditions about a single patient take
 * their id and their validity test from PatientCondition. Each Describe registers the stored
 * properties, whose names and order form the file format.
 */
#include "casedata/records/ScenarioConditions.h"

#include "casedata/records/CaseDataTypes.h"
#include "casedata/records/ScenarioText.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"

using casedata_detail::JoinPlain;
using casedata_detail::JoinQuoted;
using platform::Concat;

namespace {

// The five patient conditions share the start of their display text.
constexpr const char* kPatientPrefix = "Patient  ";

}  // namespace

// ---- SC_None -------------------------------------------------------------------

std::string SC_None::Info() const { return "/"; }
// A condition has to give a truth value, so the neutral condition is the constant true and not the
// base's empty text. A newly made pair therefore holds at its first evaluation.
std::string SC_None::CodeText() { return "true"; }

void SC_None::Describe(platform::TypeModule& m) {
  m.Class<SC_None>("SC_None").Namespace(casedata::kScenarioNamespace).Base<ScenarioConditionData>();
}

// ---- SC_WaitFor ----------------------------------------------------------------

std::string SC_WaitFor::Info() const { return Concat("Nach ", std::to_string(m_seconds), "s"); }

std::string SC_WaitFor::CodeText() {
  // The script counts evaluations, not time itself. The variable c is created once with the start
  // value and lowered by each evaluation that finds it other than 0. With 2 seconds the first
  // evaluation gives false and leaves 1, the second gives false and leaves 0, the third gives
  // true. This depends on the cached unit keeping c; a fresh unit per evaluation would start over
  // each time.
  return Concat("VarIfNotExisting('c',", std::to_string(m_seconds), ");If(c==0,{true},{SetVar('c',c-1);false;});");
}

bool SC_WaitFor::Valid() const { return m_seconds >= 0; }

// A negative start value would count away from 0 and never hold, for example -1, -2, -3. Raised to
// 0, the condition holds at the first evaluation. Call this before the first Code(), since the
// number is written into the cached script.
void SC_WaitFor::Check() {
  if (m_seconds < 0) m_seconds = 0;
}

void SC_WaitFor::Describe(platform::TypeModule& m) {
  m.Class<SC_WaitFor>("SC_WaitFor")
      .Namespace(casedata::kScenarioNamespace)
      .Base<ScenarioConditionData>()
      .Property("Seconds", &SC_WaitFor::Seconds, &SC_WaitFor::SetSeconds);
}

// ---- PatientCondition ----------------------------------------------------------

bool PatientCondition::Valid() const { return !platform::IsNullOrEmpty(PatientID()); }

// ---- SC_PatientToAdmit ---------------------------------------------------------

std::string SC_PatientToAdmit::Info() const { return Concat(kPatientPrefix, PatientID(), " wartet"); }
std::string SC_PatientToAdmit::CodeText() { return Concat("PatientToAdmit('", PatientID(), "')"); }
// The base is given as ScenarioConditionData, not the C++ parent PatientCondition, so PatientID is
// registered here by the concrete class itself.
void SC_PatientToAdmit::Describe(platform::TypeModule& m) {
  m.Class<SC_PatientToAdmit>("SC_PatientToAdmit")
      .Namespace(casedata::kScenarioNamespace)
      .Base<ScenarioConditionData>()
      .Property("PatientID", &SC_PatientToAdmit::PatientID, &SC_PatientToAdmit::SetPatientID);
}

// ---- SC_PatientNeedsReanimation ------------------------------------------------

std::string SC_PatientNeedsReanimation::Info() const {
  return Concat(kPatientPrefix, PatientID(), " ist Reanimationspflichtig");
}

std::string SC_PatientNeedsReanimation::CodeText() {
  // The block runs per entry of Patients(), with $0 as the entry, and p holds the patient looked
  // up from it. Both tests apply to the same patient: for the id P1 the block ends in
  // "@PatientID(p) == 'P1' && @NeedsResuscitation(p);".
  return Concat("@Any(Patients(),", "{", "Var('p',Patient($0));", "@PatientID(p) == '", PatientID(),
                "' && @NeedsResuscitation(p);", "});");
}

void SC_PatientNeedsReanimation::Describe(platform::TypeModule& m) {
  m.Class<SC_PatientNeedsReanimation>("SC_PatientNeedsReanimation")
      .Namespace(casedata::kScenarioNamespace)
      .Base<ScenarioConditionData>()
      .Property("PatientID", &SC_PatientNeedsReanimation::PatientID, &SC_PatientNeedsReanimation::SetPatientID);
}

// ---- SC_PatientCompleted -------------------------------------------------------

std::string SC_PatientCompleted::Info() const { return Concat(kPatientPrefix, PatientID(), " abgeschlossen."); }

std::string SC_PatientCompleted::CodeText() {
  // The flags add further tests on the same finished patient, each bringing its own leading "&&",
  // so any combination stays a well-formed expression. For the id P1 without flags the block is
  // "@PatientID(Patient($0)) == 'P1' ;", and CheckIfAlive puts "&& @Alive(Patient($0))" after the
  // id test.
  return Concat("@Any(FinishedPatients(),", "{", "@PatientID(Patient($0)) == '", PatientID(), "'",
                m_checkIfAlive ? " && @Alive(Patient($0))" : "", " ",
                m_checkIfCorrectTreatment ? " && @CaseFinishedAndCorrectTreatment(Patient($0))" : "", ";", "});");
}

void SC_PatientCompleted::Describe(platform::TypeModule& m) {
  m.Class<SC_PatientCompleted>("SC_PatientCompleted")
      .Namespace(casedata::kScenarioNamespace)
      .Base<ScenarioConditionData>()
      .Property("PatientID", &SC_PatientCompleted::PatientID, &SC_PatientCompleted::SetPatientID)
      .Property("CheckIfCorrectTreatment", &SC_PatientCompleted::CheckIfCorrectTreatment,
                &SC_PatientCompleted::SetCheckIfCorrectTreatment)
      .Property("CheckIfAlive", &SC_PatientCompleted::CheckIfAlive, &SC_PatientCompleted::SetCheckIfAlive);
}

// ---- SC_PatientsCompleted ------------------------------------------------------

std::string SC_PatientsCompleted::Info() const {
  return Concat(kPatientPrefix, JoinPlain(m_patientIDs), " abgeschlossen.");
}

// The script needs the ids as quoted arguments, while Info joins the same list without quotes for
// reading.
std::string SC_PatientsCompleted::CodeText() { return Concat("PatientsCompleted(", JoinQuoted(m_patientIDs), ")"); }

void SC_PatientsCompleted::Describe(platform::TypeModule& m) {
  using Ids = const std::vector<Str>& (SC_PatientsCompleted::*)() const;
  // PatientIDs has a const and a non-const overload, so the cast to Ids selects the read-only one
  // as getter.
  m.Class<SC_PatientsCompleted>("SC_PatientsCompleted")
      .Namespace(casedata::kScenarioNamespace)
      .Base<ScenarioConditionData>()
      .Property("PatientIDs", static_cast<Ids>(&SC_PatientsCompleted::PatientIDs), &SC_PatientsCompleted::SetPatientIDs)
      .Property("CheckIfCorrectTreatment", &SC_PatientsCompleted::CheckIfCorrectTreatment,
                &SC_PatientsCompleted::SetCheckIfCorrectTreatment)
      .Property("CheckIfAlive", &SC_PatientsCompleted::CheckIfAlive, &SC_PatientsCompleted::SetCheckIfAlive);
}

// ---- SC_PatientsCompletedCounter -----------------------------------------------

std::string SC_PatientsCompletedCounter::Info() const { return Concat(std::to_string(m_number), " Fälle abgeschlossen."); }

std::string SC_PatientsCompletedCounter::CodeText() {
  if (m_ignoreStressManager)
    return Concat("@Length(@Where(FinishedPatients,{!StringContains($0,'StressManager_');}))==",
                  std::to_string(m_number));
  // The comparison is for equality, not for a minimum: with Number 3 the condition holds at
  // exactly three finished patients and no longer at four.
  return Concat("@Length(FinishedPatients())==", std::to_string(m_number));
}

// A list length is never below 0, so a negative Number could not be met. Zero is allowed and holds
// while nobody has finished.
bool SC_PatientsCompletedCounter::Valid() const { return m_number >= 0; }

void SC_PatientsCompletedCounter::Describe(platform::TypeModule& m) {
  m.Class<SC_PatientsCompletedCounter>("SC_PatientsCompletedCounter")
      .Namespace(casedata::kScenarioNamespace)
      .Base<ScenarioConditionData>()
      .Property("Number", &SC_PatientsCompletedCounter::Number, &SC_PatientsCompletedCounter::SetNumber)
      .Property("Test", &SC_PatientsCompletedCounter::Test, &SC_PatientsCompletedCounter::SetTest)
      .Property("IgnoreStressManager", &SC_PatientsCompletedCounter::IgnoreStressManager,
                &SC_PatientsCompletedCounter::SetIgnoreStressManager);
}

// ---- SC_PatientActive ----------------------------------------------------------

std::string SC_PatientActive::Info() const { return Concat(kPatientPrefix, PatientID(), " ist bereit"); }
std::string SC_PatientActive::CodeText() { return Concat("PatientActive('", PatientID(), "')"); }
void SC_PatientActive::Describe(platform::TypeModule& m) {
  m.Class<SC_PatientActive>("SC_PatientActive")
      .Namespace(casedata::kScenarioNamespace)
      .Base<ScenarioConditionData>()
      .Property("PatientID", &SC_PatientActive::PatientID, &SC_PatientActive::SetPatientID);
}

// ---- SC_QSL --------------------------------------------------------------------

std::string SC_QSL::Info() const { return Concat("QSL Condition: ", m_condition); }
// The authored text is the whole script, so it has to yield a truth value itself. A null Condition
// becomes empty text.
std::string SC_QSL::CodeText() { return platform::TextOf(m_condition); }

void SC_QSL::Describe(platform::TypeModule& m) {
  m.Class<SC_QSL>("SC_QSL")
      .Namespace(casedata::kScenarioNamespace)
      .Base<ScenarioConditionData>()
      .Property("Condition", &SC_QSL::Condition, &SC_QSL::SetCondition);
}
