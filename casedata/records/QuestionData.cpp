/*
 * Implements the anamnesis questions and the record that turns a list of them into a readable
 * conversation. Texts and lists are written through setters that report the property changed, and
 * the answer lists stay unmade until something needs them. Random answers come from one generator
 * shared by all questions, which the constructor brings into being. The record reads each
 * question's stored answer, so building its text draws no random number.
 */
#include "casedata/records/QuestionData.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"

// The result of Generator() is dropped on purpose: the call is there so that the shared generator
// exists once any question does.
QuestionData::QuestionData() : m_points(std::make_shared<PointsData>()) { Generator(); }

// A list handed to a setter always counts as a change (lists compare by
// identity); an empty one needs no list of the question's own to read empty.
void QuestionData::SetAnswers(NotifierList<Str> value) {
  // Counted before the move, since a moved-from list can no longer be relied on for its size.
  const bool empty = value.Count() == 0;
  m_answers.Assign(std::move(value), empty);
  OnPropertyChanged("Answers");
}

void QuestionData::SetKeywords(NotifierList<Str> value) {
  const bool empty = value.Count() == 0;
  m_keywords.Assign(std::move(value), empty);
  OnPropertyChanged("Keywords");
}

// Reads through the const view, so asking for an answer never makes a list. Without alternatives
// the generator is left alone and its sequence does not advance.
Str QuestionData::GetRandomAnswer() const {
  const NotifierList<Str>& answers = m_answers.Read();
  const int count = answers.Count();
  // An empty range has nothing to draw from.
  if (count <= 0) return m_answer.Get();
  // The upper bound is exclusive: with 3 answers the index is 0, 1 or 2.
  return answers[Generator().Next(0, count)];
}

platform::Random& QuestionData::Generator() {
  // Made once, by whichever thread constructs the first question.
  static platform::Random generator;
  return generator;
}

void QuestionData::Describe(platform::TypeModule& m) {
  using List = const NotifierList<Str>& (QuestionData::*)() const;
  m.Class<QuestionData>("QuestionData")
      .Namespace(casedata_base::kDataNamespace)
      .Property("Question", &QuestionData::Question, &QuestionData::SetQuestion)
      .Property("Answers", static_cast<List>(&QuestionData::Answers), &QuestionData::SetAnswers)
      .Property("Category", &QuestionData::Category, &QuestionData::SetCategory)
      .Property("ID", &QuestionData::ID, &QuestionData::SetID)
      .Property("Keywords", static_cast<List>(&QuestionData::Keywords), &QuestionData::SetKeywords)
      .Property("Points", &QuestionData::Points, &QuestionData::SetPoints)
      .Property("Answer", &QuestionData::Answer, &QuestionData::SetAnswer);
}

Ptr<ActionResult> AnamnesisData::Result() const {
  std::string text;
  for (const auto& q : Questions)
    if (q) text += platform::Concat("Arzt: ", q->Question(), "\nPatient: ", q->Answer(), "\n\n");
  // Built anew from the current questions, so a caller's result does not follow later edits to
  // them.
  auto result = std::make_shared<ActionResult>();
  result->SetText(std::move(text));
  return result;
}

void AnamnesisData::Describe(platform::TypeModule& m) {
  m.Class<AnamnesisData>("AnamnesisData")
      .Namespace(casedata_base::kDataNamespace)
      .Field("Questions", &AnamnesisData::Questions)
      .Property("ID", &AnamnesisData::ID, &AnamnesisData::SetID)
      .Property("Name", &AnamnesisData::Name, &AnamnesisData::SetName)
      .Property("State", &AnamnesisData::State, &AnamnesisData::SetState)
      .Property("Practitioner", &AnamnesisData::Practitioner, &AnamnesisData::SetPractitioner)
      .Property("StartTime", &AnamnesisData::StartTime, &AnamnesisData::SetStartTime)
      .Property("ActionType", &AnamnesisData::ActionType, &AnamnesisData::SetActionType)
      .Protected()
      .XmlIgnore()
      .Property("Result", &AnamnesisData::Result);
}
