#pragma once

// The actions on a patient: ActionData, the base of every examination,
// consult, treatment and order, and its two plain kinds.

#include <string>
#include <vector>

#include "casedata/base/Identifier.h"
#include "casedata/base/Record.h"
#include "casedata/records/ActionInterfaces.h"
#include "casedata/records/ActionResult.h"
#include "platform/core/TypeRegistry.h"
#include "scripting/qsl/QSLCode.h"

// The base of every action on a patient: examinations, consults,
// treatments, drugs, lab orders, transfers. The catalogue holds templates;
// a patient gets a deep copy, which carries the run-time members (RuntimeID,
// TimeLeft, State, StartTime, Result) while the patient's action manager
// counts it down once per game second. Change-notified properties.
//
// An element of type ActionData may name ExaminationData, TreatmentData,
// MedicinalTreatment or LabExamination with xsi:type. ActionType is not
// stored: after a read it holds what the element's class sets.
class ActionData : public Identifier, public virtual ICaseFileEntry, public virtual IKeywords {
public:
  static constexpr const char* kDefaultDescription = "Beschreibung der Maßnahme....";
  // The spreadsheet column of Duration in a catalogue import.
  static constexpr XlsColumnDef kDurationColumn{1};

  // Duration 60, TimeLeft 60, Costs 0, State None, a new empty Result, no
  // keywords, the default description.
  ActionData();
  ~ActionData() override = default;

  // ICaseFileEntry's name is Identifier's.
  const Str& Name() const override { return Identifier::Name(); }

  // Duration in game seconds.
  int Duration() const { return m_duration; }
  void SetDuration(int value) { SetAndNotify(m_duration, value, "Duration"); }
  virtual const Str& Description() const { return m_description; }
  virtual void SetDescription(Str value) { SetAndNotify(m_description, std::move(value), "Description"); }
  // Money charged to the budget when the action is ordered.
  int Costs() const { return m_costs; }
  void SetCosts(int value) { SetAndNotify(m_costs, value, "Costs"); }
  Practitioners Practitioner() const final { return m_practitioner; }
  void SetPractitioner(Practitioners value) { SetAndNotify(m_practitioner, value, "Practitioner"); }
  // Search words; an empty list from the constructor, null only when a file
  // says nil.
  const KeywordList& Keywords() const final { return m_keywords; }
  void SetKeywords(KeywordList value) final { SetAndNotify(m_keywords, std::move(value), "Keywords"); }
  // The kind of action, set by each derived constructor (not stored).
  ActionTypes ActionType() const final { return m_actionType; }
  void SetActionType(ActionTypes value) { SetAndNotify(m_actionType, value, "ActionType"); }
  // The action does not end when its time is up.
  virtual bool RunsIndefinitely() const { return m_runsIndefinitely; }
  virtual void SetRunsIndefinitely(bool value) { SetAndNotify(m_runsIndefinitely, value, "RunsIndefinitely"); }
  // The action runs beside the patient's other actions.
  virtual bool Concurrent() const { return m_concurrent; }
  virtual void SetConcurrent(bool value) { SetAndNotify(m_concurrent, value, "Concurrent"); }
  bool InvisibleInCaseFile() const { return m_invisibleInCaseFile; }
  void SetInvisibleInCaseFile(bool value) { SetAndNotify(m_invisibleInCaseFile, value, "InvisibleInCaseFile"); }
  bool DisallowCancel() const { return m_disallowCancel; }
  void SetDisallowCancel(bool value) { SetAndNotify(m_disallowCancel, value, "DisallowCancel"); }
  // Id of this ordered copy, given by the patient's action manager.
  const Str& RuntimeID() const { return m_runtimeID; }
  void SetRuntimeID(Str value) { SetAndNotify(m_runtimeID, std::move(value), "RuntimeID"); }
  // Game seconds until the action completes.
  virtual int TimeLeft() const { return m_timeLeft; }
  virtual void SetTimeLeft(int value) { SetAndNotify(m_timeLeft, value, "TimeLeft"); }
  ActionStates State() const final { return m_state; }
  void SetState(ActionStates value) { SetAndNotify(m_state, value, "State"); }
  // Game time (seconds) at which the action started.
  int StartTime() const final { return m_startTime; }
  void SetStartTime(int value) { SetAndNotify(m_startTime, value, "StartTime"); }
  // The result fixed for this copy.
  Ptr<ActionResult> Result() const override { return m_result; }
  virtual void SetResult(Ptr<ActionResult> value) { SetAndNotify(m_result, std::move(value), "Result"); }
  // Priority handed to the staff job that performs it.
  int Priority() const { return m_priority; }
  void SetPriority(int value) { SetAndNotify(m_priority, value, "Priority"); }
  // Ids of the characters who ordered and who performed it.
  const Str& OrderedBy() const { return m_orderedBy; }
  void SetOrderedBy(Str value) { SetAndNotify(m_orderedBy, std::move(value), "OrderedBy"); }
  const Str& DoneBy() const { return m_doneBy; }
  void SetDoneBy(Str value) { SetAndNotify(m_doneBy, std::move(value), "DoneBy"); }
  // Scripts run when the action starts, after each one-second tick of the
  // running action, and when it ends.
  const Ptr<QSLCode>& QSL_Start() const { return m_qslStart; }
  void SetQSL_Start(Ptr<QSLCode> value) { SetAndNotify(m_qslStart, std::move(value), "QSL_Start"); }
  const Ptr<QSLCode>& QSL_Update() const { return m_qslUpdate; }
  void SetQSL_Update(Ptr<QSLCode> value) { SetAndNotify(m_qslUpdate, std::move(value), "QSL_Update"); }
  const Ptr<QSLCode>& QSL_End() const { return m_qslEnd; }
  void SetQSL_End(Ptr<QSLCode> value) { SetAndNotify(m_qslEnd, std::move(value), "QSL_End"); }

