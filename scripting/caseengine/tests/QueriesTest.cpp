// The case engine's queries: every walk over the visited states runs newest
// first, across the main, sub and parallel machines.

#include <gtest/gtest.h>

#include "scripting/caseengine/tests/EngineTestSupport.h"

namespace {

using namespace enginetest;

// Main "Haupt": S0 -(T1 at once)-> S1 -(T2, needs trigger WEITER)-> S2.
// Sub "Neben": A0 -(TA, needs trigger NEBEN)-> A1 (end).
struct Walk : Harness {
  Ptr<StateData> s0 = State("S0", "Start");
  Ptr<StateData> s1 = State("S1", "Mitte");
  Ptr<StateData> s2 = State("S2", "Spät");
  Ptr<StateData> a0 = State("A0", "Neben-Start");
  Ptr<StateData> a1 = State("A1", "Neben-Ende");

  Walk() {
    // T1 has no trigger, so the first tick moves the main machine from S0 to S1 unless an active
    // sub machine keeps it standing.
    Transition(s0, "T1", "S1");
    NeedsTrigger(Transition(s1, "T2", "S2"), "WEITER");
    NeedsTrigger(Transition(a0, "TA", "A1"), "NEBEN");
    // Entering an end state hands control back to the main machine in the same tick. Tests that
    // need the sub machine to stay active clear this flag.
    a1->IsEndState = true;
    machines = {Machine("Haupt", s0, {s1, s2}, true), Machine("Neben", a0, {a1})};
  }
  // Sets the trigger before the tick so that this very tick can take the transition waiting for
  // it.
  void Go(const char* trigger, int ts) {
    Stay().SetTrigger(std::string(trigger), true);
    engine->Update(ts);
  }
  // Folds a result into one comparable string, text then points, as in "hilft|5". A null result
  // reads "none", and a result without points counts as 0.
  std::string Answer(const char* id) {
    const Ptr<ActionResult> r = engine->GetActionResult(std::string(id));
    if (!r) return "none";
    return platform::TextOf(r->Text()) + "|" + std::to_string(r->Points() ? r->Points()->Points() : 0);
  }
};

TEST(QueriesTest, LaterStatesOverrideEarlierOnesAndKeepCountingAfterTheyAreLeft) {
  Walk h;
  h.s0->Examinations().Add(Result("EX_EKG", 10, "unauffällig"));
  h.s1->Examinations().Add(Result("EX_EKG", 30, "ST-Hebungen"));
  h.s0->Treatments().Add(Result("TR_O2", 5, "hilft"));
  h.Build(0);
  EXPECT_EQ(h.Answer("EX_EKG"), "unauffällig|10");
  h.engine->Update(1);
  EXPECT_EQ(h.Answer("EX_EKG"), "ST-Hebungen|30");
  // S2 lists no results, so the walk passes over it and S1 still answers before S0.
  h.Go("WEITER", 2);
  EXPECT_EQ(h.Current("Main"), "S2");
  EXPECT_EQ(h.Answer("EX_EKG"), "ST-Hebungen|30");
  EXPECT_EQ(h.Answer("TR_O2"), "hilft|5");
  EXPECT_EQ(h.Answer("EX_NICHTS"), "none");
}

TEST(QueriesTest, ResultOrderWithinAState) {
  const struct {
    const char* name;
    void (*author)(StateData&);
    const char* answer;
  } cases[] = {
      {"examination before treatment",
       [](StateData& s) {
         // Added in the opposite order to the expected one, so the answer shows the engine's own
         // order of result kinds and not the order of insertion. The rows with two diagnoses and
         // with profile and transfer do the same.
         s.Treatments().Add(Result("X", 2, "Behandlung"));
         s.Examinations().Add(Result("X", 1, "Untersuchung"));
       },
       "Untersuchung|1"},
      {"drug of a required group",
       [](StateData& s) { s.RequiredMedication().Add(Drugs("G1", "ASS", {{"X", 1}})); }, "X-Gabe wurde verabreicht.|100"},
      {"question", [](StateData& s) { s.Questions().Add(Question("X", 7, "Seit gestern.")); }, "Seit gestern.|7"},
      {"main diagnosis", [](StateData& s) { s.MainDiagnoses().Add(Result("X", 1, "egal")); }, "Korrekte Diagnose|300"},
      {"differential diagnosis",
       [](StateData& s) { s.DifferentialDiagnoses().Add(Result("X", 1, "egal")); }, "Korrekte Differentialdiagnose|50"},
      {"main before differential",
       [](StateData& s) {
         s.DifferentialDiagnoses().Add(Result("X", 1));
         s.MainDiagnoses().Add(Result("X", 1));
       },
       "Korrekte Diagnose|300"},
      {"lab, profile, transfer",
       [](StateData& s) {
         s.TransferResults().Add(Result("X", 3, "Verlegung"));
         s.LabProfileResults().Add(Result("X", 2, "Profil"));
       },
       "Profil|2"},
      {"question results are not consulted", [](StateData& s) { s.QuestionResults().Add(Result("X", 1, "nie")); }, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Walk h;
    // Each row gets a fresh case and writes into the start state before the build, so the result
    // belongs to a visited state without any tick.
    c.author(*h.s0);
    h.Build();
    EXPECT_EQ(h.Answer("X"), c.answer);
  }
}

// The group in the newer S1 hides the treatment in S0 and answers with a fixed text and 100
// points, not with the authored 1. Once the group's trigger exists the group is skipped, and the
// walk goes on to S0.
TEST(QueriesTest, DrugOfARequiredGroupAnswersUntilTheGroupsTriggerExists) {
  Walk h;
  h.s0->Treatments().Add(Result("D_ASS", 1, "ältere Antwort"));
  h.s1->RequiredMedication().Add(Drugs("G1", "ASS", {{"D_ASS", 1}}));
  h.Build();
  h.engine->Update(1);
  EXPECT_EQ(h.Answer("D_ASS"), "D_ASS-Gabe wurde verabreicht.|100");
  h.Stay().SetTrigger(std::string("MedGroupTrigger_G1"), false);  // exists, whatever its value
  EXPECT_EQ(h.Answer("D_ASS"), "ältere Antwort|1");
}

TEST(QueriesTest, PatientValueReportsItsCurrentValueWithTheStatesPoints) {
  Walk h;
  auto authored = Result("TROP", 40, "authored");
  h.s0->LabResults().Add(authored);
  h.Build();
  // The text comes from the patient's value, while the 40 points come from the result authored in
  // S0.
  EXPECT_EQ(h.Answer("TROP"), "0.5 ng/ml|40");
  // The authored result stays as it was.
  EXPECT_EQ(authored->Text(), "authored");
  // A value that no state names answers with a new result.
  const Ptr<ActionResult> hr = h.engine->GetActionResult(std::string("HeartRate"));
  ASSERT_NE(hr, nullptr);
  EXPECT_EQ(hr->Text(), "88 /min");
  EXPECT_EQ(hr->ActionID(), "HeartRate");
  EXPECT_EQ(hr->DefaultScore(), Correctness::Wrong);
}

TEST(QueriesTest, AnswerIsACopyThatLeavesTheCaseUnchanged) {
  Walk h;
  auto authored = Result("EX_EKG", 10, "unauffällig");
  h.s0->Examinations().Add(authored);
  h.Build();
  const Ptr<ActionResult> r = h.engine->GetActionResult(std::string("EX_EKG"));
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r, authored);
  r->SetText(std::string("geändert"));
  // The points are an object of their own, so a copy that shared it would turn the authored 10
  // into 99 here.
  r->Points()->SetPoints(99);
  EXPECT_EQ(authored->Text(), "unauffällig");
  EXPECT_EQ(authored->Points()->Points(), 10);
}

TEST(QueriesTest, SubMachineStatesComeBeforeMainStatesAtEqualSeconds) {
  Walk h;
  h.s1->Examinations().Add(Result("EX_CT", 1, "Haupt"));
  h.a1->Examinations().Add(Result("EX_CT", 2, "Neben"));
  h.Build();
  // At second 1 the sub machine enters A1 and hands back; the main machine
  // enters S1 in the same tick.
  h.Go("NEBEN", 1);
  // Both moves must have happened at second 1, otherwise the answer below would not test the tie.
  ASSERT_EQ(h.Current("Neben"), "A1");
  ASSERT_EQ(h.Current("Main"), "S1");
  EXPECT_EQ(h.Answer("EX_CT"), "Neben|2");
  // A later main state wins by time.
  h.s2->Examinations().Add(Result("EX_CT", 3, "später"));
  h.Go("WEITER", 2);
  EXPECT_EQ(h.Answer("EX_CT"), "später|3");
}

// S0 and A0 are entered by the build, S1 and A1 at second 1, S2 at second 4. At equal times the
// main state stands first in this oldest-first list, so reading it backwards meets the sub state
// first.
TEST(QueriesTest, StateHistoryIsSortedByTimeAndStable) {
  Walk h;
  h.Build();
  h.Go("NEBEN", 1);
  h.Go("WEITER", 4);
  std::vector<std::string> all;
  for (const auto& s : h.engine->GetStateHistory(true)) all.push_back(s ? platform::TextOf(s->ID()) : "-");
  EXPECT_EQ(all, (std::vector<std::string>{"S0", "A0", "S1", "A1", "S2"}));
  std::vector<std::string> mainOnly;
  for (const auto& s : h.engine->GetStateHistory(false)) mainOnly.push_back(platform::TextOf(s->ID()));
  EXPECT_EQ(mainOnly, (std::vector<std::string>{"S0", "S1", "S2"}));
  // A history entry that names no state gives an empty element.
  auto lost = std::make_shared<TransitionHistoryEntry>();
  lost->NextState = std::string("WEG");
  lost->StateMachineID = std::string("Haupt");
  // Second 9 is later than every real entry, so the empty element sorts to the end.
  lost->TimeStamp = 9;
  h.machines[0]->RuntimeData()->TransitionHistory.push_back(lost);
  EXPECT_EQ(h.engine->GetStateHistory(true).back(), nullptr);
  // The newest-first walk meets the empty element first and has to step over it.
  EXPECT_EQ(h.Answer("EX_EKG"), "none");
}

TEST(QueriesTest, StateLookUpByMachineName) {
  Walk h;
  h.Build();
  EXPECT_EQ(h.engine->GetStateByID(std::string("Haupt"), std::string("S2"), false), h.s2);
  // "Main" is the ID the engine gives the main machine at run time; the look-up wants the authored
  // name, even with the other machines included.
  EXPECT_EQ(h.engine->GetStateByID(std::string("Main"), std::string("S2"), true), nullptr);
  EXPECT_EQ(h.engine->GetStateByID(std::string("Neben"), std::string("A1"), false), nullptr);
  EXPECT_EQ(h.engine->GetStateByID(std::string("Neben"), std::string("A1"), true), h.a1);
  // The start state is kept apart from the machine's list of further states, and the look-up has
  // to cover both.
  EXPECT_EQ(h.engine->GetStateByID(std::string("Haupt"), std::string("S0"), false), h.s0);
}

TEST(QueriesTest, CheckDiagnosisWalksNewestFirstAndGradesDifferentialsInPlace) {
  Walk h;
  h.s0->MainDiagnoses().Add(Result("DG_LAE", 300));
  auto differential = Result("DG_LAE", 120);
  h.s1->DifferentialDiagnoses().Add(differential);
  h.Build();
  h.engine->Update(1);
  // GetActionResult answers the newer differential diagnosis.
  EXPECT_EQ(h.Answer("DG_LAE"), "Korrekte Differentialdiagnose|50");
  // With the main switch the older main entry is found.
  EXPECT_EQ(h.engine->CheckDiagnosis(std::string("DG_LAE"), true), h.s0->MainDiagnoses()[0]);
  // Without it the differential entry, which now scores 50 in the case copy.
  EXPECT_EQ(h.engine->CheckDiagnosis(std::string("DG_LAE"), false), differential);
  // Unlike GetActionResult, which answers with a copy, CheckDiagnosis writes into the entry it
  // returns: the authored 120 has become 50.
  EXPECT_EQ(differential->Points()->Points(), 50);
  EXPECT_EQ(h.engine->CheckDiagnosis(std::string("DG_STEMI"), false), nullptr);
}

// S1 lists 200, 100 and 100: the lowest wins, and of equals the first added, DG_A. The 0 points in
// the older S0 no longer count once S1 is entered.
TEST(QueriesTest, CorrectDiagnosisIsTheCheapestOfTheNewestStateThatListsAny) {
  Walk h;
  h.s0->MainDiagnoses().Add(Result("DG_ALT", 0));
  h.s1->MainDiagnoses().Add(Result("DG_B", 200));
  h.s1->MainDiagnoses().Add(Result("DG_A", 100));
  h.s1->MainDiagnoses().Add(Result("DG_C", 100));
  h.Build();
  EXPECT_EQ(h.engine->GetCorrectDiagnosis()->ActionID(), "DG_ALT");
  h.engine->Update(1);
  EXPECT_EQ(h.engine->GetCorrectDiagnosis()->ActionID(), "DG_A");
  Walk none;
  none.Build();
  EXPECT_EQ(none.engine->GetCorrectDiagnosis(), nullptr);
}

TEST(QueriesTest, PriorityListResuscitationAndCaseSpecificQuestions) {
  Walk h;
  auto pulse = State("P0", "Puls");
  h.machines.push_back(Machine("Puls", pulse, {}, false, true));
  auto mainResus = std::make_shared<ResuscitationData>();
  h.s0->SetResuscitation(mainResus);
  h.s0->Questions().Add(Question("Q_SCHMERZ", 1, "Haupt"));
  h.a1->Questions().Add(Question("Q_SCHMERZ", 1, "Neben"));
  auto subResus = std::make_shared<ResuscitationData>();
  h.a1->SetResuscitation(subResus);
  h.Build();
  std::vector<std::string> order;
  for (const auto& m : h.engine->PriorityList()) order.push_back(m->ID);
  EXPECT_EQ(order, (std::vector<std::string>{"Puls", "Main"}));
  // The parallel machine comes first but its state has no resuscitation data, so the search falls
  // through to the main machine. A1 is not yet entered and cannot answer.
  EXPECT_EQ(h.engine->GetRescuscitationData(), mainResus);
  EXPECT_EQ(h.engine->GetCaseSpecificQuestion(std::string("Q_SCHMERZ"))->Answer(), "Haupt");
  // With the sub machine active it comes before the main machine.
  h.a1->IsEndState = false;
  h.Go("NEBEN", 1);
  order.clear();
  for (const auto& m : h.engine->PriorityList()) order.push_back(m->ID);
  EXPECT_EQ(order, (std::vector<std::string>{"Puls", "Neben", "Main"}));
  EXPECT_EQ(h.engine->GetRescuscitationData(), subResus);
  EXPECT_EQ(h.engine->GetCaseSpecificQuestion(std::string("Q_SCHMERZ")), h.a1->Questions()[0]);
  EXPECT_EQ(h.engine->GetCaseSpecificQuestion(std::string("Q_NIE")), nullptr);
}

TEST(QueriesTest, RewoundMachinesForgetTheirEarlierStates) {
  Walk h;
  auto p0 = State("P0");
  auto p1 = State("P1");
  p1->Examinations().Add(Result("EX_PULS", 4, "Spitze"));
  p1->IsEndState = true;
  // The rewind replaces the run-time record within the tick that enters P1, and the visit to P1
  // goes with the old history. Its examination therefore never answers.
  p1->SetRewindToStartState(true);
  Transition(p0, "TP", "P1");
  h.machines.push_back(Machine("Puls", p0, {p1}, false, true));
  h.Build();
  h.engine->Update(1);
  EXPECT_EQ(h.Current("Puls"), "P0");
  EXPECT_EQ(h.Answer("EX_PULS"), "none");
}

TEST(QueriesTest, CurrentStates) {
  Walk h;
  h.Build();
  EXPECT_EQ(h.engine->CurrentState(), h.s0);
  EXPECT_EQ(h.engine->GetCurrentStateMain(), h.s0);
  h.a1->IsEndState = false;
  h.Go("NEBEN", 1);
  EXPECT_EQ(h.engine->CurrentState(), h.a1);
  // The active sub machine holds the main machine in S0, although T1 needs no trigger.
  EXPECT_EQ(h.engine->GetCurrentStateMain(), h.s0);
}

}  // namespace
