// The patient's answers to anamnesis questions and the diagnoses the
// doctors set: what is answered, scored and recorded.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "casedata/base/VersionData.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/QuestionData.h"
#include "content/loader/DataFiles.h"
#include "hospital/tests/PatientCasePlaySupport.h"
#include "platform/core/Log.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

using caseplay::Question;
using caseplay::Result;
using State = DE_Diagnosis::DiagnosisState;

// Each test drives one started patient through AskQuestion, SetDiagnosis or GetActionResult and
// then compares the returned text with what was left behind: score entries, runtime records and
// the stay's history. The case is filled through the shared state data after the patient has
// started, so a lookup must read the state as it is at the time of the call. Tests that need
// content beyond the case install a catalogue, which lives in global data and is dropped again
// after the test.
class CasePlayAskTest : public caseplay::CasePlayFixture {
protected:
  void SetUp() override {
    CasePlayFixture::SetUp();
    // StartedPatient hands out the patient's state data through the pointer, which lets a test add
    // questions or results to a case already running.
    patient = StartedPatient(&state);
  }
  void TearDown() override {
    // The catalogue hangs on a global instance, so it would leak into the next test if it stayed.
    // The Exists check keeps a test without a catalogue from resetting an instance it has not got.
    if (DataFiles::Exists()) DataFiles::ResetStatics();
    CasePlayFixture::TearDown();
  }
  // A catalogue of the current data version, as the loaded content holds it.
  Ptr<MedicalData> Catalogue() {
    auto catalogue = std::make_shared<MedicalData>();
    // The map and the caller share one object, so entries added to the returned catalogue later
    // are found by the patient.
    DataFiles::Instance().MedicalDataFiles[VersionData::CurrentVersion()] = catalogue;
    return catalogue;
  }
  // No filter is given; true limits the result to current records and leaves out superseded
  // versions.
  std::vector<DE_QuestionAsked*> Asked() const { return patient->RuntimeData.Where<DE_QuestionAsked>(nullptr, true); }
  std::vector<DE_Diagnosis*> Diagnoses(bool current) const {
    return patient->RuntimeData.Where<DE_Diagnosis>(nullptr, current);
  }
  ERHistory& History() { return *patient->GetERHistroy(); }
  // The recorded anamnesis answer of the question; none when there is none.
  Str Answer(const std::string& questionID) {
    Str answer;
    // A missing entry becomes nullopt, which keeps "not recorded" apart from an answer recorded as
    // empty text.
    if (!History().AnamnesisAnswers.TryGetValue(questionID, answer)) return std::nullopt;
    return answer;
  }

  Ptr<StateData> state;
  PatientController* patient = nullptr;
};

TEST_F(CasePlayAskTest, AnUnconsciousPatientAnswersThatAndNothingIsRecorded) {
  // The question exists in the case, so the fixed reply below can come from the patient's state
  // alone and not from a failed lookup.
  state->Questions().Add(Question("Q1", "Seit gestern", 10));
  patient->Patient_Data()->SetIsConcious(false);
  EXPECT_EQ(patient->AskQuestion("Q1", player), "Der Patient ist bewusstlos!");
  EXPECT_TRUE(Asked().empty());
  EXPECT_TRUE(Points(*patient).empty());
  EXPECT_TRUE(History().AskedQuestions.empty());
  EXPECT_FALSE(History().AnamnesisAnswers.ContainsKey("Q1"));
}

