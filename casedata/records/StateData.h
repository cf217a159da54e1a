#pragma once

// StateData: one state of a patient's condition, with what actions yield in
// it and what entering it does.

#include <string>
#include <vector>

#include "casedata/base/ChildItemCollection.h"
#include "casedata/base/NotifierList.h"
#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"
#include "casedata/base/SerializableDictionary.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/CaseEnums.h"
#include "casedata/records/KalqRecords.h"
#include "casedata/records/QuestionData.h"
#include "casedata/records/ScoreRecords.h"
#include "casedata/records/TransitionData.h"
#include "casedata/records/Trigger.h"
#include "platform/core/TypeRegistry.h"

// One state of a patient's condition: what every action yields while the
// state is current (the eight result lists, matched by ActionID), the
// answers valid from now on, the diagnoses and transfers that are correct,
// what entering it does (triggers, message, scripts, points, death,
// resuscitation, consciousness, skin colour) and its outgoing transitions.
// Change-notified; IsEndState is a public field.
class StateData : public NotifyingRecord {
public:
  using Transitions_t = ChildItemCollection<StateData, TransitionData>;
  using Results = NotifierList<Ptr<ActionResult>>;

  // The state is an end state of its machine.
  bool IsEndState = false;

  // Name "Neuer Zustand", a new message and new extra points, empty lists,
  // no transitions.
  StateData();
  ~StateData() override = default;
  StateData(const StateData&) = delete;
  StateData& operator=(const StateData&) = delete;

  const Str& Name() const { return m_name; }
  void SetName(Str value) { SetAndNotify(m_name, std::move(value), "Name"); }
  // A parallel machine that reaches this end state returns to its start.
  bool RewindToStartState() const { return m_rewindToStartState; }
  void SetRewindToStartState(bool value) { SetAndNotify(m_rewindToStartState, value, "RewindToStartState"); }
  // Machine names with a flag, kept for the case editor.
  const SerializableDictionary<std::string, bool>& SubStateMachines() const { return m_subStateMachines; }
  SerializableDictionary<std::string, bool>& SubStateMachines() { return m_subStateMachines; }
  void SetSubStateMachines(SerializableDictionary<std::string, bool> value) {
    SetAndNotify(m_subStateMachines, std::move(value), "SubStateMachines");
  }
  // Ids of the diagnoses that are correct in this state.
  const NotifierList<Str>& PossibleDiagnosis() const { return m_possibleDiagnosis; }
  NotifierList<Str>& PossibleDiagnosis() { return m_possibleDiagnosis; }
  void SetPossibleDiagnosis(NotifierList<Str> value) {
    SetAndNotify(m_possibleDiagnosis, std::move(value), "PossibleDiagnosis");
  }
  // The state id; transitions name their target by it.
  const Str& ID() const { return m_id; }
  void SetID(Str value) { SetAndNotify(m_id, std::move(value), "ID"); }
  // Questions with the answers valid from this state on.
  const NotifierList<Ptr<QuestionData>>& Questions() const { return m_questions; }
  NotifierList<Ptr<QuestionData>>& Questions() { return m_questions; }
  void SetQuestions(NotifierList<Ptr<QuestionData>> value) { SetAndNotify(m_questions, std::move(value), "Questions"); }
  // The result lists: examinations and consults, lab profiles, single labs,
  // non-medicinal treatments, main and differential diagnoses, transfers,
  // questions.
  const Results& Examinations() const { return m_examinations; }
  Results& Examinations() { return m_examinations; }
  void SetExaminations(Results value) { SetAndNotify(m_examinations, std::move(value), "Examinations"); }
  const Results& LabProfileResults() const { return m_labProfileResults; }
  Results& LabProfileResults() { return m_labProfileResults; }
  void SetLabProfileResults(Results value) { SetAndNotify(m_labProfileResults, std::move(value), "LabProfileResults"); }
  const Results& LabResults() const { return m_labResults; }
  Results& LabResults() { return m_labResults; }
  void SetLabResults(Results value) { SetAndNotify(m_labResults, std::move(value), "LabResults"); }
  const Results& Treatments() const { return m_treatments; }
  Results& Treatments() { return m_treatments; }
  void SetTreatments(Results value) { SetAndNotify(m_treatments, std::move(value), "Treatments"); }
  const Results& MainDiagnoses() const { return m_mainDiagnoses; }
  Results& MainDiagnoses() { return m_mainDiagnoses; }
  void SetMainDiagnoses(Results value) { SetAndNotify(m_mainDiagnoses, std::move(value), "MainDiagnoses"); }
  const Results& DifferentialDiagnoses() const { return m_differentialDiagnoses; }
  Results& DifferentialDiagnoses() { return m_differentialDiagnoses; }
  void SetDifferentialDiagnoses(Results value) {
    SetAndNotify(m_differentialDiagnoses, std::move(value), "DifferentialDiagnoses");
  }
  const Results& TransferResults() const { return m_transferResults; }
  Results& TransferResults() { return m_transferResults; }
  void SetTransferResults(Results value) { SetAndNotify(m_transferResults, std::move(value), "TransferResults"); }
  const Results& QuestionResults() const { return m_questionResults; }
  Results& QuestionResults() { return m_questionResults; }
  void SetQuestionResults(Results value) { SetAndNotify(m_questionResults, std::move(value), "QuestionResults"); }
  // Triggers that come into force when the state is entered.
  const NotifierList<Ptr<::Trigger>>& Trigger() const { return m_trigger; }
  NotifierList<Ptr<::Trigger>>& Trigger() { return m_trigger; }
  void SetTrigger(NotifierList<Ptr<::Trigger>> value) { SetAndNotify(m_trigger, std::move(value), "Trigger"); }
  // Drug groups expected in this state.
  const NotifierList<Ptr<DrugGroup>>& RequiredMedication() const { return m_requiredMedication; }
  NotifierList<Ptr<DrugGroup>>& RequiredMedication() { return m_requiredMedication; }
  void SetRequiredMedication(NotifierList<Ptr<DrugGroup>> value) {
    SetAndNotify(m_requiredMedication, std::move(value), "RequiredMedication");
  }
  // Ids of the transfer targets that are correct in this state.
  const NotifierList<Str>& Transfers() const { return m_transfers; }
  NotifierList<Str>& Transfers() { return m_transfers; }
  void SetTransfers(NotifierList<Str> value) { SetAndNotify(m_transfers, std::move(value), "Transfers"); }
  // Queued for the player on entering when its text is not empty.
  const Ptr<NotificationData>& Message() const { return m_message; }
  void SetMessage(Ptr<NotificationData> value) { SetAndNotify(m_message, std::move(value), "Message"); }
  // Id of the ECG image shown from this state on.
  const Str& EKG_Image() const { return m_ekgImage; }
  void SetEKG_Image(Str value) { SetAndNotify(m_ekgImage, std::move(value), "EKG_Image"); }
  // Further image references; each value is an image id.
  const SerializableDictionary<std::string, Str>& Images() const { return m_images; }
  SerializableDictionary<std::string, Str>& Images() { return m_images; }
  void SetImages(SerializableDictionary<std::string, Str> value) { SetAndNotify(m_images, std::move(value), "Images"); }
  // Scripts run on entering, before QSLCode.
  const NotifierList<Ptr<::KalqModifier>>& KalqModifier() const { return m_kalqModifier; }
  NotifierList<Ptr<::KalqModifier>>& KalqModifier() { return m_kalqModifier; }
  void SetKalqModifier(NotifierList<Ptr<::KalqModifier>> value) {
    SetAndNotify(m_kalqModifier, std::move(value), "KalqModifier");
  }
  // Script text run on entering.
  const Str& QSLCode() const { return m_qslCode; }
  void SetQSLCode(Str value) { SetAndNotify(m_qslCode, std::move(value), "QSLCode"); }
  const Ptr<::ExtraPoints>& ExtraPoints() const { return m_extraPoints; }
  void SetExtraPoints(Ptr<::ExtraPoints> value) { SetAndNotify(m_extraPoints, std::move(value), "ExtraPoints"); }
  // Help texts by kind.
  const SerializableDictionary<TextEntries, Str>& GeneralTextDictionary() const { return m_generalTextDictionary; }
  SerializableDictionary<TextEntries, Str>& GeneralTextDictionary() { return m_generalTextDictionary; }
  void SetGeneralTextDictionary(SerializableDictionary<TextEntries, Str> value) {
    SetAndNotify(m_generalTextDictionary, std::move(value), "GeneralTextDictionary");
  }
  // The patient dies when the state is entered.
  bool Dead() const { return m_dead; }
  void SetDead(bool value) { SetAndNotify(m_dead, value, "Dead"); }
  const Ptr<ResuscitationData>& Resuscitation() const { return m_resuscitation; }
  void SetResuscitation(Ptr<ResuscitationData> value) { SetAndNotify(m_resuscitation, std::move(value), "Resuscitation"); }
  ::Consciousness Consciousness() const { return m_consciousness; }
  void SetConsciousness(::Consciousness value) { SetAndNotify(m_consciousness, value, "Consciousness"); }
  SkinColors SkinColor() const { return m_skinColor; }
  void SetSkinColor(SkinColors value) { SetAndNotify(m_skinColor, value, "SkinColor"); }
  // The outgoing transitions in authored order; adding one makes this state
  // its StartState, removing it clears that.
  const Transitions_t& Transitions() const { return m_transitions; }
  Transitions_t& Transitions() { return m_transitions; }

