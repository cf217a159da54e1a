#pragma once

// Anamnesis questions with their answers, and the case-file record of one
// anamnesis conversation.

#include <string>
#include <vector>

#include "casedata/base/NotifierList.h"
#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"
#include "casedata/base/SharedText.h"
#include "casedata/records/ActionInterfaces.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/MadeOnWrite.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"

// An anamnesis question with its answers; change-notified properties.
// Answers may hold text templates that the patient's interpreter expands.
// The question, category, id and answer are shared texts: a question asked
// holds the catalogue's texts and the answer every patient gives, once.
class QuestionData : public NotifyingRecord {
public:
  // Question "", no answers, a new PointsData. The first construction makes
  // the questions' shared generator.
  QuestionData();
  ~QuestionData() override = default;

  const Str& Question() const { return m_question.Get(); }
  void SetQuestion(Str value) { WriteText(m_question, std::move(value), "Question"); }
  // Alternative answers. The list (as Keywords) is made on the first
  // mutable access or non-empty set: a question asked holds none.
  const NotifierList<Str>& Answers() const { return m_answers.Read(); }
  NotifierList<Str>& Answers() { return m_answers.Write(); }
  void SetAnswers(NotifierList<Str> value);
  const Str& Category() const { return m_category.Get(); }
  void SetCategory(Str value) { WriteText(m_category, std::move(value), "Category"); }
  const Str& ID() const { return m_id.Get(); }
  void SetID(Str value) { WriteText(m_id, std::move(value), "ID"); }
  const NotifierList<Str>& Keywords() const { return m_keywords.Read(); }
  NotifierList<Str>& Keywords() { return m_keywords.Write(); }
  void SetKeywords(NotifierList<Str> value);
  const Ptr<PointsData>& Points() const { return m_points; }
  void SetPoints(Ptr<PointsData> value) { SetAndNotify(m_points, std::move(value), "Points"); }
  // The answer given when Answers is empty; the conversation also fills it
  // with the answer given.
  const Str& Answer() const { return m_answer.Get(); }
  void SetAnswer(Str value) { WriteText(m_answer, std::move(value), "Answer"); }

  // Answer when Answers is empty; otherwise an entry drawn uniformly (the
  // last one included) with the questions' shared generator.
  Str GetRandomAnswer() const;
  // Question.
  const Str& ToString() const { return m_question.Get(); }

  // The generator all questions share: made by the first construction (safe
  // when two threads construct the first questions at once); draws happen
  // on the main thread only. Tests seed it.
  static platform::Random& Generator();

  static void Describe(platform::TypeModule& m);

private:
  // The change-notified write of a text: an equal text changes nothing.
  void WriteText(SharedText& field, Str value, std::string_view propertyName) {
    if (field.Assign(std::move(value))) OnPropertyChanged(propertyName);
  }

  SharedText m_question = SharedText::Empty();
  casedata_detail::MadeOnWrite<NotifierList<Str>> m_answers;
  SharedText m_category;
  SharedText m_id;
  casedata_detail::MadeOnWrite<NotifierList<Str>> m_keywords;
  Ptr<PointsData> m_points;
  SharedText m_answer;
};

// The case-file record of one anamnesis conversation. Questions is a public
// field: the questions asked, with the answers given in their Answer.
class AnamnesisData : public NotifyingRecord, public virtual ICaseFileEntry {
public:
  std::vector<Ptr<QuestionData>> Questions;

  // ActionType Anamnesis.
  AnamnesisData() = default;
  ~AnamnesisData() override = default;

  const Str& ID() const override { return m_id; }
  void SetID(Str value) { SetAndNotify(m_id, std::move(value), "ID"); }
  const Str& Name() const override { return m_name; }
  void SetName(Str value) { SetAndNotify(m_name, std::move(value), "Name"); }
  ActionStates State() const override { return m_state; }
  void SetState(ActionStates value) { SetAndNotify(m_state, value, "State"); }
  Practitioners Practitioner() const override { return m_practitioner; }
  void SetPractitioner(Practitioners value) { SetAndNotify(m_practitioner, value, "Practitioner"); }
  int StartTime() const override { return m_startTime; }
  void SetStartTime(int value) { SetAndNotify(m_startTime, value, "StartTime"); }
  // Not stored; writable by the record and derived kinds only.
  ActionTypes ActionType() const override { return m_actionType; }

  // A new result on every read whose Text is, per question in order,
  // "Arzt: " + Question + "\nPatient: " + Answer + "\n\n" (empty without
  // questions; null entries add nothing).
  Ptr<ActionResult> Result() const override;

  static void Describe(platform::TypeModule& m);

protected:
  void SetActionType(ActionTypes value) { SetAndNotify(m_actionType, value, "ActionType"); }

private:
  Str m_id;
  Str m_name;
  ActionStates m_state = ActionStates::None;
  Practitioners m_practitioner = Practitioners::None;
  int m_startTime = 0;
  ActionTypes m_actionType = ActionTypes::Anamnesis;
};
