// The state machine records: defaults, the correct procedure and end state,
// image counts, the owning state of transitions after reads and copies,
// expression conditions over the patient's values, notices and texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "casedata/base/KovantException.h"
#include "casedata/base/ObjectCopier.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseDataTypes.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/StateMachineData.h"
#include "casedata/records/tests/RecordTestSupport.h"
#include "platform/core/Log.h"

using casedata_test::NoticeRecorder;

namespace {

// Holds no records: each test builds its own, and only the type registration is common to them.
// Serializing and cloning depend on that registration.
class StateMachineRecordsTest : public ::testing::Test {
protected:
  void SetUp() override { casedata::EnsureCaseRecordTypesRegistered(); }
};

// The name is set equal to the ID, so a test needs only one string per state. The state starts
// without transitions, which makes it a dead end for the procedure until Link adds one.
Ptr<StateData> State(const char* id) {
  auto s = std::make_shared<StateData>();
  s->SetID(id);
  s->SetName(id);
  return s;
}

// Adding the transition to the list is what makes from its owner. The target is given by ID only
// and is looked up when the machine walks its procedure, so a test may name a state that does not
// exist.
Ptr<TransitionData> Link(const Ptr<StateData>& from, const char* id, const char* to, Correctness grade) {
  auto t = std::make_shared<TransitionData>();
  t->SetID(id);
  t->SetEndStateID(to);
  t->SetCorrect(grade);
  from->Transitions().Add(t);
  return t;
}

// A missing procedure and an empty one both give an empty list here, so tests that care about the
// difference check has_value themselves.
std::vector<std::string> Ids(const std::optional<StateMachineData::Transitions>& procedure) {
  std::vector<std::string> ids;
  if (procedure)
    for (const auto& t : *procedure) ids.push_back(t->ID().value_or("?"));
  return ids;
}

// Marks the machine as main, since only a main machine has a correct procedure. The start state is
// kept apart from the states and is not added to them, which decides how transitions back to it
// behave.
Ptr<StateMachineData> Machine(Ptr<StateData> start, std::vector<Ptr<StateData>> states) {
  auto m = std::make_shared<StateMachineData>();
  m->SetIsMainData(true);
  m->SetStartState(std::move(start));
  m->SetStates(std::move(states));
  return m;
}

TEST_F(StateMachineRecordsTest, Defaults) {
  TransitionData t;
  EXPECT_EQ(t.Probability(), 100);
  EXPECT_FALSE(t.AutoTrigger());
  EXPECT_EQ(t.AutoTriggerTime(), 10);
  EXPECT_EQ(t.Name(), Str("New transition"));
  EXPECT_EQ(t.Correct(), Correctness::Neutral);
  // The nested records exist from construction on, so they can be used without a null check.
  // Resuscitation below is the exception and stays null until it is set.
  ASSERT_NE(t.QSLCode(), nullptr);
  // An unset text and an empty one are different values: the code is unset here, while the
  // machine's name further down is an empty string.
  EXPECT_EQ(t.QSLCode()->Code(), std::nullopt);
  EXPECT_EQ(t.StartState(), nullptr);
  StateData s;
  EXPECT_EQ(s.Name(), Str("Neuer Zustand"));
  ASSERT_NE(s.Message(), nullptr);
  EXPECT_EQ(s.Message()->Seconds(), 10);
  ASSERT_NE(s.ExtraPoints(), nullptr);
  EXPECT_EQ(s.Resuscitation(), nullptr);
  StateMachineData m;
  EXPECT_EQ(m.Name(), Str(""));
  EXPECT_EQ(m.FileName(), Str(""));
  EXPECT_EQ(m.Description(), Str(""));
  ASSERT_NE(m.RuntimeData(), nullptr);
  EXPECT_EQ(m.RuntimeData()->CurrentStateID, "");
  EXPECT_EQ(m.RuntimeData()->EKGMonitor, "");
}

TEST_F(StateMachineRecordsTest, AllStatesListsTheStartStateLast) {
  auto start = State("S");
  auto m = Machine(start, {State("A"), State("B"), State("C")});
  const auto all = m->AllStates();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0]->ID(), Str("A"));
  EXPECT_EQ(all[3], start);
  m->SetStartState(nullptr);
  // A missing start state still takes its place as a null last entry, so code that walks AllStates
  // of an incomplete machine has to expect null.
  EXPECT_EQ(m->AllStates().back(), nullptr);
}