TEST_F(CasePlayAskTest, TheSameCaseAnswerScoresOnceAndAChangedAnswerScoresAgain) {
  // The pointer is kept because the case holds the same object: changing its answer text in the
  // loop changes what the patient says next.
  Ptr<QuestionData> question = Question("Q1", "Seit gestern", 10);
  state->Questions().Add(question);
  const struct {
    const char* text;  // the state's answer text before the asking; null: unchanged
    const char* answer;
    // Total score entries after this asking, not the gain: over the four askings it runs 1, 1, 2,
    // 2.
    std::size_t scores;
  } askings[] = {
      {nullptr, "Seit gestern", 1},
      {nullptr, "Seit gestern", 1},
      {"Seit drei Tagen", "Seit drei Tagen", 2},
      {nullptr, "Seit drei Tagen", 2},
  };
  std::size_t n = 0;
  for (const auto& a : askings) {
    // The counter rises inside the trace, so n is the number of askings so far. Records must grow
    // with n even when the score does not: after the fourth asking there are 4 records and 2
    // scores.
    SCOPED_TRACE(++n);
    if (a.text) question->Answers().SetItem(0, std::string(a.text));
    EXPECT_EQ(patient->AskQuestion("Q1", player), a.answer);
    EXPECT_EQ(Points(*patient).size(), a.scores);
    EXPECT_EQ(Asked().size(), n);
    EXPECT_EQ(History().AskedQuestions.size(), n);
    EXPECT_EQ(Answer("Q1"), Str(a.answer));
  }
  for (DE_Points* p : Points(*patient)) {
    EXPECT_EQ(p->Text, Str("Gute Frage"));
    EXPECT_EQ(p->Points, 10);
  }
  const DE_QuestionAsked* last = Asked().back();
  EXPECT_EQ(last->QuestionID, Str("Q1"));
  EXPECT_EQ(last->Answer, Str("Seit drei Tagen"));
  // The record carries the id and the answer text but no question object.
  EXPECT_EQ(last->QuestionData, nullptr);
}

TEST_F(CasePlayAskTest, ATemplatedAnswerAskedTwiceScoresOnce) {
  // The braces hold an expression: 1+1 is given as 2. If the repeat check compared the raw
  // template with the finished text, the second asking would look like a changed answer and score
  // again.
  state->Questions().Add(Question("Q1", "Es sind {1+1} Tage", 10));
  EXPECT_EQ(patient->AskQuestion("Q1", player), "Es sind 2 Tage");
  EXPECT_EQ(patient->AskQuestion("Q1", player), "Es sind 2 Tage");
  EXPECT_EQ(Points(*patient).size(), 1u);
  EXPECT_EQ(Asked().size(), 2u);
}

TEST_F(CasePlayAskTest, OnlyThePlayersDoctorEarnsPointsForAQuestion) {
  state->Questions().Add(Question("Q1", "Seit gestern", 10));
  EXPECT_EQ(patient->AskQuestion("Q1", colleague), "Seit gestern");
  // Asking without a doctor is allowed: it is answered and recorded like the colleague's question
  // and earns nothing.
  EXPECT_EQ(patient->AskQuestion("Q1", nullptr), "Seit gestern");
  EXPECT_TRUE(Points(*patient).empty());
  EXPECT_EQ(Asked().size(), 2u);
}

TEST_F(CasePlayAskTest, AStandardQuestionGivesTheSameRandomAnswerTwiceWithoutPoints) {
  Ptr<MedicalData> catalogue = Catalogue();
  auto question = std::make_shared<QuestionData>();
  question->SetID(std::string("SQ_1"));
  question->Answers().Add(std::string("Nein"));
  question->Answers().Add(std::string("Ja"));
  question->Answers().Add(std::string("Vielleicht"));
  // Points are set on purpose, so the empty score list shows that a standard question does not
  // score, not that it had nothing to give.
  question->Points()->SetPoints(10);
  catalogue->StandardQuestions.Add(question);
  const std::string first = patient->AskQuestion("SQ_1", player);
  EXPECT_TRUE(first == "Nein" || first == "Ja" || first == "Vielleicht") << first;
  // The first pick may be any of the three answers, so the repeats are compared with it. Five
  // fresh even picks would all match by chance in just 1 of 243 runs.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(patient->AskQuestion("SQ_1", player), first);
  EXPECT_TRUE(Points(*patient).empty());
  EXPECT_EQ(Asked().size(), 6u);
  EXPECT_EQ(Answer("SQ_1"), Str(first));
}

