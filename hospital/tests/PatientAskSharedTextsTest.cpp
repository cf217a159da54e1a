// Patients asked the same questions hold the answers' texts once between
// them, and what one patient records never shows in another's records or
// in its case.

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "casedata/records/ERHistory.h"
#include "casedata/records/QuestionData.h"
#include "hospital/tests/PatientCasePlaySupport.h"

namespace {

using caseplay::Question;

class PatientAskSharedTextsTest : public caseplay::CasePlayFixture {};

// The answers a case question gives in the runs: plain and templated ones.
const std::array<const char*, 4> kAnswers = {"Seit drei Tagen habe ich Husten und gelben Auswurf.",
                                             "Seit gestern Abend, es wird immer schlimmer.",
                                             "Es sind {1+1} Tage", "Nein."};

// Seeded runs: two patients of their own cases are asked two questions in
// turn while the cases' answers change. After every asking the patient's
// answer, its log record, its recorded answer and the result it keeps agree;
// the two patients' records of the same text share it; and a write into one
// patient's kept result leaves the other patient and both cases alone.
TEST_F(PatientAskSharedTextsTest, EqualAnswersAreSharedAndEveryWriteStaysWithItsPatient) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    std::array<Ptr<StateData>, 2> states;
    std::array<PatientController*, 2> patients{};
    for (std::size_t p = 0; p < 2; ++p) {
      patients[p] = StartedPatient(&states[p], "P" + std::to_string(seed) + "_" + std::to_string(p));
      states[p]->Questions().Add(Question("Q1", kAnswers[0], 10));
      states[p]->Questions().Add(Question("Q2", kAnswers[2], 5));
    }
    for (int step = 0; step < 24; ++step) {
      SCOPED_TRACE(step);
      const std::size_t p = pick(2);
      const std::size_t q = pick(2);
      const std::string id = q == 0 ? "Q1" : "Q2";
      if (pick(3) == 0) states[p]->Questions()[static_cast<int>(q)]->Answers().SetItem(0, kAnswers[pick(4)]);
      const Str raw = states[p]->Questions()[static_cast<int>(q)]->Answers()[0];
      const std::string answer = patients[p]->AskQuestion(id, player);

      const ERHistory& stay = *patients[p]->GetERHistroy();
      const DE_QuestionAsked* logged = patients[p]->RuntimeData.LastOrDefault<DE_QuestionAsked>(nullptr, true);
      ASSERT_NE(logged, nullptr);
      EXPECT_EQ(logged->QuestionID, Str(id));
      EXPECT_EQ(logged->Answer, Str(answer));
      EXPECT_EQ(*stay.AnamnesisAnswers.Find(id), Str(answer));
      ASSERT_FALSE(stay.AskedQuestions.empty());
      EXPECT_EQ(stay.AskedQuestions.back()->ActionID(), Str(id));
      EXPECT_EQ(stay.AskedQuestions.back()->Text(), raw);

      // The other patient's last record of an equal answer holds the same
      // block.
      const PatientController& other = *patients[1 - p];
      const DE_QuestionAsked* theirs = other.RuntimeData.LastOrDefault<DE_QuestionAsked>(
          [&](const DE_QuestionAsked& e) { return e.QuestionID == id; }, true);
      if (theirs && theirs->Answer == logged->Answer) {
        EXPECT_TRUE(theirs->Answer.SameBlock(logged->Answer));
      }
      const Ptr<ERHistory> otherStay = other.GetERHistroy();
      if (!otherStay->AskedQuestions.empty() &&
          otherStay->AskedQuestions.back()->Text() == stay.AskedQuestions.back()->Text()) {
        EXPECT_EQ(&otherStay->AskedQuestions.back()->Text(), &stay.AskedQuestions.back()->Text());
      }
    }
    // Writes into the first patient's kept results and log leave the
    // second's and the cases' texts as they were.
    const auto texts = [](const PatientController& patient) {
      std::vector<Str> out;
      for (const auto& r : patient.GetERHistroy()->AskedQuestions) out.push_back(r->Text());
      for (DE_QuestionAsked* e : patient.RuntimeData.Where<DE_QuestionAsked>(nullptr, false))
        out.push_back(e->Answer.Get());
      return out;
    };
    const auto caseTexts = [&] {
      std::vector<Str> out;
      for (const auto& s : states)
        for (const auto& question : s->Questions()) out.push_back(question->Answers()[0]);
      return out;
    };
    const std::vector<Str> before = texts(*patients[1]);
    const std::vector<Str> caseBefore = caseTexts();
    for (const auto& r : patients[0]->GetERHistroy()->AskedQuestions) r->SetText(std::string("geändert"));
    for (DE_QuestionAsked* e : patients[0]->RuntimeData.Where<DE_QuestionAsked>(nullptr, false))
      e->Answer = "geändert";
    for (const Str& t : texts(*patients[0])) EXPECT_EQ(t, Str("geändert"));
    EXPECT_EQ(texts(*patients[1]), before);
    EXPECT_EQ(caseTexts(), caseBefore);
  }
}

}  // namespace
