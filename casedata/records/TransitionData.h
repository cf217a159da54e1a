#pragma once

// TransitionData: one transition of a state machine, with everything that
// must happen for it to fire.

#include <string>
#include <vector>

#include "casedata/base/ChildItemCollection.h"
#include "casedata/base/Group.h"
#include "casedata/base/Identifier.h"
#include "casedata/base/NotifierList.h"
#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"
#include "casedata/records/ActionInterfaces.h"
#include "casedata/records/Drug.h"
#include "casedata/records/KalqRecords.h"
#include "casedata/records/Trigger.h"
#include "platform/core/TypeRegistry.h"
#include "scripting/qsl/QSLCode.h"

class StateData;

// A drug requirement: every group must be met; a group is met by any of its
// conditions.
using DrugGroup = Group<Ptr<DrugCondition>>;

// One transition of a state machine: what must have happened (actions,
// questions, labs, triggers, drugs, time, expressions, a guard script) for
// the patient to move from its start state to the state EndStateID names.
// Change-notified. The start state is the owning state (a back reference,
// not stored): the state's Transitions collection sets it on every add, so
// it holds after a read and after either copy.
class TransitionData : public NotifyingRecord, public virtual IChildItem<StateData> {
public:
  // Probability 100, Name "New transition", empty lists, a new QSLCode,
  // AutoTriggerTime 10, grade Neutral.
  TransitionData();
  ~TransitionData() override = default;

  // The transition may fire only while the chance drawn for it is at most
  // this (percent).
  int Probability() const { return m_probability; }
  void SetProbability(int value) { SetAndNotify(m_probability, value, "Probability"); }
  const Str& Name() const { return m_name; }
  void SetName(Str value) { SetAndNotify(m_name, std::move(value), "Name"); }
  // Examinations, treatments, lab profiles, labs and questions that must
  // have been performed, ordered or asked.
  const NotifierList<Ptr<Identifier>>& Examinations() const { return m_examinations; }
  NotifierList<Ptr<Identifier>>& Examinations() { return m_examinations; }
  void SetExaminations(NotifierList<Ptr<Identifier>> value) { SetAndNotify(m_examinations, std::move(value), "Examinations"); }
  const NotifierList<Ptr<Identifier>>& Treatments() const { return m_treatments; }
  NotifierList<Ptr<Identifier>>& Treatments() { return m_treatments; }
  void SetTreatments(NotifierList<Ptr<Identifier>> value) { SetAndNotify(m_treatments, std::move(value), "Treatments"); }
  const NotifierList<Ptr<Identifier>>& LabProfiles() const { return m_labProfiles; }
  NotifierList<Ptr<Identifier>>& LabProfiles() { return m_labProfiles; }
  void SetLabProfiles(NotifierList<Ptr<Identifier>> value) { SetAndNotify(m_labProfiles, std::move(value), "LabProfiles"); }
  const NotifierList<Ptr<Identifier>>& Labs() const { return m_labs; }
  NotifierList<Ptr<Identifier>>& Labs() { return m_labs; }
  void SetLabs(NotifierList<Ptr<Identifier>> value) { SetAndNotify(m_labs, std::move(value), "Labs"); }
  const NotifierList<Ptr<Identifier>>& Questions() const { return m_questions; }
  NotifierList<Ptr<Identifier>>& Questions() { return m_questions; }
  void SetQuestions(NotifierList<Ptr<Identifier>> value) { SetAndNotify(m_questions, std::move(value), "Questions"); }
  // Trigger states required.
  const NotifierList<Ptr<TriggerCondition>>& Trigger() const { return m_trigger; }
  NotifierList<Ptr<TriggerCondition>>& Trigger() { return m_trigger; }
  void SetTrigger(NotifierList<Ptr<TriggerCondition>> value) { SetAndNotify(m_trigger, std::move(value), "Trigger"); }
  const NotifierList<Ptr<DrugGroup>>& RequiredMedication() const { return m_requiredMedication; }
  NotifierList<Ptr<DrugGroup>>& RequiredMedication() { return m_requiredMedication; }
  void SetRequiredMedication(NotifierList<Ptr<DrugGroup>> value) {
    SetAndNotify(m_requiredMedication, std::move(value), "RequiredMedication");
  }
  // Among transitions that may fire at once, the highest wins.
  int Priority() const { return m_priority; }
  void SetPriority(int value) { SetAndNotify(m_priority, value, "Priority"); }
  int RequiredPoints() const { return m_requiredPoints; }
  void SetRequiredPoints(int value) { SetAndNotify(m_requiredPoints, value, "RequiredPoints"); }
  // Guard script: the transition may fire only when it yields true.
  const Ptr<::QSLCode>& QSLCode() const { return m_qslCode; }
  void SetQSLCode(Ptr<::QSLCode> value) { SetAndNotify(m_qslCode, std::move(value), "QSLCode"); }
  // A new list of the KalqConditions as conditions, in order.
  std::vector<Ptr<ICondition>> Conditions() const;
  // Expression conditions; all must hold.
  const NotifierList<Ptr<KalqCondition>>& KalqConditions() const { return m_kalqConditions; }
  NotifierList<Ptr<KalqCondition>>& KalqConditions() { return m_kalqConditions; }
  // Reports "Conditions", then "KalqConditions".
  void SetKalqConditions(NotifierList<Ptr<KalqCondition>> value);
  // The transition may fire only after its start state has been current for
  // more than AutoTriggerTime game seconds.
  bool AutoTrigger() const { return m_autoTrigger; }
  void SetAutoTrigger(bool value) { SetAndNotify(m_autoTrigger, value, "AutoTrigger"); }
  int AutoTriggerTime() const { return m_autoTriggerTime; }
  void SetAutoTriggerTime(int value) { SetAndNotify(m_autoTriggerTime, value, "AutoTriggerTime"); }
  const Str& ID() const { return m_id; }
  void SetID(Str value) { SetAndNotify(m_id, std::move(value), "ID"); }
  const Str& DiagramID() const { return m_diagramID; }
  void SetDiagramID(Str value) { SetAndNotify(m_diagramID, std::move(value), "DiagramID"); }
  // A message queued for the player when the transition fires.
  const Str& Message() const { return m_message; }
  void SetMessage(Str value) { SetAndNotify(m_message, std::move(value), "Message"); }
  // The owning state (not stored). Reports "Parent", then "StartState".
  StateData* StartState() const { return m_startState; }
  void SetStartState(StateData* value);
  // ID of the target state.
  const Str& EndStateID() const { return m_endStateID; }
  void SetEndStateID(Str value) { SetAndNotify(m_endStateID, std::move(value), "EndStateID"); }
  // Grade of taking this transition.
  Correctness Correct() const { return m_correct; }
  void SetCorrect(Correctness value) { SetAndNotify(m_correct, value, "Correct"); }

