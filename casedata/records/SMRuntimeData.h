#pragma once

// The run-time state of one state machine that the case engine keeps and
// saves, with its state-change history.

#include <string>
#include <vector>

#include "casedata/base/Record.h"
#include "casedata/base/SerializableDictionary.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/QuestionData.h"
#include "casedata/records/ScoreRecords.h"
#include "casedata/records/Trigger.h"
#include "platform/core/Reflectable.h"
#include "platform/core/TypeRegistry.h"

class StateMachineData;

// One state change of a machine. Public fields.
class TransitionHistoryEntry : public platform::Reflectable {
public:
  // Game time (seconds) of the change.
  int TimeStamp = 0;
  // ID of the state left and of the state entered.
  Str PreviousState;
  Str NextState;
  // ID of the transition that fired; null for a change without one.
  Str TransitionID;
  // Name of the machine.
  Str StateMachineID;

  static void Describe(platform::TypeModule& m);
};

// The run-time state of one machine, as the case engine keeps it; saved
// with the game. Public fields, then the two properties; plain members.
class SM_RuntimeData : public platform::Reflectable {
  // The enter time sits first and the history beside the roll table: a
  // tick reads them with the current state's id, so they share its cache
  // lines (the stored order is Describe's, not this one).
  int m_enterTime = 0;

public:
  // ID of the current state.
  std::string CurrentStateID;
  // The chance (0 to 100) drawn for each outgoing transition of the current
  // state when it was entered, by transition ID.
  SerializableDictionary<std::string, int> TriggerRandomTransition;
  // Every state change of the machine, in order.
  std::vector<Ptr<TransitionHistoryEntry>> TransitionHistory;
  // Main machine only: the case's sub and parallel machines by Name.
  SerializableDictionary<std::string, Ptr<StateMachineData>> SubStateMachines;
  SerializableDictionary<std::string, Ptr<StateMachineData>> ParallelStateMachines;
  // Results, answers, correct diagnoses and triggers now in force.
  std::vector<Ptr<ActionResult>> ActionResults;
  std::vector<Ptr<QuestionData>> Anamnesis;
  std::vector<Str> CorrectDiagnoses;
  std::vector<Ptr<::Trigger>> Trigger;
  // ECG image id of the last entered state that names one.
  std::string EKGMonitor;

  SM_RuntimeData() = default;
  ~SM_RuntimeData() override = default;

  // Game time (seconds) at which the current state was entered.
  int EnterTime() const { return m_enterTime; }
  void SetEnterTime(int value) { m_enterTime = value; }
  // Resuscitation setting of the last entered state that has one.
  const Ptr<::ResuscitationData>& ResuscitationData() const { return m_resuscitationData; }
  void SetResuscitationData(Ptr<::ResuscitationData> value) { m_resuscitationData = std::move(value); }

  static void Describe(platform::TypeModule& m);

private:
  Ptr<::ResuscitationData> m_resuscitationData;
};