  // The help text of that kind, or null.
  Str GetHelpTextBeginner() const;
  Str GetHelpTextProfessional() const;
  // Name.
  const Str& ToString() const { return m_name; }

  static void Describe(platform::TypeModule& m);

private:
  Str m_name;
  bool m_rewindToStartState = false;
  SerializableDictionary<std::string, bool> m_subStateMachines;
  NotifierList<Str> m_possibleDiagnosis;
  Str m_id;
  NotifierList<Ptr<QuestionData>> m_questions;
  Results m_examinations;
  Results m_labProfileResults;
  Results m_labResults;
  Results m_treatments;
  Results m_mainDiagnoses;
  Results m_differentialDiagnoses;
  Results m_transferResults;
  Results m_questionResults;
  NotifierList<Ptr<::Trigger>> m_trigger;
  NotifierList<Ptr<DrugGroup>> m_requiredMedication;
  NotifierList<Str> m_transfers;
  Ptr<NotificationData> m_message;
  Str m_ekgImage;
  SerializableDictionary<std::string, Str> m_images;
  NotifierList<Ptr<::KalqModifier>> m_kalqModifier;
  Str m_qslCode;
  Ptr<::ExtraPoints> m_extraPoints;
  SerializableDictionary<TextEntries, Str> m_generalTextDictionary;
  bool m_dead = false;
  Ptr<ResuscitationData> m_resuscitation;
  ::Consciousness m_consciousness = ::Consciousness::Unchanged;
  SkinColors m_skinColor = SkinColors::Unchanged;
  // Declared last: it is destroyed first, clearing its children's back
  // references while the rest of the state still stands.
  Transitions_t m_transitions{this};
};