  // The start state, as the owning collection sees it. Setting a different
  // state sets StartState and reports "Parent" once more.
  StateData* Parent() const override { return m_startState; }
  void SetParent(StateData* parent) override;

  // "Trigger: ", then "Examinations(" + each entry's text and a blank + ") "
  // when there are examinations, the same for "Treatments(", then " KALQ("
  // + the Code of every condition + ")". For logs.
  std::string ToString() const;

  static void Describe(platform::TypeModule& m);

private:
  int m_probability = 100;
  Str m_name;
  NotifierList<Ptr<Identifier>> m_examinations;
  NotifierList<Ptr<Identifier>> m_treatments;
  NotifierList<Ptr<Identifier>> m_labProfiles;
  NotifierList<Ptr<Identifier>> m_labs;
  NotifierList<Ptr<Identifier>> m_questions;
  NotifierList<Ptr<TriggerCondition>> m_trigger;
  NotifierList<Ptr<DrugGroup>> m_requiredMedication;
  int m_priority = 0;
  int m_requiredPoints = 0;
  Ptr<::QSLCode> m_qslCode;
  NotifierList<Ptr<KalqCondition>> m_kalqConditions;
  bool m_autoTrigger = false;
  int m_autoTriggerTime = 10;
  Str m_id;
  Str m_diagramID;
  Str m_message;
  StateData* m_startState = nullptr;
  Str m_endStateID;
  Correctness m_correct = Correctness::Neutral;
};