TEST_F(CasePlayAskTest, AnUnknownQuestionIsAnErrorAnsweredWithItsIdAndNotRecorded) {
  // An empty catalogue is installed, so the lookup fails because the id is absent and not because
  // there is no content.
  Catalogue();
  LogCapture log;
  EXPECT_EQ(patient->AskQuestion("SQ_404", player), "SQ_404");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Unknow questionID: SQ_404"));
  EXPECT_TRUE(Asked().empty());
  EXPECT_FALSE(History().AnamnesisAnswers.ContainsKey("SQ_404"));
}

TEST_F(CasePlayAskTest, AWrongMainDiagnosisCostsTwentyOncePerIdAndIsRecordedEachTime) {
  // The case has no diagnoses, which makes this id wrong. Three settings follow, yet the deduction
  // falls once, on the first.
  patient->SetDiagnosis("D_Grippe", State::MAIN, player);
  patient->SetDiagnosis("D_Grippe", State::MAIN, player);
  patient->SetDiagnosis("D_Grippe", State::DIFFERENTIAL, player);
  ASSERT_EQ(Points(*patient).size(), 1u);
  EXPECT_EQ(Points(*patient)[0]->Points, -20);
  // Setting the same id as a differential afterwards does not take it off as main diagnosis.
  EXPECT_EQ(History().MainDiagnosis, Str("D_Grippe"));
  // One current record, two older versions of it.
  ASSERT_EQ(Diagnoses(true).size(), 1u);
  EXPECT_EQ(Diagnoses(false).size(), 3u);
  EXPECT_EQ(Diagnoses(true)[0]->State, State::DIFFERENTIAL);
  EXPECT_EQ(Diagnoses(true)[0]->ActionResult, nullptr);
  EXPECT_EQ(patient->alreadyChosenDiagnosis, std::vector<std::string>{"D_Grippe"});
}

