/*
 * Sets the starting values of an action, counts its remaining time down and describes the action
 * classes to the type registry. Construction runs from the base outwards: ActionData first fills
 * in neutral defaults through its notifying setters, then the derived constructor sets the kind of
 * action. The Describe methods pair property names with getters and setters and name the derived
 * classes that may stand in for a base.
 */
#include "casedata/records/ActionData.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/records/Drug.h"
#include "casedata/records/LabExamination.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"

// Some of these setters are virtual, but while this constructor runs they resolve to ActionData's
// own versions, so an override in a derived class is not reached.
ActionData::ActionData() {
  // The order of the constructor's assignments: Description, Costs,
  // Duration, Result, TimeLeft = Duration, State, Keywords.
  SetDescription(std::string(kDefaultDescription));
  SetCosts(0);
  SetDuration(60);
  SetResult(std::make_shared<ActionResult>());
  // Reads the duration back, so it has to follow SetDuration; both end up at 60.
  SetTimeLeft(Duration());
  SetState(ActionStates::None);
  SetKeywords(std::vector<Str>{});
}

// Ticking does not stop at zero: from 60, the sixtieth tick gives 0 and the next gives -1. Nothing
// here changes State or checks RunsIndefinitely.
void ActionData::OngoingUpdate() { SetTimeLeft(casedata_detail::Decrement(TimeLeft())); }

std::string ActionData::ToString() const {
  return platform::Concat("Action { ID [", ID(), "] Name [", Name(), "] RuntimeID [", m_runtimeID, "]");
}

// XmlIgnore applies to the property named just before it, here ActionType, so a property inserted
// between the two would be left out of storage instead.
void ActionData::Describe(platform::TypeModule& m) {
  m.Class<ActionData>("ActionData")
      .Namespace(casedata_base::kDataNamespace)
      .Base<Identifier>()
      .Include<ExaminationData, TreatmentData, MedicinalTreatment, LabExamination>()
      .Property("Duration", &ActionData::Duration, &ActionData::SetDuration)
      .Property("Description", &ActionData::Description, &ActionData::SetDescription)
      .Property("Costs", &ActionData::Costs, &ActionData::SetCosts)
      .Property("Practitioner", &ActionData::Practitioner, &ActionData::SetPractitioner)
      .Property("Keywords", &ActionData::Keywords, &ActionData::SetKeywords)
      .Property("ActionType", &ActionData::ActionType, &ActionData::SetActionType)
      .XmlIgnore()
      .Property("RunsIndefinitely", &ActionData::RunsIndefinitely, &ActionData::SetRunsIndefinitely)
      .Property("Concurrent", &ActionData::Concurrent, &ActionData::SetConcurrent)
      .Property("InvisibleInCaseFile", &ActionData::InvisibleInCaseFile, &ActionData::SetInvisibleInCaseFile)
      .Property("DisallowCancel", &ActionData::DisallowCancel, &ActionData::SetDisallowCancel)
      .Property("RuntimeID", &ActionData::RuntimeID, &ActionData::SetRuntimeID)
      .Property("TimeLeft", &ActionData::TimeLeft, &ActionData::SetTimeLeft)
      .Property("State", &ActionData::State, &ActionData::SetState)
      .Property("StartTime", &ActionData::StartTime, &ActionData::SetStartTime)
      .Property("Result", &ActionData::Result, &ActionData::SetResult)
      .Property("Priority", &ActionData::Priority, &ActionData::SetPriority)
      .Property("OrderedBy", &ActionData::OrderedBy, &ActionData::SetOrderedBy)
      .Property("DoneBy", &ActionData::DoneBy, &ActionData::SetDoneBy)
      .Property("QSL_Start", &ActionData::QSL_Start, &ActionData::SetQSL_Start)
      .Property("QSL_Update", &ActionData::QSL_Update, &ActionData::SetQSL_Update)
      .Property("QSL_End", &ActionData::QSL_End, &ActionData::SetQSL_End);
}

// Runs after the base constructor, which leaves the kind at None. As the kind is not stored, this
// assignment is what gives a loaded examination its value.
ExaminationData::ExaminationData() { SetActionType(ActionTypes::Examination); }

void ExaminationData::Describe(platform::TypeModule& m) {
  m.Class<ExaminationData>("ExaminationData").Namespace(casedata_base::kDataNamespace).Base<ActionData>();
}

TreatmentData::TreatmentData() { SetActionType(ActionTypes::Treatment); }

void TreatmentData::Describe(platform::TypeModule& m) {
  m.Class<TreatmentData>("TreatmentData")
      .Namespace(casedata_base::kDataNamespace)
      .Base<ActionData>()
      .Include<MedicinalTreatment>();
}
