#pragma once

// The records of a patient's runtime event log: their base (number, game
// second, version links) and the ten kinds of record.

#include <cstdint>

#include "casedata/records/ActionData.h"
#include "casedata/records/ActionResult.h"
#include "casedata/base/SharedText.h"
#include "casedata/records/QuestionData.h"
#include "platform/core/Ptr.h"
#include "platform/core/Text.h"

// One record of a patient's runtime event log (PatientRuntimeData). The log
// gives RuntimeDataEventID and TS when it adds the record and owns it from
// then on; Previous and Next link the versions of one record and own
// nothing (every version is owned by the same log).
//
// Queries select records by their exact run-time class. To keep that test
// to one comparison per record, every record class is final and hands the
// constructor its own kind (KindOf<itself>()).
//
// A record's number, time stamp and links belong to its place in one log,
// so records are not copied.
class PatientRuntimeDataEvent {
public:
  // Names the exact class of a record: the address of a tag of that class.
  using Kind = const void*;

  // Running number within the patient's log.
  std::int32_t RuntimeDataEventID = 0;
  // Whole game second at which the log added the record.
  std::int32_t TS = 0;
  // The older version this record replaced; none for a first version.
  PatientRuntimeDataEvent* Previous = nullptr;
  // The newer version that replaced this record; none while it is current.
  PatientRuntimeDataEvent* Next = nullptr;

  virtual ~PatientRuntimeDataEvent() = default;
  PatientRuntimeDataEvent(const PatientRuntimeDataEvent&) = delete;
  PatientRuntimeDataEvent& operator=(const PatientRuntimeDataEvent&) = delete;

  // The exact class of this record.
  Kind RuntimeKind() const { return m_kind; }
  // The kind of the record class T.
  template <class T>
  static Kind KindOf() {
    return &kKindTag<T>;
  }

protected:
  explicit PatientRuntimeDataEvent(Kind kind) : m_kind(kind) {}

private:
  // One byte per record class; only its address is used.
  template <class T>
  static constexpr char kKindTag = 0;

  Kind m_kind;
};

// The action manager queued an action for staff.
class DE_ActionQueued final : public PatientRuntimeDataEvent {
public:
  DE_ActionQueued() : PatientRuntimeDataEvent(KindOf<DE_ActionQueued>()) {}
  // The action's catalogue id.
  Str ActionID;
  // The action (owned by the patient's stay record).
  Ptr<ActionData> action;
};

// An action started.
class DE_ActionStarted final : public PatientRuntimeDataEvent {
public:
  DE_ActionStarted() : PatientRuntimeDataEvent(KindOf<DE_ActionStarted>()) {}
  // The action's catalogue id.
  Str ActionID;
  // The action (owned by the patient's stay record).
  Ptr<ActionData> action;
};

// An action finished.
class DE_ActionFinished final : public PatientRuntimeDataEvent {
public:
  DE_ActionFinished() : PatientRuntimeDataEvent(KindOf<DE_ActionFinished>()) {}
  // The action's catalogue id.
  Str ActionID;
  // The action (owned by the patient's stay record).
  Ptr<ActionData> action;
};

// The patient was transferred to a station.
class DE_Transfer final : public PatientRuntimeDataEvent {
public:
  DE_Transfer() : PatientRuntimeDataEvent(KindOf<DE_Transfer>()) {}
  // The station's id.
  Str ActionID;
  // Not set by the game.
  Ptr<ActionData> action;
};

// A diagnosis set or changed; a change is a new version of the record for
// the same diagnosis id.
class DE_Diagnosis final : public PatientRuntimeDataEvent {
public:
  enum class DiagnosisState { ADDED = 0, DIFFERENTIAL = 1, MAIN = 2, REMOVED = 3 };

  DE_Diagnosis() : PatientRuntimeDataEvent(KindOf<DE_Diagnosis>()) {}
  // The diagnosis id.
  Str ActionID;
  DiagnosisState State = DiagnosisState::ADDED;
  // Not set by the game.
  Ptr<ActionData> action;
  // The matching result of the case, or none.
  Ptr<::ActionResult> ActionResult;
};

// The player asked for a hint.
class DE_AskedForHelp final : public PatientRuntimeDataEvent {
public:
  DE_AskedForHelp() : PatientRuntimeDataEvent(KindOf<DE_AskedForHelp>()) {}
  // Id of the current main state.
  Str StateID;
  // The help text shown.
  Str Text;
  // The patient's unique id.
  Str uID_Patient;
};

// The patient got a bed.
class DE_PatientAssignedToBed final : public PatientRuntimeDataEvent {
public:
  DE_PatientAssignedToBed() : PatientRuntimeDataEvent(KindOf<DE_PatientAssignedToBed>()) {}
  // The bed's name.
  Str BedID;
};

// A walk-in patient took a waiting seat; TS is the moment waiting began.
class DE_PatientEnteredEmergency final : public PatientRuntimeDataEvent {
public:
  DE_PatientEnteredEmergency() : PatientRuntimeDataEvent(KindOf<DE_PatientEnteredEmergency>()) {}
};

// A score credited to the patient.
class DE_Points final : public PatientRuntimeDataEvent {
public:
  DE_Points() : PatientRuntimeDataEvent(KindOf<DE_Points>()) {}
  // The score text.
  Str Text;
  // The points as credited.
  std::int32_t Points = 0;
};

// A question put to the patient. The id and the answer are shared texts
// (they read as Str): every patient asked the same question holds them
// once.
class DE_QuestionAsked final : public PatientRuntimeDataEvent {
public:
  DE_QuestionAsked() : PatientRuntimeDataEvent(KindOf<DE_QuestionAsked>()) {}
  SharedText QuestionID;
  // Not set by the game.
  Ptr<::QuestionData> QuestionData;
  // The answer text given.
  SharedText Answer;
};
