#pragma once

// ERHistory: the record of a patient's stay in the department, which the case
// engine reads and sets triggers in.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "casedata/base/Record.h"
#include "casedata/base/SerializableDictionary.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/Drug.h"
#include "casedata/records/QuestionData.h"
#include "casedata/records/ScoreRecords.h"
#include "casedata/records/Trigger.h"
#include "platform/core/Reflectable.h"
#include "platform/core/TypeRegistry.h"
#include "scripting/qsl/QSLCode.h"
#include "scripting/qsl/Task.h"

// The record of a patient's stay in the department: diagnoses, the actions
// in their four stages, anamnesis, score entries, triggers, script tasks,
// drugs given and absorbed, asked questions and the transfer target. The
// case engine reads it and sets triggers in it; the game's patient, action,
// conversation and exit code fill it. Public fields (plain lists) and a few
// plain properties; the derived members are computed on every read.
//
// FinishedExaminations and FinishedTreatments are written with the record
// (a second copy of those finished actions) and ignored when it is read.
class ERHistory : public platform::Reflectable {
public:
  // Id of the stated main diagnosis; cleared again when it is withdrawn.
  Str MainDiagnosis;
  // Ids of the stated differential diagnoses.
  std::vector<Str> DifferentialDiagnoses;
  // Actions performed to the end, in order of completion.
  std::vector<Ptr<ActionData>> FinishedActions;
  // Ordered and queued, not started.
  std::vector<Ptr<ActionData>> OutstandingActions;
  // Running now; their time left counts down once per game second.
  std::vector<Ptr<ActionData>> OngoingActions;
  std::vector<Ptr<ActionData>> AbortedActions;
  // One record per anamnesis conversation.
  std::vector<Ptr<AnamnesisData>> Anamnesis;
  // The graded steps of the player's procedure, in order of entry.
  std::vector<Ptr<ScoreData>> Score;
  // The patient's named flags (see SetTrigger).
  std::vector<Ptr<::Trigger>> Trigger;
  // Game seconds until an emergency patient arrives; present at 0 or below.
  int TimeTillERArrival = 0;
  // Timed script tasks, run once per game second.
  std::vector<Ptr<Task>> Tasks;
  // Scripts run once per game second beside the state machines.
  std::vector<Ptr<QSLCode>> QSL_Parallel;
  // One copy of the drug per unit given.
  std::vector<Ptr<Drug>> Drugs;
  // Absorbed amount by drug id.
  SerializableDictionary<std::string, float> AbsorbedDrugs;
  // The answer text last given, by question id.
  SerializableDictionary<std::string, Str> AnamnesisAnswers;
  // One result per question asked, repeats included.
  std::vector<Ptr<ActionResult>> AskedQuestions;
  // Id of the place the patient was transferred to; empty or null while
  // not transferred.
  Str TransferTo;

  // Every list and dictionary empty, MainDiagnosis null.
  ERHistory() = default;
  ~ERHistory() override = default;

  // MainDiagnosis is neither null nor empty.
  bool HasReceivedDiagnosis() const;
  // A finished action is an examination (ExaminationData or derived; lab
  // orders are not examinations).
  bool HasReceivedExamination() const;
  // A finished action is a treatment (medicinal treatments included).
  bool HasReceivedTreatment() const;
  // A finished action is a lab order.
  bool LabPerformed() const;
  // A new list of the finished examinations / treatments, in order.
  std::vector<Ptr<ExaminationData>> FinishedExaminations() const;
  std::vector<Ptr<TreatmentData>> FinishedTreatments() const;

  // Game seconds left until the requested earlier history arrives.
  float TimeTillPatientHistoryAvailable() const { return m_timeTillPatientHistoryAvailable; }
  void SetTimeTillPatientHistoryAvailable(float value) { m_timeTillPatientHistoryAvailable = value; }
  // Game time (seconds) at which the earlier history arrived.
  int PatientHistoryReceivedTimestamp() const { return m_patientHistoryReceivedTimestamp; }
  void SetPatientHistoryReceivedTimestamp(int value) { m_patientHistoryReceivedTimestamp = value; }
  const Str& Notes() const { return m_notes; }
  void SetNotes(Str value) { m_notes = std::move(value); }

  // Sets Set of the first trigger with this id (ordinal), or appends a new
  // trigger with the id and the flag.
  void SetTrigger(const Str& id, bool set) { SetTrigger(id, set, Str()); }
  // The same; a trigger appended here also gets the name (the case engine's
  // derived triggers carry one).
  void SetTrigger(const Str& id, bool set, const Str& nameIfNew);
  // The Set of the first trigger with this id; false when there is none.
  bool GetTrigger(const Str& id) const;
  // The position in Trigger of the first trigger with this id (ordinal;
  // null entries never match), or Trigger.size() when there is none.
  std::size_t FindTrigger(const Str& id) const;
  // True when some trigger with this (non-null) id is set.
  bool AnyTriggerSet(std::string_view id) const;

  static void Describe(platform::TypeModule& m);

private:
  float m_timeTillPatientHistoryAvailable = 0;
  int m_patientHistoryReceivedTimestamp = 0;
  Str m_notes;
};