TEST_F(StateMachineRecordsTest, FirstStepOfTheProcedurePrefersPerfectThenCorrectThenTheFirst) {
  struct Case {
    Correctness first, second;
    const char* expected;
  };
  // Grade beats position: Perfect in second place wins over Correct in first. If neither grade
  // occurs, the first transition is taken even when it is Wrong and a Neutral one follows. Between
  // two Perfect ones the earlier wins.
  const Case cases[] = {{Correctness::Correct, Correctness::Perfect, "t2"},
                        {Correctness::Neutral, Correctness::Correct, "t2"},
                        {Correctness::Wrong, Correctness::Neutral, "t1"},
                        {Correctness::Perfect, Correctness::Perfect, "t1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    auto start = State("S");
    Link(start, "t1", "A", c.first);
    Link(start, "t2", "B", c.second);
    // Both targets have no transitions of their own, so the procedure is exactly one step long.
    auto m = Machine(start, {State("A"), State("B")});
    EXPECT_EQ(Ids(m->GetCorrectProcedure()), std::vector<std::string>{c.expected});
  }
}

TEST_F(StateMachineRecordsTest, LaterStepsAndTheEndStateFlagOfTheStateLeft) {
  struct Case {
    const char* name;
    Correctness first, second;
    bool startIsEnd;
    std::vector<std::string> expected;
  };
  // From the second step on, the fallback to the first transition depends on the state the
  // previous step left. In the third case S is flagged as end state and R offers only Wrong and
  // Neutral, so the walk stops after "go". In the fourth R offers a Perfect one, which is followed
  // all the same.
  const Case cases[] = {
      {"correct one wins", Correctness::Wrong, Correctness::Correct, false, {"go", "r2"}},
      {"first as fallback", Correctness::Wrong, Correctness::Neutral, false, {"go", "r1"}},
      {"no fallback after an end state", Correctness::Wrong, Correctness::Neutral, true, {"go"}},
      {"graded ones even after an end state", Correctness::Wrong, Correctness::Perfect, true, {"go", "r2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto start = State("S");
    // The flag goes on S and not on R, the state whose transitions are being chosen from.
    start->IsEndState = c.startIsEnd;
    Link(start, "go", "R", Correctness::Correct);
    auto reached = State("R");
    Link(reached, "r1", "X", c.first);
    Link(reached, "r2", "Y", c.second);
    auto m = Machine(start, {reached, State("X"), State("Y")});
    EXPECT_EQ(Ids(m->GetCorrectProcedure()), c.expected);
  }
}

TEST_F(StateMachineRecordsTest, ProcedureStopsAfterTwentyAndAtBrokenTargets) {
  auto start = State("S");
  auto a = State("A");
  auto b = State("B");
  Link(start, "in", "A", Correctness::Perfect);
  Link(a, "ab", "B", Correctness::Perfect);
  Link(b, "ba", "A", Correctness::Perfect);
  auto loop = Machine(start, {a, b});
  // After "in" the walk alternates between "ab" and "ba" forever; the limit of twenty steps is
  // what ends it.
  EXPECT_EQ(loop->GetCorrectProcedure()->size(), 20u);

  auto chainStart = State("C0");
  std::vector<Ptr<StateData>> chain;
  Link(chainStart, "c0", "C1", Correctness::Neutral);
  // Thirty-one transitions in a row, none graded, so the limit holds for fallback steps as well
  // and not only for loops. The last one points at C31, which does not exist, but the walk never
  // gets that far.
  for (int i = 1; i <= 30; ++i) {
    auto s = State(("C" + std::to_string(i)).c_str());
    Link(s, ("c" + std::to_string(i)).c_str(), ("C" + std::to_string(i + 1)).c_str(), Correctness::Neutral);
    chain.push_back(s);
  }
  EXPECT_EQ(Machine(chainStart, chain)->GetCorrectProcedure()->size(), 20u);

  auto s2 = State("S");
  // A step whose target cannot be found still counts as part of the procedure. It is the last one,
  // and there is no end state to return.
  Link(s2, "missing", "Nowhere", Correctness::Correct);
  auto broken = Machine(s2, {State("A")});
  EXPECT_EQ(Ids(broken->GetCorrectProcedure()), std::vector<std::string>{"missing"});
  EXPECT_EQ(broken->CorrectEndState(), nullptr);

  auto s3 = State("S");
  // The transition leads to the start state itself. Targets are searched among the states only, so
  // the walk ends after one step instead of circling.
  Link(s3, "back", "S", Correctness::Correct);
  EXPECT_EQ(Ids(Machine(s3, {})->GetCorrectProcedure()), std::vector<std::string>{"back"})
      << "the start state is not among States";

  auto none = Machine(nullptr, {State("A")});
  // Without a start state a main machine has an empty procedure, not a missing one; the missing
  // value is reserved for sub machines.
  ASSERT_TRUE(none->GetCorrectProcedure().has_value());
  EXPECT_TRUE(none->GetCorrectProcedure()->empty());
  EXPECT_EQ(none->CorrectEndState(), nullptr);
  EXPECT_TRUE(Machine(State("S"), {})->GetCorrectProcedure()->empty());
}

TEST_F(StateMachineRecordsTest, SubMachinesHaveNoProcedure) {
  // Must exist before the calls below, as it can only collect what is traced during its lifetime.
  platform::TraceCapture trace;
  auto start = State("S");
  Link(start, "t", "A", Correctness::Correct);
  auto m = Machine(start, {State("A")});
  m->SetIsMainData(false);
  EXPECT_FALSE(m->GetCorrectProcedure().has_value());
  EXPECT_EQ(m->CorrectEndState(), nullptr);
  // Guards the access to the first line below.
  ASSERT_FALSE(trace.Lines().empty());
  EXPECT_EQ(trace.Lines()[0], "GetCorrectProcedure can only be called on the main StateMachineData");
}

TEST_F(StateMachineRecordsTest, CorrectEndStateIsTheTargetOfTheLastStep) {
  auto start = State("S");
  auto ward = State("Station");
  ward->IsEndState = true;
  ward->Transfers().Add("Normalstation");
  Link(start, "t", "Station", Correctness::Correct);
  // The ward comes second among the states, so the end state has to be found by its ID and not by
  // position.
  auto m = Machine(start, {State("Other"), ward});
  EXPECT_EQ(m->CorrectEndState(), ward);
}

Ptr<ActionResult> Showing(const char* image) {
  auto r = std::make_shared<ActionResult>();
  r->Images().Add(image);
  return r;
}

// Counts "Img" as the EKG image and one examination of the start state, plus one examination and
// one named image of A, which makes 4. "Other" appears as a named image and in a treatment, which
// makes 2. Lab results do not contribute.
TEST_F(StateMachineRecordsTest, CountReferencesOverAllStates) {
  auto start = State("S");
  start->SetEKG_Image("Img");
  start->Examinations().Add(Showing("Img"));
  auto a = State("A");
  a->Examinations().Add(Showing("Img"));
  a->Images().Add("Roentgen", Str("Img"));
  a->Images().Add("CT", Str("Other"));
  a->LabResults().Add(Showing("Img"));  // not counted
  a->Treatments().Add(Showing("Other"));
  // The null entry checks that counting skips missing states.
  auto m = Machine(start, {a, nullptr});
  EXPECT_EQ(m->CountReferences(Str("Img")), 4);
  EXPECT_EQ(m->CountReferences(Str("Other")), 2);
  auto info = std::make_shared<ImageInfo>();
  info->SetID("Img");
  m->ImageIDs().push_back(info);
  EXPECT_EQ(m->GetImageInfo(Str("Img")), info);
  // Image IDs are matched case-sensitively.
  EXPECT_EQ(m->GetImageInfo(Str("img")), nullptr);
}

TEST_F(StateMachineRecordsTest, TheOwningStateHoldsAfterReadsAndCopies) {
  auto start = State("S");
  Link(start, "t1", "A", Correctness::Correct);
  Link(start, "t2", "S", Correctness::Neutral);
  auto a = State("A");
  Link(a, "t3", "S", Correctness::Wrong);
  auto m = Machine(start, {a});
  const std::string xml = SerializationHelper::WriteDataToString<StateMachineData>(m, true);
  // The two searches meet at the same place only if the first StartState element is the state
  // itself with its content. Together with the next two lines this shows that a transition's owner
  // is not written, so reading has to restore it.
  EXPECT_EQ(xml.find("<StartState>\n    <IsEndState>"), xml.find("<StartState>"));
  EXPECT_EQ(xml.find("<StartState />"), std::string::npos);
  EXPECT_EQ(xml.find("<Parent"), std::string::npos);

  // Owners are compared by address with the states of the copy, so a transition still pointing
  // into the source machine fails.
  const auto check = [](const StateMachineData& copy) {
    for (const auto& state : copy.AllStates())
      for (const auto& t : state->Transitions()) EXPECT_EQ(t->StartState(), state.get()) << *t->ID();
    EXPECT_EQ(copy.StartState()->Transitions().Count(), 2);
    // From S the Correct t1 leads to A, where the only transition is t3, taken although it is
    // Wrong. It leads back to S, which is not among the states, so the walk ends there.
    EXPECT_EQ(Ids(copy.GetCorrectProcedure()), (std::vector<std::string>{"t1", "t3"}));
  };
  {
    SCOPED_TRACE("read");
    check(*SerializationHelper::ReadDataFromString<StateMachineData>(xml));
  }
  for (bool xmlCopy : {true, false}) {
    SCOPED_TRACE(xmlCopy ? "xml copy" : "full copy");
    auto copy = ObjectCopier::Clone<StateMachineData>(m, xmlCopy);
    // Makes sure that the copy has its own states; otherwise the owner check would succeed on
    // shared ones.
    EXPECT_NE(copy->StartState(), m->StartState());
    check(*copy);
  }
  // Copying a transition alone must neither drag its state along nor keep pointing at the state of
  // the source.
  auto lone = ObjectCopier::BinaryClone<TransitionData>(start->Transitions()[0]);
  EXPECT_EQ(lone->StartState(), nullptr) << "a copy of a transition alone has no owner";
}

TEST_F(StateMachineRecordsTest, MovingATransitionUpdatesItsOwner) {
  auto a = State("A");
  auto b = State("B");
  auto t = Link(a, "t", "B", Correctness::Neutral);
  EXPECT_EQ(t->StartState(), a.get());
  // Removal clears the owner at once, and adding to another state sets the new one. Parent and
  // StartState are two names for the same link.
  a->Transitions().Remove(t);
  EXPECT_EQ(t->StartState(), nullptr);
  b->Transitions().Add(t);
  EXPECT_EQ(t->Parent(), b.get());
}

TEST_F(StateMachineRecordsTest, ChangeNoticesOfTheMachineRecords) {
  StateMachineData m;
  NoticeRecorder machine(m);
  // Each setter reports the values derived from its member first and the member itself last.
  // Setting IsMainData to the value it already has reports nothing, so eight notices come from
  // four calls.
  m.SetStartState(State("S"));
  m.SetStates({});
  m.SetIsMainData(true);
  m.SetIsMainData(true);
  EXPECT_EQ(machine.Names(), (std::vector<std::string>{"AllStates", "CorrectEndState", "StartState", "AllStates",
                                                       "CorrectEndState", "States", "CorrectEndState", "IsMainData"}));
  auto t = std::make_shared<TransitionData>();
  NoticeRecorder transition(*t);
  t->SetKalqConditions({});
  // The transition is given a raw pointer, so the state is held in a local variable for as long as
  // it is the owner.
  auto s = State("X");
  // The three owner calls together report Parent three times but StartState only twice, so the two
  // notices do not always come as a pair.
  t->SetParent(s.get());
  t->SetParent(s.get());
  t->SetStartState(nullptr);
  EXPECT_EQ(transition.Names(), (std::vector<std::string>{"Conditions", "KalqConditions", "Parent", "StartState",
                                                          "Parent", "Parent", "StartState"}));
}

TEST_F(StateMachineRecordsTest, TextsOfTheRecords) {
  StateMachineData m;
  m.SetName("Haupt");
  m.SetFileName("Haupt.kcf");
  // The parts follow each other without a separator; ToJSON gives the same parts, each ended by a
  // line break.
  EXPECT_EQ(m.ToString(), "Name: Hauptfile: Haupt.kcf");
  EXPECT_EQ(m.ToJSON(), "Name: Haupt\nfile: Haupt.kcf\n");
  TransitionData t;
  EXPECT_EQ(t.ToString(), "Trigger:  KALQ()");
  t.Examinations().Add(std::make_shared<Identifier>(Str("Roe"), Str("Röntgen")));
  // An identifier without a name is still listed, with empty text in place of the name.
  t.Examinations().Add(std::make_shared<Identifier>(Str("US"), Str()));
  t.Treatments().Add(std::make_shared<Identifier>(Str("O2"), Str("Sauerstoff")));
  for (const char* code : {"SpO2<90", "HeartRate>100"}) {
    auto c = std::make_shared<KalqCondition>();
    c->SetCode(code);
    t.KalqConditions().Add(c);
  }
  // Groups without entries are left out, and the codes of the conditions are joined directly with
  // nothing between them.
  EXPECT_EQ(t.ToString(),
            "Trigger: Examinations(ToString-> Röntgen ToString->  ) Treatments(ToString-> Sauerstoff )  "
            "KALQ(SpO2<90HeartRate>100)");
  ASSERT_EQ(t.Conditions().size(), 2u);
  StateData s;
  EXPECT_EQ(s.GetHelpTextBeginner(), std::nullopt);
  s.GeneralTextDictionary().Add(TextEntries::HelpTextProfessional, Str("Antibiose nach Leitlinie"));
  EXPECT_EQ(s.GetHelpTextProfessional(), Str("Antibiose nach Leitlinie"));
  // The professional text does not stand in for a missing beginner text.
  EXPECT_EQ(s.GetHelpTextBeginner(), std::nullopt);
  KalqModifier modifier;
  // One call sets both the script and the description shown for it.
  modifier.Set_QSL_Code(Str("SetVar('x',1)"), Str("setzt x"));
  EXPECT_EQ(modifier.Code(), Str("SetVar('x',1)"));
  EXPECT_EQ(modifier.Get_GUI_Info(), Str("setzt x"));
}

// Builds the patient whose stats the conditions below refer to: the ID of a stat is the variable
// name in an expression. Numbers and texts are mixed on purpose of the comparisons, and a new case
// already has a patient to put them on.
Ptr<CaseData> PatientCase() {
  auto c = std::make_shared<CaseData>();
  auto spo2 = std::make_shared<LabData>();
  spo2->SetID("OxygenSaturation");
  spo2->SetValue(88.5f);
  auto temperature = std::make_shared<LabData>();
  temperature->SetID("Temperature");
  temperature->SetValue(39.2f);
  auto allergy = std::make_shared<TextLabData>();
  allergy->SetID("Allergie");
  allergy->LabValue = "Penicillin";
  c->Patient()->SetStats({spo2, temperature, allergy});
  return c;
}

TEST_F(StateMachineRecordsTest, ConditionsEvaluateThePatientsValues) {
  const auto c = PatientCase();
  struct Case {
    const char* code;
    bool expected;
  };
  // With 88.5 and 39.2 as values, the second case fails on its right side only, since 39.2 is not
  // above 39.5. The third sits exactly on its limit and shows that >= includes it.
  const Case cases[] = {
      {"OxygenSaturation < 90", true},
      {"OxygenSaturation < 90 && Temperature > 39.5", false},
      {"Temperature >= 39.2", true},
      {"Allergie == 'Penicillin'", true},
      {"true", true},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.code);
    KalqCondition k;
    k.SetCode(tc.code);
    EXPECT_EQ(k.Check(c), tc.expected);
    // The condition object is reused, so whatever the first check leaves behind must not change
    // the answer.
    EXPECT_EQ(k.Check(c), tc.expected) << "same answer on a second check";
  }
  KalqCondition noPatient;
  noPatient.SetCode("Temperature > 39");
  auto empty = std::make_shared<CaseData>();
  // A case without a patient and no case at all behave alike: the name has no value, and the check
  // throws instead of returning false.
  empty->SetPatient(nullptr);
  // Without Logging a missing value is null, and comparing null fails.
  EXPECT_THROW(noPatient.Check(empty), platform::Exception);
  EXPECT_THROW(noPatient.Check(nullptr), platform::Exception);
  KalqCondition missing;
  missing.SetCode("Fehlt == 1");
  EXPECT_THROW(missing.Check(c), platform::Exception);
  // String turns the missing value into an empty text, so an expression can ask for absence
  // without failing.
  missing.SetCode("String(Fehlt) == ''");
  EXPECT_TRUE(missing.Check(c));
}

TEST_F(StateMachineRecordsTest, ConditionFailuresReachTheCaller) {
  const auto c = PatientCase();
  std::vector<std::string> log;
  KalqCondition k;
  // With logging set, the unknown name is reported as a QSLException that names the parameter.
  k.SetLogging([&log](const std::string& line) { log.push_back(line); });
  k.SetCode("Fehlt == 1");
  // Written as try and catch because the message is checked too. An exception of another type is
  // not caught here and fails the test.
  try {
    k.Check(c);
    ADD_FAILURE() << "no error";
  } catch (const QSLException& e) {
    EXPECT_NE(e.MessageText().find("Could not evalute parameter: Fehlt"), std::string::npos) << e.MessageText();
  }
  // Print joins its arguments, hands the line to the log and returns it, so it can be used inside
  // a comparison.
  k.SetCode("Print('SpO2 ', OxygenSaturation) == 'SpO2 88.5'");
  EXPECT_TRUE(k.Check(c));
  ASSERT_FALSE(log.empty());
  // Looks at the last line only, as the failed check before may have logged lines as well.
  EXPECT_EQ(log.back(), "SpO2 88.5");

  KalqCondition other;
  // A function that conditions do not offer raises an error and does not count as false.
  other.SetCode("PatientActive('x')");
  EXPECT_THROW(other.Check(c), QSLException);
  // The result is a number, and a condition accepts only a truth value, so this throws instead of
  // treating 40.2 as true.
  other.SetCode("Temperature + 1");
  EXPECT_THROW(other.Check(c), QSLException);
  // True for whatever number is drawn, so the test does not depend on chance.
  other.SetCode("rnd(0, 1) >= 0");
  EXPECT_TRUE(other.Check(c));
}

TEST_F(StateMachineRecordsTest, StateXmlIsGolden) {
  auto s = State("S1");
  s->IsEndState = true;
  s->PossibleDiagnosis().Add("DG_PNEU");
  s->Message()->SetText("Mir ist übel.");
  s->GeneralTextDictionary().Add(TextEntries::HelpTextBeginner, Str("Tipp"));
  s->SubStateMachines().Add("Fieber", true);
  auto t = Link(s, "T1", "S2", Correctness::Perfect);
  auto group = std::make_shared<DrugGroup>();
  group->SetID("G1");
  auto condition = std::make_shared<DrugCondition>();
  group->Entries().Add(condition);
  t->RequiredMedication().Add(group);
  const std::string xml = SerializationHelper::WriteDataToString<StateData>(s, true);
  // Fragments in the order they must appear in the file, not the complete text. Line breaks and
  // indentation inside a fragment count, which fixes the nesting as well.
  const char* expectedOrder[] = {"<IsEndState>true</IsEndState>",
                                 "<Name>S1</Name>",
                                 "<RewindToStartState>",
                                 "<SubStateMachines>\n    <item>\n      <key>\n        <string>Fieber</string>\n"
                                 "      </key>\n      <value>\n        <boolean>true</boolean>",
                                 "<PossibleDiagnosis>\n    <string>DG_PNEU</string>",
                                 "<ID>S1</ID>",
                                 "<Questions />",
                                 "<Examinations />",
                                 "<LabProfileResults />",
                                 "<LabResults />",
                                 "<Treatments />",
                                 "<MainDiagnoses />",
                                 "<DifferentialDiagnoses />",
                                 "<TransferResults />",
                                 "<QuestionResults />",
                                 "<Trigger />",
                                 "<RequiredMedication />",
                                 "<Transfers />",
                                 "<Message>\n    <NotificationType>Unimportant</NotificationType>",
                                 "<Images />",
                                 "<KalqModifier />",
                                 "<ExtraPoints>\n    <Points>0</Points>\n  </ExtraPoints>",
                                 "<GeneralTextDictionary>\n    <item>\n      <key>\n        "
                                 "<TextEntries>HelpTextBeginner</TextEntries>",
                                 "<Dead>false</Dead>",
                                 "<Consciousness>Unchanged</Consciousness>",
                                 "<SkinColor>Unchanged</SkinColor>",
                                 "<Transitions>\n    <TransitionData>\n      <Probability>100</Probability>",
                                 "<RequiredMedication>\n        <GroupOfDrugCondition>\n          <ID>G1</ID>",
                                 "<QSLCode>\n        <qsl_functions />",
                                 "<EndStateID>S2</EndStateID>\n      <Correct>Perfect</Correct>\n    </TransitionData>"};
  std::size_t at = 0;
  for (const char* piece : expectedOrder) {
    SCOPED_TRACE(piece);
    // Each search starts where the previous fragment was found, so a member that moved in front of
    // it is not found and the test fails. Other elements may stand in between.
    const auto found = xml.find(piece, at);
    // Has to stop here, because a failed search leaves no position to continue from.
    ASSERT_NE(found, std::string::npos) << xml;
    at = found;
  }
  auto back = SerializationHelper::ReadDataFromString<StateData>(xml);
  // Covers what the fragments leave out: reading and writing again must reproduce the whole text.
  EXPECT_EQ(SerializationHelper::WriteDataToString<StateData>(back, true), xml);
  EXPECT_EQ(back->Transitions()[0]->StartState(), back.get());
}

}  // namespace

namespace {

TEST_F(StateMachineRecordsTest, RuntimeRecordRoundTripsWithItsMachines) {
  // This machine is placed inside the runtime record of another one, so reading, writing and
  // copying have to handle a machine nested within a machine.
  auto sub = std::make_shared<StateMachineData>();
  sub->SetName("Fieber");
  sub->SetStartState(State("F0"));
  auto main = Machine(State("S"), {State("A")});
  // A reference into the machine, so the assignments below fill the record that is written and
  // copied later.
  SM_RuntimeData& rt = *main->RuntimeData();
  rt.CurrentStateID = "A";
  rt.TriggerRandomTransition.Add("t1", 37);
  rt.SubStateMachines.Add("Fieber", sub);
  rt.CorrectDiagnoses.push_back(Str("DG_PNEU"));
  rt.EKGMonitor = "EKG_Sinus";
  rt.SetEnterTime(120);
  rt.SetResuscitationData(std::make_shared<ResuscitationData>());
  // The transition ID is left unset on purpose of the checks below: its element is omitted from
  // the text and comes back as unset, not as an empty string.
  auto entry = std::make_shared<TransitionHistoryEntry>();
  entry->TimeStamp = 120;
  entry->PreviousState = "S";
  entry->NextState = "A";
  entry->StateMachineID = "Haupt";
  rt.TransitionHistory.push_back(entry);

  std::vector<std::string> names;
  for (const auto* m : casedata::Types().ClassOf<SM_RuntimeData>().XmlMembers()) names.push_back(m->Name());
  // The list fixes both the names and the order of the members in the file, so adding or moving a
  // member of the runtime record must be matched here.
  EXPECT_EQ(names, (std::vector<std::string>{"CurrentStateID", "TriggerRandomTransition", "SubStateMachines",
                                             "ParallelStateMachines", "ActionResults", "Anamnesis",
                                             "CorrectDiagnoses", "Trigger", "TransitionHistory", "EKGMonitor",
                                             "EnterTime", "ResuscitationData"}));
  const std::string xml = SerializationHelper::WriteDataToString<StateMachineData>(main, true);
  EXPECT_NE(xml.find("<value>\n          <StateMachineData>\n            <Description />"), std::string::npos)
      << xml;
  EXPECT_EQ(xml.find("<TransitionID"), std::string::npos) << "a change without transition leaves it out";
  // The binary copy does not pass through the text, so both ways are checked against the same
  // values and must write the same text at the end.
  for (bool viaCopy : {false, true}) {
    SCOPED_TRACE(viaCopy);
    auto back = viaCopy ? ObjectCopier::BinaryClone<StateMachineData>(main)
                        : SerializationHelper::ReadDataFromString<StateMachineData>(xml);
    const SM_RuntimeData& r = *back->RuntimeData();
    EXPECT_EQ(r.CurrentStateID, "A");
    EXPECT_EQ(*r.TriggerRandomTransition.Find("t1"), 37);
    // Find returns a pointer that is null for an unknown key, and the next line dereferences it
    // twice.
    ASSERT_NE(r.SubStateMachines.Find("Fieber"), nullptr);
    EXPECT_EQ((*r.SubStateMachines.Find("Fieber"))->StartState()->ID(), Str("F0"));
    EXPECT_EQ(r.EnterTime(), 120);
    ASSERT_NE(r.ResuscitationData(), nullptr);
    // Never set above, so this is the default of a new ResuscitationData surviving the trip.
    EXPECT_EQ(r.ResuscitationData()->Survivability(), 50);
    ASSERT_EQ(r.TransitionHistory.size(), 1u);
    EXPECT_EQ(r.TransitionHistory[0]->TransitionID, std::nullopt);
    EXPECT_EQ(SerializationHelper::WriteDataToString<StateMachineData>(back, true), xml);
  }
}

}  // namespace
