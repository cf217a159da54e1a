// One machine's stepping: the checks of a transition against the stay
// record, rolls and time, the choice by priority, entering a state with its
// effects in order, the derived triggers and the debug text.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "casedata/base/KovantException.h"
#include "platform/core/Log.h"
#include "scripting/caseengine/tests/EngineTestSupport.h"

namespace {

using namespace enginetest;

// A main machine "Haupt": start state S0 with one transition T1 to S1.
struct OneTransition : Harness {
  // Members are initialised in the order they are declared, and Transition(s0, ...) hangs the new
  // transition on s0, so s0 has to stay above t1.
  Ptr<StateData> s0 = State("S0", "Start");
  Ptr<StateData> s1 = State("S1", "Ziel");
  Ptr<TransitionData> t1 = Transition(s0, "T1", "S1");

  // Building the fixture fills just the machine list. Main(), Roll() and FiresAt() go through the
  // engine, so a test first edits s0, s1 and t1, then calls Build, and uses those helpers after
  // it.
  OneTransition() { machines = {Machine("Haupt", s0, {s1}, true)}; }
  StateMachine& Main() { return *engine->Main(); }
  // Sets the roll of a transition of the current state.
  void Roll(const std::string& id, int roll) {
    // Entering a state draws its rolls, so a value set before that entry would be overwritten.
    // Call this after Build; it replaces the drawn roll until the state is entered again.
    Main().StateMachineData()->RuntimeData()->TriggerRandomTransition.SetItem(id, roll);
  }
  // Steps the main machine directly and not the whole engine. A non-null result of Update means
  // that a transition fired in this tick.
  bool FiresAt(int ts) { return engine->Main()->Update(ts) != nullptr; }
};

TEST(StateMachineTest, MachineWithoutDataFails) {
  // This test builds no harness, so it calls the registration of the record types itself before it
  // touches a Case.
  casedata::EnsureCaseRecordTypesRegistered();
  try {
    StateMachine::Create("Main", std::make_shared<Interpreter>("P"), Case(), nullptr, nullptr, 0, true, nullptr);
    // FAIL records the failure and returns from the test, so a call that throws nothing cannot
    // slip through. An exception of another type passes the catch below and gtest reports it.
    FAIL() << "no error";
  } catch (const KovantException& e) {
    EXPECT_EQ(e.MessageText(), "No states in this Case. This should not happen. Check the case File for errors!");
  }
}

TEST(StateMachineTest, StartStateIsEnteredAtConstructionWithoutEvents) {
  OneTransition h;
  // Both effects are set on the start state before Build, so they take hold during construction.
  // The patient must show them afterwards although the event list stays empty.
  h.s0->SetConsciousness(Consciousness::PassOut);
  h.s0->SetSkinColor(SkinColors::Pale);
  h.Build(5);
  EXPECT_TRUE(h.events.empty());
  EXPECT_FALSE(h.Patient().IsConcious());
  EXPECT_EQ(h.Patient().SkinColor(), SkinColors::Pale);
  const auto& history = h.Main().StateMachineData()->RuntimeData()->TransitionHistory;
  ASSERT_EQ(history.size(), 1u);
  // The first history entry is told apart from later ones by an empty previous state and a
  // transition id without a value, since no transition led here.
  EXPECT_EQ(history[0]->PreviousState, std::string());
  EXPECT_EQ(history[0]->NextState, "S0");
  EXPECT_EQ(history[0]->TimeStamp, 5);
  EXPECT_FALSE(history[0]->TransitionID.has_value());
  EXPECT_EQ(history[0]->StateMachineID, "Haupt");
  EXPECT_EQ(h.Main().StateMachineData()->RuntimeData()->EnterTime(), 5);
  EXPECT_TRUE(h.Logged("Patient: [Max Muster (34)] Case: [Testfall] SM: [Haupt] Setting CurrentStateID to S0 Name: Start"));
  EXPECT_EQ(h.Main().Debug(), "Debug SM: disabled\nDebug SM: disabled\n");
}

TEST(StateMachineTest, RollAgainstProbability) {
  const struct {
    // A transition passes when its roll is not above its probability: 50 against 50 fires, 51
    // against 50 does not. Probability 0 can therefore still fire on a roll of 0, and -1 blocks
    // even that lowest roll.
    int probability, roll;
    bool fires;
  } cases[] = {{0, 0, true}, {0, 1, false}, {100, 100, true}, {50, 50, true}, {50, 51, false}, {-1, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.probability) + " / " + std::to_string(c.roll));
    // Each row gets a new fixture, so a state change, a history entry or a roll of one row cannot
    // influence the next.
    OneTransition h;
    h.t1->SetProbability(c.probability);
    h.Build();
    h.Roll("T1", c.roll);
    EXPECT_EQ(h.FiresAt(1), c.fires);
  }
}

TEST(StateMachineTest, RollsAreDrawnOnEntryFromTheMachinesSourceAndKeptWhileTheStateIsCurrent) {
  OneTransition h;
  // No test step ever finishes EX_NEVER, so neither transition can fire. The machine stays in S0
  // over all the ticks below, and a changed roll could not be blamed on a new entry.
  Transition(h.s0, "T2", "S1")->Examinations().Add(Id("EX_NEVER"));
  h.t1->Examinations().Add(Id("EX_NEVER"));
  h.Build();
  // Construction has already drawn rolls from the unseeded source. Seeding now and then rewinding
  // makes the entry at time 3 the first one that draws from seed 7.
  h.Main().Random().Seed(7);
  h.Main().RewindToStart(3);
  // A second generator with the same seed repeats the machine's draws. The order counts: T1 is
  // listed first on S0 and takes the first number, T2 the second.
  platform::Random expected(7);
  const int r1 = expected.Next(0, 101);
  const int r2 = expected.Next(0, 101);
  const auto& rolls = h.Main().StateMachineData()->RuntimeData()->TriggerRandomTransition;
  ASSERT_EQ(rolls.Count(), 2);
  EXPECT_EQ(rolls["T1"], r1);
  EXPECT_EQ(rolls["T2"], r2);
  for (int ts = 4; ts < 10; ++ts) h.engine->Update(ts);
  EXPECT_EQ(rolls["T1"], r1);
  EXPECT_EQ(rolls["T2"], r2);
  // A new entry draws again.
  h.Main().RewindToStart(10);
  // The expected generator continues its sequence here: its third number belongs to T1, because
  // the new entry again starts with the first listed transition. The table is fetched anew and not
  // read through the earlier reference.
  EXPECT_EQ(h.Main().StateMachineData()->RuntimeData()->TriggerRandomTransition["T1"], expected.Next(0, 101));
}

