/*
 * Registers the run-time state of a state machine and its history entries with the type module,
 * under the names they are stored by. It holds no run-time logic; the header only forward-declares
 * StateMachineData, so its definition is included here.
 */
#include "casedata/records/SMRuntimeData.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/records/StateMachineData.h"
#include "platform/core/TypeModule.h"

void TransitionHistoryEntry::Describe(platform::TypeModule& m) {
  m.Class<TransitionHistoryEntry>("TransitionHistoryEntry")
      .Namespace(casedata_base::kDataNamespace)
      .Field("TimeStamp", &TransitionHistoryEntry::TimeStamp)
      .Field("PreviousState", &TransitionHistoryEntry::PreviousState)
      .Field("NextState", &TransitionHistoryEntry::NextState)
      .Field("TransitionID", &TransitionHistoryEntry::TransitionID)
      .Field("StateMachineID", &TransitionHistoryEntry::StateMachineID);
}

void SM_RuntimeData::Describe(platform::TypeModule& m) {
  using R = SM_RuntimeData;
  // The order of these calls is the stored order, so members can be moved in the class without
  // touching saves, but not here. EnterTime and ResuscitationData go through accessors because
  // their fields are private.
  m.Class<R>("SM_RuntimeData")
      .Namespace(casedata_base::kDataNamespace)
      .Field("CurrentStateID", &R::CurrentStateID)
      .Field("TriggerRandomTransition", &R::TriggerRandomTransition)
      .Field("SubStateMachines", &R::SubStateMachines)
      .Field("ParallelStateMachines", &R::ParallelStateMachines)
      .Field("ActionResults", &R::ActionResults)
      .Field("Anamnesis", &R::Anamnesis)
      .Field("CorrectDiagnoses", &R::CorrectDiagnoses)
      .Field("Trigger", &R::Trigger)
      .Field("TransitionHistory", &R::TransitionHistory)
      .Field("EKGMonitor", &R::EKGMonitor)
      .Property("EnterTime", &R::EnterTime, &R::SetEnterTime)
      .Property("ResuscitationData", &R::ResuscitationData, &R::SetResuscitationData);
}