  // One tick of the running action: TimeLeft - 1 through the overridable
  // property, with no lower bound (wrapping at the smallest int).
  virtual void OngoingUpdate();
  // "Action { ID [<ID>] Name [<Name>] RuntimeID [<RuntimeID>]" (no closing
  // brace; missing members read as empty text).
  std::string ToString() const override;

  static void Describe(platform::TypeModule& m);

private:
  int m_duration = 60;
  Str m_description;
  int m_costs = 0;
  Practitioners m_practitioner = Practitioners::None;
  KeywordList m_keywords;
  ActionTypes m_actionType = ActionTypes::None;
  bool m_runsIndefinitely = false;
  bool m_concurrent = false;
  bool m_invisibleInCaseFile = false;
  bool m_disallowCancel = false;
  Str m_runtimeID;
  int m_timeLeft = 60;
  ActionStates m_state = ActionStates::None;
  int m_startTime = 0;
  Ptr<ActionResult> m_result;
  int m_priority = 0;
  Str m_orderedBy;
  Str m_doneBy;
  Ptr<QSLCode> m_qslStart;
  Ptr<QSLCode> m_qslUpdate;
  Ptr<QSLCode> m_qslEnd;
};

// An examination or a consult.
class ExaminationData : public ActionData {
public:
  ExaminationData();
  ~ExaminationData() override = default;
  static void Describe(platform::TypeModule& m);
};

// A treatment without drug, or a special action such as the resuscitation.
class TreatmentData : public ActionData {
public:
  TreatmentData();
  ~TreatmentData() override = default;
  static void Describe(platform::TypeModule& m);
};

namespace casedata_detail {
// value - 1 in two's complement (wraps at the smallest int instead of
// overflowing).
inline int Decrement(int value) { return static_cast<int>(static_cast<unsigned>(value) - 1u); }
}  // namespace casedata_detail