TEST_F(CasePlayAskTest, ACorrectDiagnosisScoresByHowItWasChosenBefore) {
  // The result is worth 50: a main diagnosis chosen first earns 50, a differential 25, and moving
  // from differential to main the other 25, so one id never exceeds 50 here. Removal does not
  // reopen the scoring.
  const struct Row {
    const char* name;
    std::vector<State> before;
    State state;
    std::int32_t points;  // of the last setting; 0: nothing scored
  } rows[] = {
      {"main first", {}, State::MAIN, 50},
      {"main after a differential", {State::DIFFERENTIAL}, State::MAIN, 25},
      {"main again", {State::MAIN}, State::MAIN, 0},
      {"main after main and removal", {State::MAIN, State::REMOVED}, State::MAIN, 0},
      {"differential first", {}, State::DIFFERENTIAL, 25},
      {"differential after main", {State::MAIN}, State::DIFFERENTIAL, 0},
      {"differential again", {State::DIFFERENTIAL}, State::DIFFERENTIAL, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ptr<StateData> s;
    // A new patient per row starts with no scores and no chosen ids, so the rows do not affect
    // each other.
    patient = StartedPatient(&s, std::string("P-") + row.name);
    s->MainDiagnoses().Add(Result("D_Pneu", "Pneumonie", 50));
    for (State before : row.before) patient->SetDiagnosis("D_Pneu", before, player);
    // Counted after the preparing steps, so the comparison below sees the last setting alone.
    const std::size_t scored = Points(*patient).size();
    patient->SetDiagnosis("D_Pneu", row.state, player);
    const std::vector<DE_Points*> points = Points(*patient);
    if (row.points == 0) {
      EXPECT_EQ(points.size(), scored);
    } else {
      ASSERT_EQ(points.size(), scored + 1);
      EXPECT_EQ(points.back()->Points, row.points);
      EXPECT_EQ(points.back()->Text,
                Str(std::string(row.state == State::MAIN ? "Diagnose " : "Differentialdiagnose ")));
    }
    ASSERT_EQ(Diagnoses(true).size(), 1u);
    // The result is linked even when the setting scores nothing.
    EXPECT_NE(Diagnoses(true)[0]->ActionResult, nullptr);
    EXPECT_EQ(patient->alreadyChosenDiagnosis, std::vector<std::string>{"D_Pneu"});
  }
}

TEST_F(CasePlayAskTest, RemovingTheMainDiagnosisClearsItAndAnotherDoctorsIsTheMainOneWithoutScore) {
  state->MainDiagnoses().Add(Result("D_Pneu", "Pneumonie", 50));
  patient->SetDiagnosis("D_Pneu", State::MAIN, player);
  EXPECT_EQ(History().MainDiagnosis, Str("D_Pneu"));
  patient->SetDiagnosis("D_Pneu", State::REMOVED, player);
  // Cleared may mean unset or empty text; the check fails for a non-empty id alone.
  EXPECT_FALSE(History().MainDiagnosis.has_value() && !History().MainDiagnosis->empty());
  const std::size_t scored = Points(*patient).size();

  // A colleague's main diagnosis is the stay's (the case solver goes on
  // from it), unchecked and unscored.
  patient->SetDiagnosis("D_Other", State::MAIN, colleague);
  EXPECT_EQ(Points(*patient).size(), scored);
  EXPECT_EQ(History().MainDiagnosis, Str("D_Other"));
  // Picked by id, because the patient already has records for the other diagnosis.
  const DE_Diagnosis* other = patient->RuntimeData.LastOrDefault<DE_Diagnosis>(
      [](const DE_Diagnosis& d) { return d.ActionID == Str("D_Other"); }, true);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->State, State::MAIN);
  EXPECT_EQ(other->ActionResult, nullptr);
  // The colleague's id is not added: this list follows the player's choices.
  EXPECT_EQ(patient->alreadyChosenDiagnosis, std::vector<std::string>{"D_Pneu"});

  // Its added or removed record of another id leaves it; its removal of
  // the main one clears it.
  patient->SetDiagnosis("D_Pneu", State::ADDED, colleague);
  EXPECT_EQ(History().MainDiagnosis, Str("D_Other"));
  patient->SetDiagnosis("D_Other", State::REMOVED, colleague);
  EXPECT_FALSE(History().MainDiagnosis.has_value() && !History().MainDiagnosis->empty());
  EXPECT_EQ(Points(*patient).size(), scored);
}

TEST_F(CasePlayAskTest, AResultTheCaseLacksIsTheCataloguesDefault) {
  Ptr<MedicalData> catalogue = Catalogue();
  catalogue->ActionResults.Add(Result("KU_2", "Unauffällig", 0));
  catalogue->ActionResults.Add(Result("SQ_1", "Keine Angabe", 0));
  state->Examinations().Add(Result("KU_2", "Druckschmerz", 5));
  Ptr<ActionResult> fromCase = patient->GetActionResult("KU_2");
  ASSERT_TRUE(fromCase);
  EXPECT_EQ(fromCase->Text(), Str("Druckschmerz"));
  // Clearing after a first lookup also shows that the earlier result is not kept for the id.
  state->Examinations().Clear();
  Ptr<ActionResult> fromCatalogue = patient->GetActionResult("KU_2");
  ASSERT_TRUE(fromCatalogue);
  EXPECT_EQ(fromCatalogue->Text(), Str("Unauffällig"));

  // A standard question records the catalogue's default result as asked.
  auto question = std::make_shared<QuestionData>();
  question->SetID(std::string("SQ_1"));
  // A single answer leaves nothing to chance, so the exact text can be expected.
  question->SetAnswer(std::string("Nein"));
  catalogue->StandardQuestions.Add(question);
  EXPECT_EQ(patient->AskQuestion("SQ_1", player), "Nein");
  ASSERT_EQ(History().AskedQuestions.size(), 1u);
  // Two sources meet here: the spoken answer comes from the question, the history entry from the
  // catalogue result with the same id.
  EXPECT_EQ(History().AskedQuestions[0]->Text(), Str("Keine Angabe"));
}

}  // namespace