TEST(StateMachineTest, AutoTriggerFiresOnlyAfterMoreThanItsTime) {
  OneTransition h;
  h.t1->SetAutoTrigger(true);
  h.t1->SetAutoTriggerTime(10);
  // The state is entered at 100 with a trigger time of 10. At 110 the stay has lasted exactly 10,
  // which is not enough; at 111 it has lasted 11 and the transition fires.
  h.Build(100);
  EXPECT_FALSE(h.FiresAt(110));
  EXPECT_TRUE(h.FiresAt(111));
}

TEST(StateMachineTest, TriggerConditions) {
  const struct {
    const char* name;
    // The pairs go into the stay record in this order, and one id may occur twice. A condition is
    // met when some record with its id has the asked value, so {X false, X true} satisfies "asks
    // true". A trigger with no record meets neither question, not even "asks false".
    std::vector<std::pair<const char*, bool>> stay;  // triggers of the stay record
    bool checkIfTrue;
    bool fires;
  } cases[] = {
      {"never set, asks true", {}, true, false},
      {"never set, asks false", {}, false, false},
      {"set, asks true", {{"X", true}}, true, true},
      {"cleared, asks false", {{"X", false}}, false, true},
      {"set, asks false", {{"X", true}}, false, false},
      {"other trigger only", {{"Y", true}}, true, false},
      {"second of two meets", {{"X", false}, {"X", true}}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OneTransition h;
    NeedsTrigger(h.t1, "X", c.checkIfTrue);
    h.Build();
    // The records are pushed straight into the list, which is what makes the row with two entries
    // for X possible.
    for (const auto& [id, set] : c.stay) {
      auto t = std::make_shared<Trigger>();
      t->SetID(std::string(id));
      t->SetSet(set);
      h.Stay().Trigger.push_back(t);
    }
    EXPECT_EQ(h.FiresAt(1), c.fires);
  }
}

TEST(StateMachineTest, ActionRequirements) {
  const struct {
    const char* name;
    // A finished action meets the requirement. A running one does so just when an external
    // practitioner carries it out or when it runs indefinitely; an ordinary action still running
    // at the doctor leaves the transition waiting.
    bool finished, ongoingExtern, ongoingDoctor, ongoingIndefinite, asTreatment;
    bool fires;
  } cases[] = {
      {"finished examination", true, false, false, false, false, true},
      {"running at an external practitioner", false, true, false, false, false, true},
      {"running indefinitely", false, false, false, true, false, true},
      {"still running at the doctor", false, false, true, false, false, false},
      {"not done", false, false, false, false, false, false},
      {"finished treatment", true, false, false, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OneTransition h;
    (c.asTreatment ? h.t1->Treatments() : h.t1->Examinations()).Add(Id("EX_EKG"));
    h.Build();
    if (c.finished) h.Stay().FinishedActions.push_back(Action("EX_EKG"));
    if (c.ongoingExtern) h.Stay().OngoingActions.push_back(Action("EX_EKG", Practitioners::Extern));
    if (c.ongoingDoctor) h.Stay().OngoingActions.push_back(Action("EX_EKG", Practitioners::Doctor));
    if (c.ongoingIndefinite) {
      // The nurse is chosen so that the flag set next, and not the practitioner, is what makes
      // this running action count.
      auto a = Action("EX_EKG", Practitioners::Nurse);
      a->SetRunsIndefinitely(true);
      h.Stay().OngoingActions.push_back(a);
    }
    EXPECT_EQ(h.FiresAt(1), c.fires);
  }
}

TEST(StateMachineTest, EveryRequiredActionMustBeDone) {
  OneTransition h;
  // Examinations and treatments are separate lists on the transition but are joined by "and": with
  // EX_EKG finished and TR_O2 missing the first tick must stay in S0.
  h.t1->Examinations().Add(Id("EX_EKG"));
  h.t1->Treatments().Add(Id("TR_O2"));
  h.Build();
  h.Stay().FinishedActions.push_back(Action("EX_EKG"));
  EXPECT_FALSE(h.FiresAt(1));
  h.Stay().FinishedActions.push_back(Action("TR_O2"));
  EXPECT_TRUE(h.FiresAt(2));
}

TEST(StateMachineTest, LabRequirementIsMetBySingleValuesAndValuesInsideProfiles) {
  const struct {
    const char* name;
    // The first argument of LabOrder lists single values, the second pairs of a profile and a
    // value inside it. The transition asks for the value TROP, so it does not matter which of the
    // two ways ordered it. An order that is still running does not count.
    Ptr<LabExamination> order;
    bool finished;
    bool fires;
  } cases[] = {
      {"single value", LabOrder({"TROP"}), true, true},
      {"inside a profile", LabOrder({}, {{"LP_Kardial", "TROP"}}), true, true},
      {"other value", LabOrder({"CRP"}, {{"LP_Sepsis", "LAKTAT"}}), true, false},
      {"still running", LabOrder({"TROP"}), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OneTransition h;
    h.t1->Labs().Add(Id("TROP"));
    h.Build();
    (c.finished ? h.Stay().FinishedActions : h.Stay().OngoingActions).push_back(c.order);
    EXPECT_EQ(h.FiresAt(1), c.fires);
  }
}

TEST(StateMachineTest, QuestionRequirementLooksIntoEveryConversation) {
  OneTransition h;
  h.t1->Questions().Add(Id("Q_SCHMERZ"));
  h.t1->Questions().Add(Id("Q_SEIT_WANN"));
  h.Build();
  // Each of the two conversations holds one of the required questions. The second tick can fire
  // only if the check gathers questions over all conversations and does not expect one
  // conversation to contain both.
  h.Stay().Anamnesis.push_back(Conversation({"Q_SCHMERZ"}));
  EXPECT_FALSE(h.FiresAt(1));
  h.Stay().Anamnesis.push_back(Conversation({"Q_SEIT_WANN"}));
  EXPECT_TRUE(h.FiresAt(2));
}

TEST(StateMachineTest, DrugGroups) {
  const struct {
    const char* name;
    bool countAmounts;
    // The minimum amount is given to both drugs of the group. It matters only with countAmounts: a
    // minimum of 3 passes on one D_ASS while amounts are ignored, whereas a minimum of 2 fails on
    // one D_ASS and passes on two once they are counted.
    int minAmount;
    std::vector<const char*> given;
    bool fires;
  } cases[] = {
      {"one of two drugs given", false, 1, {"D_NITRO"}, true},
      {"none given", false, 1, {}, false},
      {"amounts not counted", false, 3, {"D_ASS"}, true},
      {"amount counted, too few", true, 2, {"D_ASS"}, false},
      {"amount counted, enough", true, 2, {"D_ASS", "D_ASS"}, true},
      {"other drug", true, 1, {"D_NACL"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OneTransition h;
    // One drug of a group is enough to meet it, which is why D_NITRO alone passes although D_ASS
    // was not given.
    h.t1->RequiredMedication().Add(Drugs("G1", "Thrombozytenhemmung", {{"D_ASS", c.minAmount}, {"D_NITRO", c.minAmount}}));
    StateLogic::StateLogicOptions options;
    // The option has to be set before Build, since the engine receives its options there.
    options.CheckDrugAmountForTransitions = c.countAmounts;
    h.Build(0, false, options);
    for (const char* d : c.given) h.Stay().Drugs.push_back(GivenDrug(d));
    EXPECT_EQ(h.FiresAt(1), c.fires);
  }
}

TEST(StateMachineTest, EmptyDrugGroupPassesAndEveryGroupMustPass) {
  OneTransition h;
  // A group without drugs asks for nothing and must count as met; otherwise it would block the
  // transition for good. G1 is what holds back the first tick, so giving D_ASS is enough for the
  // second.
  h.t1->RequiredMedication().Add(Drugs("G0", "leer", {}));
  h.t1->RequiredMedication().Add(Drugs("G1", "ASS", {{"D_ASS", 1}}));
  h.Build();
  EXPECT_FALSE(h.FiresAt(1));
  h.Stay().Drugs.push_back(GivenDrug("D_ASS"));
  EXPECT_TRUE(h.FiresAt(2));
}

TEST(StateMachineTest, ExpressionConditionsOverThePatientsValues) {
  const struct {
    const char* code;
    // The names in the code are resolved to the patient's current values. The rows depend on the
    // harness patient: the heart rate must lie above 80 and below 90, and TROP must be at least
    // 0.5.
    bool fires;
  } cases[] = {{"HeartRate > 80", true}, {"HeartRate > 100", false}, {"TROP >= 0.5 && HeartRate < 90", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    OneTransition h;
    auto condition = std::make_shared<KalqCondition>();
    condition->SetCode(std::string(c.code));
    h.t1->KalqConditions().Add(condition);
    h.Build();
    EXPECT_EQ(h.FiresAt(1), c.fires);
  }
}

TEST(StateMachineTest, FailingConditionLeavesTheTick) {
  OneTransition h;
  auto condition = std::make_shared<KalqCondition>();
  condition->SetCode(std::string("Unbekannt > 1"));
  h.t1->KalqConditions().Add(condition);
  h.Build();
  // An unknown name in a condition is not treated as "not met": the exception travels out of the
  // engine's Update to the caller. The state must be unchanged afterwards, so the failure happens
  // before anything is entered.
  EXPECT_THROW(h.engine->Update(1), platform::Exception);
  EXPECT_EQ(h.Current("Main"), "S0");
}

TEST(StateMachineTest, GuardScript) {
  OneTransition h;
  // The guard's last expression is its answer, and its variables outlive the tick. Each tick
  // raises n by one, giving 1, 2 and 3, so "n > 2" first holds at the third. If the variables were
  // reset between ticks, n would stay at 1 and the transition would not fire.
  h.t1->SetQSLCode(std::make_shared<QSLCode>(std::string("VarIfNotExisting('n', 0); SetVar('n', n + 1); n > 2")));
  h.Build();
  EXPECT_FALSE(h.FiresAt(1));
  EXPECT_FALSE(h.FiresAt(2));
  EXPECT_TRUE(h.FiresAt(3));
}

TEST(StateMachineTest, GuardThatAnswersNoBooleanFailsTheTickAndKeepsTheState) {
  OneTransition h;
  // The script runs without an error but yields an int. A number is not converted to true; the
  // tick fails with a message that names the transition id, the state name, the machine and the
  // type found.
  h.t1->SetQSLCode(std::make_shared<QSLCode>(std::string("1 + 1")));
  h.Build();
  try {
    h.engine->Update(1);
    FAIL() << "no error";
  } catch (const QSLException& e) {
    EXPECT_EQ(e.MessageText(),
              "The guard script of transition [T1] in state [Start] of state machine [Haupt] answered no boolean: int");
    EXPECT_EQ(e.QSLCode(), "1 + 1");
  }
  EXPECT_EQ(h.Current("Main"), "S0");
}

TEST(StateMachineTest, PriorityChoice) {
  const struct {
    const char* name;
    // The n-th priority belongs to the transition into the n-th of A, B and C. The candidates are
    // compared in list order with the best one so far: a higher priority replaces it, an equal one
    // leaves it in place and logs a warning.
    std::vector<int> priorities;
    const char* winner;
    // With {1, 1, 2} B ties with A and warns once, then C replaces A without a tie, so a warning
    // appears even though the tied pair loses. With {3, 1, 3} B is lower and silent, and C ties
    // with A for one warning.
    int warnings;
  } cases[] = {
      {"equal: the first listed", {0, 0}, "A", 1},
      {"a later higher one wins", {0, 5}, "B", 0},
      {"the higher one beats two equal", {1, 1, 2}, "C", 1},
      {"an earlier higher one stays", {3, 1, 3}, "A", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    auto s0 = State("S0", "Start");
    std::vector<Ptr<StateData>> states;
    const char* names[] = {"A", "B", "C"};
    for (std::size_t i = 0; i < c.priorities.size(); ++i) {
      states.push_back(State(names[i]));
      Transition(s0, std::string("T") + names[i], names[i])->SetPriority(c.priorities[i]);
    }
    h.machines = {Machine("Haupt", s0, states, true)};
    h.Build();
    h.engine->Update(1);
    EXPECT_EQ(h.Current("Main"), c.winner);
    // The text must match the whole log line, and each match adds one, so the count also catches a
    // warning that is logged twice for one tie.
    int warnings = 0;
    for (const auto& l : h.log)
      warnings += l == "[Main]: Warning: Multiple transitions have the same priority in case: Testfall SM: Haupt "
                       "State: Start";
    EXPECT_EQ(warnings, c.warnings);
  }
}

TEST(StateMachineTest, ValidTransitionsAreLoggedWithTheirEndState) {
  OneTransition h;
  h.Build();
  h.engine->Update(1);
  // The log line gives the end state's name, Ziel, whereas the harness event below gives the ids
  // of state and transition.
  EXPECT_TRUE(h.Logged("[Main]: Valid transition to state Ziel"));
  EXPECT_TRUE(h.Logged("Patient: [Max Muster (34)] Case: [Testfall] SM: [Haupt] Setting CurrentStateID to S1 Name: Ziel"));
  EXPECT_EQ(h.events, std::vector<std::string>{"S1<T1"});
}

TEST(StateMachineTest, EntryEffectsRunInTheirOrder) {
  OneTransition h;
  // Expressions in braces are evaluated when the message is shown: {1 + 1} becomes 2. In the state
  // message further down, adding 1 to the string 'Z' joins the two to Z1.
  h.t1->SetMessage(std::string("Übergang {1 + 1}"));
  auto modifier = [](const char* code) {
    auto m = std::make_shared<KalqModifier>();
    m->SetCode(std::string(code));
    return m;
  };
  // Each effect that could run out of order leaves its own notification text, so the list of open
  // notifications later shows the order of execution.
  h.s1->KalqModifier().Add(modifier("Notify('Modifikator 1')"));
  h.s1->KalqModifier().Add(modifier("Notify('Modifikator 2')"));
  h.s1->SetQSLCode(std::string("Notify('Skript')"));
  h.s1->Message()->SetText(std::string("Zustand {'Z' + 1}"));
  h.s1->Message()->SetSeconds(30);
  h.s1->SetConsciousness(Consciousness::PassOut);
  h.s1->SetSkinColor(SkinColors::Icteric);
  h.s1->SetDead(true);
  h.Build();
  // At the change event the history entry is already there.
  std::size_t historyAtEvent = 0;
  // This assignment replaces the harness's own handler, which is why the last event below reads
  // "S1" and not "S1<T1". It can be made only after Build, when the machine exists.
  h.engine->Main()->StateChanged = [&](const Ptr<StateData>& s, const Ptr<TransitionData>&) {
    h.events.push_back(platform::TextOf(s->ID()));
    historyAtEvent = h.Main().StateMachineData()->RuntimeData()->TransitionHistory.size();
  };
  h.engine->Update(1);

  std::vector<std::string> texts;
  for (const auto& n : *h.engine->OpenNotifications()) texts.push_back(platform::TextOf(n->Text()));
  // The required order is the transition's message, the state's modifiers as listed, the state's
  // script and last the state's own message.
  EXPECT_EQ(texts, (std::vector<std::string>{"Übergang 2", "Modifikator 1", "Modifikator 2", "Skript", "Zustand Z1"}));
  // The state's message is a copy with the authored members.
  EXPECT_EQ(h.engine->OpenNotifications()->back()->Seconds(), 30);
  EXPECT_NE(h.engine->OpenNotifications()->back(), h.s1->Message());
  // The authored text keeps its braces. If the evaluated text were written back, a later entry
  // would show the old result and not a newly computed one.
  EXPECT_EQ(h.s1->Message()->Text(), "Zustand {'Z' + 1}");
  // The events about the patient come before the state change event, so a listener to the latter
  // already finds the patient updated.
  EXPECT_EQ(h.events, (std::vector<std::string>{"event:Consciousness", "event:SkinColor", "event:Dead", "S1"}));
  // Two entries are counted: the start state's from construction and the one for S1.
  EXPECT_EQ(historyAtEvent, 2u);
  EXPECT_FALSE(h.Patient().IsConcious());
  EXPECT_EQ(h.Patient().SkinColor(), SkinColors::Icteric);
  // The machine announces death; it changes no living state itself.
  EXPECT_EQ(h.Patient().Alive(), PatientData::AliveState::Alive);
}

TEST(StateMachineTest, ConsciousnessAndSkinEvents) {
  const struct {
    const char* name;
    bool conscious;
    // Consciousness raises its event only when the patient's condition really changes: regaining
    // it while conscious, or passing out while unconscious, is silent. Skin colour differs: each
    // colour other than Unchanged raises the event, even if the patient already has it.
    Consciousness change;
    SkinColors skin, patientSkin;
    std::vector<std::string> events;
  } cases[] = {
      {"regain while conscious", true, Consciousness::Regain, SkinColors::Unchanged, SkinColors::Normal, {"S1<T1"}},
      {"regain while unconscious", false, Consciousness::Regain, SkinColors::Unchanged, SkinColors::Normal,
       {"event:Consciousness", "S1<T1"}},
      {"pass out while unconscious", false, Consciousness::PassOut, SkinColors::Unchanged, SkinColors::Normal,
       {"S1<T1"}},
      {"same skin colour still raises", true, Consciousness::Unchanged, SkinColors::Pale, SkinColors::Pale,
       {"event:SkinColor", "S1<T1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OneTransition h;
    h.s1->SetConsciousness(c.change);
    h.s1->SetSkinColor(c.skin);
    h.Build();
    // The patient's values are set after Build, so that they are what the transition into S1
    // finds, whatever the harness or the start state left there.
    h.Patient().SetIsConcious(c.conscious);
    h.Patient().SetSkinColor(c.patientSkin);
    h.engine->Update(1);
    EXPECT_EQ(h.events, c.events);
  }
}

TEST(StateMachineTest, DeathIsAnnouncedOnlyForALivingPatient) {
  OneTransition h;
  h.s1->SetDead(true);
  h.Build();
  // A resuscitated patient has a living state of its own that is not Alive, so entering a state
  // marked dead raises no "event:Dead" and leaves just the state change event.
  h.Patient().SetAlive(PatientData::AliveState::Resuscitated);
  h.engine->Main()->Update(1);
  EXPECT_EQ(h.events, std::vector<std::string>{"S1<T1"});
}

TEST(StateMachineTest, EnteringAStatePutsItsResultsQuestionsTriggersAndImagesInForce) {
  OneTransition h;
  // S0 gets an examination, a question and a diagnosis that S1 also defines in its own version.
  // Entering S1 must replace them and not add to them, so none of S0's answers may remain below.
  h.s0->Examinations().Add(Result("EX_EKG", 10, "Sinusrhythmus"));
  h.s0->Questions().Add(Question("Q_SCHMERZ", 5, "Es drückt."));
  h.s0->SetEKG_Image(std::string("ekg_normal"));
  h.s0->PossibleDiagnosis().Add(std::string("DG_NSTEMI"));
  auto resuscitation = std::make_shared<ResuscitationData>();
  resuscitation->SetText(std::string("Reanimation läuft"));
  // The resuscitation data has no entry in the examinations or treatments. On entry it becomes an
  // action result of its own with the id "Resuscitation", placed before the examinations, which in
  // turn come before the treatments.
  h.s1->SetResuscitation(resuscitation);
  h.s1->Examinations().Add(Result("EX_EKG", 20, "ST-Hebungen"));
  h.s1->Treatments().Add(Result("TR_O2", 5, "Sauerstoff"));
  h.s1->Questions().Add(Question("Q_SCHMERZ", 5, "Es brennt."));
  auto trigger = std::make_shared<Trigger>();
  trigger->SetID(std::string("T_STATE"));
  h.s1->Trigger().Add(trigger);
  h.s1->PossibleDiagnosis().Add(std::string("DG_STEMI"));
  h.Build();
  h.engine->Update(1);

  const SM_RuntimeData& rt = *h.Main().StateMachineData()->RuntimeData();
  std::vector<std::string> results;
  for (const auto& r : rt.ActionResults) results.push_back(platform::TextOf(r->ActionID()) + "=" + platform::TextOf(r->Text()));
  EXPECT_EQ(results, (std::vector<std::string>{"Resuscitation=Reanimation läuft", "EX_EKG=ST-Hebungen", "TR_O2=Sauerstoff"}));
  EXPECT_EQ(rt.ActionResults[1], h.s1->Examinations()[0]);  // the case copy's own record
  ASSERT_EQ(rt.Anamnesis.size(), 1u);
  EXPECT_EQ(rt.Anamnesis[0]->Answer(), "Es brennt.");
  ASSERT_EQ(rt.Trigger.size(), 1u);
  EXPECT_EQ(rt.Trigger[0]->ID(), "T_STATE");
  // The monitor image is the exception to the replacement: a state without an image keeps the one
  // already shown.
  EXPECT_EQ(rt.EKGMonitor, "ekg_normal");  // S1 names none
  EXPECT_EQ(rt.CorrectDiagnoses, std::vector<Str>{std::string("DG_STEMI")});
  EXPECT_EQ(rt.ResuscitationData(), resuscitation);
  // State triggers come into force in the machine, not in the stay record.
  EXPECT_FALSE(h.Stay().GetTrigger(std::string("T_STATE")));
}

TEST(StateMachineTest, PossibleDiagnosesCountOnlyOnTheMainMachine) {
  Harness h;
  auto main0 = State("M0");
  auto sub0 = State("A0");
  // The diagnosis sits on the start state of "Neben", which is not marked as main, so it must not
  // reach that machine's list of correct diagnoses.
  sub0->PossibleDiagnosis().Add(std::string("DG_LAE"));
  h.machines = {Machine("Haupt", main0, {}, true), Machine("Neben", sub0, {})};
  h.Build();
  EXPECT_TRUE(h.engine->SubStateMachines()[0].second->StateMachineData()->RuntimeData()->CorrectDiagnoses.empty());
}

TEST(StateMachineTest, FailingModifierIsLoggedAndTheEntryCompletes) {
  OneTransition h;
  auto bad = std::make_shared<KalqModifier>();
  bad->SetCode(std::string("Unbekannt()"));
  auto good = std::make_shared<KalqModifier>();
  good->SetCode(std::string("Notify('danach')"));
  h.s1->KalqModifier().Add(bad);
  h.s1->KalqModifier().Add(good);
  h.s1->SetQSLCode(std::string("Exception('kaputt')"));
  h.Build();
  // The capture starts after Build, so the two errors counted below can come only from the tick
  // that enters S1.
  platform::LogCapture capture;
  h.engine->Update(1);
  EXPECT_EQ(h.Current("Main"), "S1");
  const auto errors = capture.Texts(platform::LogLevel::Error);
  ASSERT_EQ(errors.size(), 2u);
  // rfind with position 0 tests whether the text begins with the prefix. The rest of the message
  // comes from the interpreter and is left open.
  EXPECT_EQ(errors[0].rfind("[Main]: QSLException while running [Unbekannt()]; QSL interpreter caught an exception:\n", 0), 0u)
      << errors[0];
  EXPECT_EQ(errors[1].rfind("[Main]: QSLException while running [Exception('kaputt')]; ", 0), 0u) << errors[1];
  // The notification comes from the modifier listed after the failing one, which shows that an
  // error ends just its own modifier and not the entry. This differs from a failing condition,
  // which ends the tick with an exception.
  ASSERT_EQ(h.engine->OpenNotifications()->size(), 1u);
  EXPECT_EQ(h.engine->OpenNotifications()->front()->Text(), "danach");
  // Later ticks do not run the modifiers again.
  capture.Clear();
  // S1 has no transitions, so this tick enters nothing. A repeated run of its modifiers or script
  // would show up as new errors in the cleared capture.
  h.engine->Update(2);
  EXPECT_TRUE(capture.Texts(platform::LogLevel::Error).empty());
}

TEST(StateMachineTest, MissingEndStateFailsBeforeAnySideEffect) {
  OneTransition h;
  // The end state has to be looked up before the transition's message is shown and before the
  // "Valid transition" line is logged. With the lookup any later, the user would see a message for
  // a change that did not take place.
  h.t1->SetEndStateID(std::string("NIRGENDS"));
  h.t1->SetMessage(std::string("darf nicht erscheinen"));
  h.Build();
  try {
    h.engine->Update(1);
    FAIL() << "no error";
  } catch (const KovantStateMachineException& e) {
    EXPECT_EQ(e.MessageText(), "The transition [T1] leads to the state [NIRGENDS], which does not exist");
    EXPECT_EQ(e.StateMachine(), "Haupt");
    EXPECT_EQ(e.State(), "Start");
  }
  EXPECT_TRUE(h.engine->OpenNotifications()->empty());
  EXPECT_EQ(h.Current("Main"), "S0");
  EXPECT_FALSE(h.LoggedPart("Valid transition"));
}

TEST(StateMachineTest, TransitionWithoutIdIsLoggedAndNeverFires) {
  OneTransition h;
  // Rolls are stored under the transition's id, and a transition without a roll cannot fire. With
  // no id to store one under, this one stays blocked although it has no other requirement.
  h.t1->SetID(std::nullopt);
  h.t1->SetDiagramID(std::string("D17"));
  h.t1->SetName(std::string("ohne Kennung"));
  h.Build();
  // The line is written while the start state is entered. It names the diagram id and the name,
  // the two fields left to find the transition by.
  EXPECT_TRUE(h.Logged("OMG: D17 WTF: ohne Kennung"));
  for (int ts = 1; ts < 5; ++ts) h.engine->Update(ts);
  EXPECT_EQ(h.Current("Main"), "S0");
}

TEST(StateMachineTest, CurrentStateIdThatNamesNoStateFails) {
  OneTransition h;
  h.Build();
  h.Main().StateMachineData()->RuntimeData()->CurrentStateID = "WEG";
  try {
    h.Main().CurrentState();
    FAIL() << "no error";
  } catch (const KovantStateMachineException& e) {
    EXPECT_EQ(e.MessageText(), "Could not determine the current state id [WEG]");
    EXPECT_EQ(e.StateMachine(), "Haupt");
    // No state could be found for the id, so the exception has no state name to carry, while the
    // machine's name is still known.
    EXPECT_EQ(e.State(), "");
  }
}

// Between two ticks anything may change the run-time record: the next tick
// reads the current state and the rolls as they are then, never as an
// earlier tick found them.
TEST(StateMachineTest, TickReadsTheCurrentStateAndTheRollsAsTheyAreNow) {
  struct Change {
    const char* name;
    // Done after the first tick (which fires nothing); returns whether the
    // second tick fires.
    bool (*after)(OneTransition&);
    bool fires;
  };
  const Change cases[] = {
      {"roll lowered into the probability", [](OneTransition& h) { h.Roll("T1", 40); return h.FiresAt(2); }, true},
      {"roll removed",
       [](OneTransition& h) {
         // Taking T1 out and putting T9 in leaves as many rolls as before. A machine that noticed
         // changes by the size of the table alone would go on using the old roll of T1.
         h.Main().StateMachineData()->RuntimeData()->TriggerRandomTransition.Remove("T1");
         h.Roll("T9", 0);
         return h.FiresAt(2);
       },
       false},
      {"roll table cleared and drawn again",
       [](OneTransition& h) {
         h.Main().StateMachineData()->RuntimeData()->TriggerRandomTransition.Clear();
         h.Roll("T1", 10);
         return h.FiresAt(2);
       },
       true},
      {"current state id set to a state without transitions",
       [](OneTransition& h) {
         h.Roll("T1", 10);
         // The id is written directly, without an entry, so no effects run. T1 belongs to S0 and
         // must not fire from S1 even though its roll of 10 would now pass.
         h.Main().StateMachineData()->RuntimeData()->CurrentStateID = "S1";
         EXPECT_EQ(h.Main().CurrentState(), h.s1);
         return h.FiresAt(2);
       },
       false},
      {"run-time record replaced by one in the start state",
       [](OneTransition& h) {
         // The whole record is exchanged, so neither the old record nor its roll of 60 may still
         // be in use. The new one carries a roll of 10 against a probability of 50, hence the
         // transition fires.
         auto rt = std::make_shared<SM_RuntimeData>();
         rt->CurrentStateID = "S0";
         rt->TriggerRandomTransition.SetItem("T1", 10);
         h.Main().StateMachineData()->SetRuntimeData(rt);
         EXPECT_EQ(h.Main().CurrentState(), h.s0);
         return h.FiresAt(2);
       },
       true},
      {"run-time record replaced by one in a state that is gone",
       [](OneTransition& h) {
         auto rt = std::make_shared<SM_RuntimeData>();
         rt->CurrentStateID = "WEG";
         h.Main().StateMachineData()->SetRuntimeData(rt);
         EXPECT_THROW(h.Main().CurrentState(), KovantStateMachineException);
         return false;
       },
       false},
      {"start state renamed",
       [](OneTransition& h) {
         h.Roll("T1", 10);
         // After the rename the record still says "S0", which names no state any more, so the
         // lookup must fail until the id in the record follows. A kept pointer to s0 would hide
         // this.
         h.s0->SetID("S0neu");
         EXPECT_THROW(h.Main().CurrentState(), KovantStateMachineException);
         h.Main().StateMachineData()->RuntimeData()->CurrentStateID = "S0neu";
         EXPECT_EQ(h.Main().CurrentState(), h.s0);
         return h.FiresAt(2);
       },
       true},
      {"start state replaced by another with its id",
       [](OneTransition& h) {
         // The replacement has the same id but no transitions. Comparing ids alone would take it
         // for the old start state and could still fire T1.
         Ptr<StateData> other = State("S0", "Anders");
         h.Main().StateMachineData()->SetStartState(other);
         EXPECT_EQ(h.Main().CurrentState(), other);
         return h.FiresAt(2);
       },
       false},
  };
  for (const Change& c : cases) {
    SCOPED_TRACE(c.name);
    OneTransition h;
    h.t1->SetProbability(50);
    h.Build();
    // A roll of 60 against a probability of 50 blocks the first tick. That tick and the lookup
    // after it give the machine the chance to remember state and roll before the row changes them.
    h.Roll("T1", 60);
    ASSERT_FALSE(h.FiresAt(1));
    EXPECT_EQ(h.Main().CurrentState(), h.s0);
    EXPECT_EQ(c.after(h), c.fires);
  }
}

// A state with more transitions than the machine keeps beside itself: on
// every tick the transition that fires is the one the roll table gives as
// it is then (the highest priority among those whose roll is within their
// probability), with rolls rewritten, removed and the table cleared between
// some ticks and left alone between others. Every transition leads back to
// the start state.
TEST(StateMachineTest, ManyTransitionsFireByTheRollsAsTheyAreOnEveryTick) {
  constexpr int kTransitions = 9;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    OneTransition h;
    // T1 is turned back to S0 like the transitions added next, so every firing enters S0 again and
    // draws all the rolls anew.
    h.t1->SetEndStateID(std::string("S0"));
    for (int i = 2; i <= kTransitions; ++i) Transition(h.s0, "T" + std::to_string(i), "S0");
    for (int i = 0; i < kTransitions; ++i) {
      const Ptr<TransitionData>& t = h.s0->Transitions()[static_cast<std::size_t>(i)];
      // Since 7 and 9 share no factor, this gives nine different priorities: 0, 7, 5, 3, 1, 8, 6,
      // 4, 2. There are no ties, and the best transition is not simply the first or last listed.
      t->SetPriority(i * 7 % kTransitions);
      // The probabilities run from 2 to 26, far below most rolls between 0 and 100. So transitions
      // often fail, and the winner changes with the table.
      t->SetProbability(2 + 3 * i);
    }
    h.Build();
    std::mt19937 rng(seed);
    for (int ts = 1; ts <= 80; ++ts) {
      auto& table = h.Main().StateMachineData()->RuntimeData()->TriggerRandomTransition;
      // Every other tick leaves the table alone (the kept rolls are read).
      const unsigned edit = rng() % 6;
      // A value of 0 clears the table before some rolls are written, 1 rewrites some and removes
      // some, 2 only rewrites, and 3 to 5 leave everything alone. The condition "edit < 3" in the
      // loop below carries that last rule.
      if (edit == 0) table.Clear();
      for (int i = 1; edit < 3 && i <= kTransitions; ++i) {
        const std::string id = "T" + std::to_string(i);
        if (rng() % 3 == 0) h.Roll(id, static_cast<int>(rng() % 101));
        if (edit == 1 && rng() % 5 == 0) table.Remove(id);
      }
      // The plain rule over the table as it stands.
      Ptr<TransitionData> expected;
      // The expectation must be worked out before the tick, because a transition that fires enters
      // S0 again and replaces the rolls. A missing roll excludes its transition, as in the
      // machine.
      for (const Ptr<TransitionData>& t : h.s0->Transitions()) {
        const int* roll = table.Find(*t->ID());
        if (!roll || *roll > t->Probability()) continue;
        if (!expected || t->Priority() > expected->Priority()) expected = t;
      }
      // The size is copied as a number before the tick. Comparing it afterwards shows that one
      // firing adds exactly one entry.
      const std::size_t before = h.Main().StateMachineData()->RuntimeData()->TransitionHistory.size();
      const bool fired = h.FiresAt(ts);
      ASSERT_EQ(fired, expected != nullptr) << "tick " << ts;
      const auto& history = h.Main().StateMachineData()->RuntimeData()->TransitionHistory;
      if (fired) {
        ASSERT_EQ(history.size(), before + 1);
        EXPECT_EQ(history.back()->TransitionID, expected->ID()) << "tick " << ts;
      }
    }
  }
}

// ---- derived triggers ---------------------------------------------------------

TEST(StateMachineTest, DiagnosisTriggersFollowTheStartStatesDiagnosesEveryTick) {
  OneTransition h;
  // This requirement stays unmet, so the machine remains in S0 and the three ticks differ only in
  // the diagnoses of the stay record.
  h.t1->Examinations().Add(Id("EX_NEVER"));
  h.s0->MainDiagnoses().Add(Result("DG_STEMI", 300));
  h.s0->DifferentialDiagnoses().Add(Result("DG_NSTEMI", 50));
  h.Build();
  h.engine->Update(1);
  EXPECT_FALSE(h.Stay().GetTrigger(std::string("Trigger_CorrectDiagnosis")));
  // Both triggers are written on the first tick although neither is met. They exist with the value
  // false, so the list has two entries while GetTrigger answers false.
  EXPECT_EQ(h.Stay().Trigger.size(), 2u);
  h.Stay().MainDiagnosis = std::string("DG_STEMI");
  h.Stay().DifferentialDiagnoses.push_back(std::string("DG_NSTEMI"));
  h.engine->Update(2);
  EXPECT_TRUE(h.Stay().GetTrigger(std::string("Trigger_CorrectDiagnosis")));
  EXPECT_TRUE(h.Stay().GetTrigger(std::string("Trigger_CorrectDifferential")));
  // Changing the main diagnosis to a wrong one must clear the trigger again: it is worked out anew
  // on each tick and not kept once reached.
  h.Stay().MainDiagnosis = std::string("DG_LAE");
  h.engine->Update(3);
  EXPECT_FALSE(h.Stay().GetTrigger(std::string("Trigger_CorrectDiagnosis")));
}

TEST(StateMachineTest, DiagnosisResultWithoutIdMatchesNoMissingDiagnosis) {
  OneTransition h;
  h.t1->Examinations().Add(Id("EX_NEVER"));
  // The result has no id, and the stay record has no main diagnosis either. Two missing values
  // must not count as a match, or the trigger would be set before anyone had made a diagnosis.
  auto blank = std::make_shared<ActionResult>();
  h.s0->MainDiagnoses().Add(blank);
  h.Build();
  h.engine->Update(1);
  EXPECT_FALSE(h.Stay().GetTrigger(std::string("Trigger_CorrectDiagnosis")));
}

TEST(StateMachineTest, MetDrugGroupOfAVisitedStateSetsItsTrigger) {
  OneTransition h;
  h.t1->Examinations().Add(Id("EX_NEVER"));
  h.s0->RequiredMedication().Add(Drugs("G7", "Schmerztherapie", {{"D_MORPHIN", 1}}));
  h.Build();
  h.engine->Update(1);
  EXPECT_FALSE(h.Stay().GetTrigger(std::string("MedGroupTrigger_G7")));
  h.Stay().Drugs.push_back(GivenDrug("D_MORPHIN"));
  h.engine->Update(2);
  ASSERT_TRUE(h.Stay().GetTrigger(std::string("MedGroupTrigger_G7")));
  // The trigger's id is made from the group's id, its name is the group's name. The check through
  // back() relies on this trigger being the last one in the record.
  EXPECT_EQ(h.Stay().Trigger.back()->Name(), "Schmerztherapie");
}

TEST(StateMachineTest, AnamnesisShares) {
  const struct {
    const char* name;
    // The share is the number of different asked questions with points divided by the number of
    // questions with points in the visited states. Each trigger needs more than its mark: 1 of 4
    // is 25 percent and sets 10P but not 25P, 2 of 4 sets 10P and 25P but not 50P.
    std::vector<int> statePoints;          // points of the visited state's questions
    // The points of the asked result decide whether it counts: Q1 has 5 points in the state but 0
    // when asked, which gives 0 of 1 and no trigger. One asked of none to ask divides by zero and
    // exceeds every mark; nothing of nothing is NaN and exceeds none.
    std::vector<std::pair<const char*, int>> asked;  // (id, points) of the asked results
    std::vector<std::string> set;
  } cases[] = {
      {"nothing to ask, nothing asked", {}, {}, {}},
      {"nothing to ask, one asked", {}, {{"Q1", 5}}, {"10P", "25P", "50P", "75P"}},
      {"a quarter is not more than a quarter", {5, 5, 5, 5}, {{"Q1", 5}}, {"10P"}},
      {"half", {5, 5, 5, 5}, {{"Q1", 5}, {"Q2", 5}}, {"10P", "25P"}},
      {"repeats count once", {5, 5, 5, 5}, {{"Q1", 5}, {"Q1", 5}}, {"10P"}},
      {"questions without points do not count", {5, 0, 0, 0}, {{"Q1", 0}}, {}},
      {"all of them", {5, 5}, {{"Q1", 5}, {"Q2", 5}}, {"10P", "25P", "50P", "75P"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OneTransition h;
    h.t1->Examinations().Add(Id("EX_NEVER"));
    for (std::size_t i = 0; i < c.statePoints.size(); ++i)
      h.s0->Questions().Add(Question("Q" + std::to_string(i + 1), c.statePoints[i]));
    h.Build();
    for (const auto& [id, points] : c.asked) h.Stay().AskedQuestions.push_back(Result(id, points));
    h.engine->Update(1);
    std::vector<std::string> set;
    for (const char* p : {"10P", "25P", "50P", "75P"}) {
      if (h.Stay().GetTrigger("Trigger_Anamnesis_" + std::string(p))) set.push_back(p);
    }
    EXPECT_EQ(set, c.set);
    // Even 2 of 2 is exactly 100 percent and not more, and the rows with nothing to ask set no
    // such trigger either.
    EXPECT_FALSE(h.Stay().GetTrigger(std::string("Trigger_Anamnesis_100P")));
  }
}

// The share of asked questions counts the states the history names at this
// tick: a history changed since the last tick counts as it is now.
TEST(StateMachineTest, AnamnesisShareFollowsTheHistoryAsItIsNow) {
  const struct {
    const char* name;
    // Renaming or replacing the entry leaves the history at one element, so its length does not
    // reveal the change. The names in the entries have to be read on each tick.
    void (*change)(std::vector<Ptr<TransitionHistoryEntry>>&);
  } cases[] = {
      {"entry renamed in place", [](auto& history) { history[0]->NextState = "S1"; }},
      {"entry replaced",
       [](auto& history) {
         auto entry = std::make_shared<TransitionHistoryEntry>();
         entry->NextState = "S1";
         history[0] = entry;
       }},
      {"history emptied", [](auto& history) { history.clear(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OneTransition h;
    h.t1->Examinations().Add(Id("EX_NEVER"));
    for (const char* q : {"Q1", "Q2", "Q3", "Q4"}) h.s0->Questions().Add(Question(q, 5));
    // S1 has Q1 as its sole question. Once the history names S1 in place of S0, the same asked
    // question goes from 1 of 4 to 1 of 1, which is above 75 percent.
    h.s1->Questions().Add(Question("Q1", 5));
    h.Build();
    h.Stay().AskedQuestions.push_back(Result("Q1", 5));
    // One of four: a quarter is not more than a quarter.
    h.engine->Update(1);
    ASSERT_TRUE(h.Stay().GetTrigger(std::string("Trigger_Anamnesis_10P")));
    ASSERT_FALSE(h.Stay().GetTrigger(std::string("Trigger_Anamnesis_75P")));
    c.change(h.Main().StateMachineData()->RuntimeData()->TransitionHistory);
    // One of one, or one of none.
    h.engine->Update(2);
    EXPECT_TRUE(h.Stay().GetTrigger(std::string("Trigger_Anamnesis_75P")));
  }
}

TEST(StateMachineTest, SubMachinesDeriveNoTriggers) {
  Harness h;
  auto main0 = State("M0");
  auto sub0 = State("A0");
  sub0->MainDiagnoses().Add(Result("DG_STEMI", 300));
  h.machines = {Machine("Haupt", main0, {}, true), Machine("Neben", sub0, {})};
  h.Build();
  // The sub machine is stepped by itself, because stepping the engine would also step the main
  // machine, and that one may write triggers to the shared stay record. The diagnosis on A0 is
  // what would set a trigger here.
  h.engine->SubStateMachines()[0].second->Update(1);
  EXPECT_TRUE(h.Stay().Trigger.empty());
}

// ---- debug text ----------------------------------------------------------------

TEST(StateMachineTest, DebugTickDescribesEveryTransitionAlsoThoseFailingEarly) {
  OneTransition h;
  // With a roll of 40 against 10 this transition is lost at the first check. The text must still
  // list its examination, so in debug mode the checks go on after a failure.
  h.t1->SetProbability(10);
  h.t1->Examinations().Add(Id("EX_EKG", "EKG"));
  auto t2 = Transition(h.s0, "T2", "S1");
  t2->SetAutoTrigger(true);
  t2->SetAutoTriggerTime(10);
  auto condition = std::make_shared<KalqCondition>();
  condition->SetCode(std::string("HeartRate > 80"));
  t2->KalqConditions().Add(condition);
  t2->RequiredMedication().Add(Drugs("G1", "ASS-Gruppe", {{"D_ASS", 1}}));
  // A guard that answers false keeps T2 from firing, and its answer must appear in the text
  // although the time and the drug group have already failed.
  t2->SetQSLCode(std::make_shared<QSLCode>(std::string("false")));
  StateLogic::StateLogicOptions options;
  options.Debug = true;
  h.Build(0, false, options);
  h.Roll("T1", 40);
  h.Roll("T2", 0);
  h.Main().Update(4);
  const std::string& d = h.Main().Debug();
  // Entered at 0 and stepped at 4, the machine has spent 4 in the state. The text has to begin
  // with these lines.
  EXPECT_EQ(d.rfind("TimeStamp: 4\nEnter time: 0\nTime in state: 4\n\n", 0), 0u) << d;
  for (const char* part :
       {"Checking anamnesis trigger: 0/0=NaN\n", "\nTransition [T1,T1]: \nRandomTrigger: [40 <= 10] -> false\n)",
        "Examinations: \n[EX_EKG,EKG] -> False\n", "\nTransition [T2,T2]: \nRandomTrigger: [0 <= 100] -> true\n",
        "AutoTrigger: [4] > 10 -> false\n", "Conditions: \n[HeartRate > 80] -> true\n", "Drugs: \n[ASS-Gruppe] -> false\n",
        "QSLCode: \n[false] -> False"}) {
    // Each part is looked for by itself, so the order of the parts is not checked. On a failure
    // the whole text is printed with the part that was not found.
    EXPECT_NE(d.find(part), std::string::npos) << part << "\nin:\n" << d;
  }
  EXPECT_EQ(h.Current("Main"), "S0");
}

TEST(StateMachineTest, DebugSwitchLinesAndSetTriggerLog) {
  OneTransition h;
  h.t1->Examinations().Add(Id("EX_NEVER"));
  StateLogic::StateLogicOptions options;
  options.Debug = true;
  h.Build(0, false, options);
  // The switch is reported twice during construction, first as disabled, then with the value from
  // the options. Without the option both lines read "disabled".
  EXPECT_EQ(h.Main().Debug(), "Debug SM: disabled\nDebug SM: enabled\n");
  // One question is asked while the state has none to ask, so the share exceeds every mark. One
  // tick therefore sets the triggers from 10P to 75P, and the checks below look for the first in
  // the log and the last in the debug text.
  h.Stay().AskedQuestions.push_back(Result("Q1", 5));
  h.Main().Update(1);
  EXPECT_TRUE(h.LoggedPart("SetTrigger: Trigger_Anamnesis_10P to True -> LogTimeStamp: 1\n"));
  EXPECT_NE(h.Main().Debug().find("SetTrigger Trigger_Anamnesis_75P to True"), std::string::npos);
  h.Main().SetDebug(false);
  // The expected line is 19 characters long including its line break, so the comparison covers
  // just the end of the text: switching debug off adds a line behind what is already there.
  EXPECT_EQ(h.Main().Debug().substr(h.Main().Debug().size() - 19), "Debug SM: disabled\n");
}

}  // namespace
