/*
 * Builds, changes, prints and registers one transition of a state machine. The setters here
 * compare first, stay silent when nothing changes, and report only after the member is written, so
 * a listener that reads back sees the new value. An owner sets itself through SetParent, which
 * hands on to SetStartState, where the back reference is written. Describe ties the accessors to
 * the names used for storing.
 */
#include "casedata/records/TransitionData.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/records/StateData.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"

TransitionData::TransitionData() {
  SetProbability(100);
  SetName(std::string("New transition"));
  // Each transition gets a script object of its own, so editing one guard script cannot show in
  // another transition; before this line the member is null.
  SetQSLCode(std::make_shared<::QSLCode>());
  SetAutoTriggerTime(10);
  SetCorrect(Correctness::Neutral);
}

// Copies pointers only: adding to the result leaves the transition alone, but a change to a
// condition in it shows in both. Null entries are kept.
std::vector<Ptr<ICondition>> TransitionData::Conditions() const {
  std::vector<Ptr<ICondition>> out;
  out.reserve(m_kalqConditions.GetList().size());
  for (const auto& condition : m_kalqConditions) out.push_back(condition);
  return out;
}

void TransitionData::SetKalqConditions(NotifierList<Ptr<KalqCondition>> value) {
  // Has to come before the move, which may leave value empty.
  if (RecordEquals(m_kalqConditions, value)) return;
  m_kalqConditions = std::move(value);
  OnPropertyChanged("Conditions");
  OnPropertyChanged("KalqConditions");
}

void TransitionData::SetStartState(StateData* value) {
  if (m_startState == value) return;
  m_startState = value;
  OnPropertyChanged("Parent");
  OnPropertyChanged("StartState");
}

void TransitionData::SetParent(StateData* parent) {
  // SetStartState has the same test, but without this one the extra notice below would also go out
  // for an unchanged parent.
  if (m_startState == parent) return;
  SetStartState(parent);
  OnPropertyChanged("Parent");
}

// With all lists empty the text is "Trigger:  KALQ()", with two blanks: one ends the first piece,
// the other opens the KALQ piece. A null examination or treatment adds just its blank.
std::string TransitionData::ToString() const {
  std::string text = "Trigger: ";
  const auto list = [&text](const char* label, const NotifierList<Ptr<Identifier>>& entries) {
    if (entries.empty()) return;
    text += label;
    for (const auto& entry : entries) text += (entry ? entry->ToString() : std::string()) + " ";
    text += ") ";
  };
  list("Examinations(", m_examinations);
  list("Treatments(", m_treatments);
  text += " KALQ(";
  for (const auto& condition : m_kalqConditions)
    if (condition) text += platform::TextOf(condition->Code());
  text += ")";
  return text;
}

void TransitionData::Describe(platform::TypeModule& m) {
  using T = TransitionData;
  using Ids = const NotifierList<Ptr<Identifier>>& (T::*)() const;
  using Triggers = const NotifierList<Ptr<TriggerCondition>>& (T::*)() const;
  using Drugs = const NotifierList<Ptr<DrugGroup>>& (T::*)() const;
  using Kalq = const NotifierList<Ptr<KalqCondition>>& (T::*)() const;
  // The casts pick the const reader, since the list accessors are overloaded and their bare
  // address would be ambiguous. XmlIgnore belongs to StartState, the property just before it.
  m.Class<T>("TransitionData")
      .Namespace(casedata_base::kDataNamespace)
      .Property("Probability", &T::Probability, &T::SetProbability)
      .Property("Name", &T::Name, &T::SetName)
      .Property("Examinations", static_cast<Ids>(&T::Examinations), &T::SetExaminations)
      .Property("Treatments", static_cast<Ids>(&T::Treatments), &T::SetTreatments)
      .Property("LabProfiles", static_cast<Ids>(&T::LabProfiles), &T::SetLabProfiles)
      .Property("Labs", static_cast<Ids>(&T::Labs), &T::SetLabs)
      .Property("Questions", static_cast<Ids>(&T::Questions), &T::SetQuestions)
      .Property("Trigger", static_cast<Triggers>(&T::Trigger), &T::SetTrigger)
      .Property("RequiredMedication", static_cast<Drugs>(&T::RequiredMedication), &T::SetRequiredMedication)
      .Property("Priority", &T::Priority, &T::SetPriority)
      .Property("RequiredPoints", &T::RequiredPoints, &T::SetRequiredPoints)
      .Property("QSLCode", &T::QSLCode, &T::SetQSLCode)
      .Property("KalqConditions", static_cast<Kalq>(&T::KalqConditions), &T::SetKalqConditions)
      .Property("AutoTrigger", &T::AutoTrigger, &T::SetAutoTrigger)
      .Property("AutoTriggerTime", &T::AutoTriggerTime, &T::SetAutoTriggerTime)
      .Property("ID", &T::ID, &T::SetID)
      .Property("DiagramID", &T::DiagramID, &T::SetDiagramID)
      .Property("Message", &T::Message, &T::SetMessage)
      .Property("StartState", &T::StartState, &T::SetStartState)
      .XmlIgnore()
      .Property("EndStateID", &T::EndStateID, &T::SetEndStateID)
      .Property("Correct", &T::Correct, &T::SetCorrect);
}
