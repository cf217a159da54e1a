/*
 * Checks the action records of a case: their defaults, the countdown of running actions and lab
 * orders, the categorised result text, and what their XML form stores and restores. The fixture
 * registers the record types first, because the type lookups and the XML reads and copies work
 * from that registry. Small helpers build measurements with a chosen time left and turn registry
 * or parser output into plain vectors, so that one comparison covers both content and order.
 */
#include <gtest/gtest.h>

#include <climits>

#include "casedata/base/ObjectCopier.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/CaseDataTypes.h"
#include "casedata/records/Drug.h"
#include "casedata/records/LabExamination.h"
#include "casedata/records/tests/RecordTestSupport.h"
#include "platform/core/XmlObjectSerializer.h"

namespace {

class ActionsTest : public ::testing::Test {
protected:
  // Runs before each test of the fixture, so a test can also be run alone; the call is therefore
  // repeated within one process.
  void SetUp() override { casedata::EnsureTypesRegistered(); }
};

// Keeps the order of XmlMembers, so comparing the result with a list also fails when two members
// merely swap places.
std::vector<std::string> XmlNames(const platform::ClassInfo& c) {
  std::vector<std::string> names;
  for (const auto* m : c.XmlMembers()) names.push_back(m->Name());
  return names;
}

TEST_F(ActionsTest, NewActionDefaults) {
  ActionData a;
  EXPECT_EQ(a.Duration(), 60);
  EXPECT_EQ(a.TimeLeft(), 60);
  EXPECT_EQ(a.Costs(), 0);
  EXPECT_EQ(a.State(), ActionStates::None);
  EXPECT_EQ(a.ActionType(), ActionTypes::None);
  EXPECT_EQ(a.Practitioner(), Practitioners::None);
  EXPECT_EQ(a.Description(), Str("Beschreibung der Maßnahme...."));
  // The keyword list of a new action is present but empty, which is not the same as null; the
  // assertion also guards the dereference on the next line.
  ASSERT_TRUE(a.Keywords());
  EXPECT_TRUE(a.Keywords()->empty());
  ASSERT_NE(a.Result(), nullptr);
  EXPECT_EQ(a.Result()->DefaultScore(), Correctness::Wrong);
  ASSERT_NE(a.Result()->Points(), nullptr);
  EXPECT_EQ(a.Result()->Points()->Points(), 0);
  EXPECT_EQ(a.Result()->Text(), std::nullopt);
  EXPECT_FALSE(a.RunsIndefinitely());
  EXPECT_EQ(ActionData::kDurationColumn.Column(), 1);
  // The case-file view of the action reads the same members.
  const ICaseFileEntry& entry = a;
  // Compares pointers: the interface must hand out the very same result object, not an equal one.
  EXPECT_EQ(entry.Result(), a.Result());
  EXPECT_EQ(entry.ActionType(), ActionTypes::None);
}

// The type is fixed by the class as soon as an object is built, with no setter called.
// LabExamination and MedicinalTreatment also preset their practitioner.
TEST_F(ActionsTest, DerivedKindsSetTheirType) {
  EXPECT_EQ(ExaminationData().ActionType(), ActionTypes::Examination);
  EXPECT_EQ(TreatmentData().ActionType(), ActionTypes::Treatment);
  LabExamination lab;
  EXPECT_EQ(lab.ActionType(), ActionTypes::Lab);
  EXPECT_EQ(lab.Name(), Str("Labor"));
  EXPECT_EQ(lab.Practitioner(), Practitioners::Lab);
  EXPECT_TRUE(lab.Labs.empty());
  EXPECT_TRUE(lab.Profiles.empty());
  MedicinalTreatment drug;
  EXPECT_EQ(drug.ActionType(), ActionTypes::Treatment);
  EXPECT_EQ(drug.Practitioner(), Practitioners::Nurse);
  EXPECT_EQ(drug.Amount(), 1);
  ASSERT_NE(drug.Drug, nullptr);
}

// Pins the text exactly as it is, opening brace without a closing one; members not yet set leave
// their brackets empty.
TEST_F(ActionsTest, ToStringHasNoClosingBrace) {
  ActionData a;
  EXPECT_EQ(a.ToString(), "Action { ID [] Name [] RuntimeID []");
  a.SetID("EKG");
  a.SetName("12-Kanal-EKG");
  a.SetRuntimeID("3");
  EXPECT_EQ(a.ToString(), "Action { ID [EKG] Name [12-Kanal-EKG] RuntimeID [3]");
}

// The plain tick subtracts one and does not stop at zero: 1 goes to 0, then to -1. A lab order
// behaves differently, as LabOrderTick shows.
TEST_F(ActionsTest, BaseTickHasNoLowerBound) {
  ActionData a;
  a.SetTimeLeft(1);
  a.OngoingUpdate();
  EXPECT_EQ(a.TimeLeft(), 0);
  a.OngoingUpdate();
  EXPECT_EQ(a.TimeLeft(), -1);
  a.SetTimeLeft(INT_MIN);
  a.OngoingUpdate();  // wraps instead of overflowing
  EXPECT_EQ(a.TimeLeft(), INT_MAX);
}

// The constructor uses its second argument for both Duration and TimeLeft, so this one number sets
// the two.
Ptr<LabMeasurement> Single(int timeLeft) {
  auto m = std::make_shared<LabMeasurement>("K", timeLeft, "4.1 mmol/l", 3);
  return m;
}

Ptr<LabProfileMeasurement> Profile(int timeLeft, std::vector<int> inner) {
  std::vector<Ptr<LabMeasurement>> labs;
  for (int t : inner) labs.push_back(Single(t));
  auto p = std::make_shared<LabProfileMeasurement>("BB", 600, std::move(labs), 20);
  // The constructor leaves a profile's TimeLeft at 0 whatever its duration, here 600, so the
  // wanted value has to be written afterwards.
  p->TimeLeft = timeLeft;
  return p;
}

// An order's time left is worked out anew on each tick: the largest value among its singles and
// profiles after they have counted down, but at least 0. Single 3 and profile 5 become 2 and 4,
// which gives 4. The order's own earlier value plays no part, so an empty order drops from 60 to 0
// at once.
TEST_F(ActionsTest, LabOrderTick) {
  struct Case {
    const char* name;
    std::vector<int> singles;
    std::vector<std::pair<int, std::vector<int>>> profiles;
    int start;
    int expected;
  };
  const Case cases[] = {
      {"empty order", {}, {}, 60, 0},
      {"single at 0 goes below, order stays 0", {0}, {}, 5, 0},
      {"single 3 and profile 5", {3}, {{5, {}}}, 60, 4},
      {"largest single wins", {2, 9, 4}, {}, 60, 8},
      {"values inside a profile never raise the order", {}, {{1, {50, 60}}}, 60, 0},
      {"profile 3 beats single 2", {2}, {{3, {}}}, 60, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LabExamination order;
    order.SetTimeLeft(c.start);
    for (int t : c.singles) order.Labs.push_back(Single(t));
    for (const auto& [t, inner] : c.profiles) order.Profiles.push_back(Profile(t, inner));
    order.OngoingUpdate();
    EXPECT_EQ(order.TimeLeft(), c.expected);
  }
}

// The tick reaches singles, profiles and the measurements inside profiles. Only the order itself
// stops at 0; the single that starts at 0 goes on to -1. The profile's 2 becomes 1, and that is
// the order's value, although a measurement inside still has 6.
TEST_F(ActionsTest, LabOrderTickCountsDownEveryValue) {
  LabExamination order;
  order.Labs.push_back(Single(0));
  order.Profiles.push_back(Profile(2, {7, 1}));
  order.OngoingUpdate();
  EXPECT_EQ(order.Labs[0]->TimeLeft, -1);
  EXPECT_EQ(order.Profiles[0]->TimeLeft, 1);
  EXPECT_EQ(order.Profiles[0]->Labs[0]->TimeLeft, 6);
  EXPECT_EQ(order.Profiles[0]->Labs[1]->TimeLeft, 0);
  EXPECT_EQ(order.TimeLeft(), 1);
  order.OngoingUpdate();
  EXPECT_EQ(order.TimeLeft(), 0);  // completes on the tick the profile runs out
}

TEST_F(ActionsTest, MeasurementConstructors) {
  LabMeasurement m("Na", 300, "140 mmol/l", 4);
  EXPECT_EQ(m.ID, Str("Na"));
  EXPECT_EQ(m.Duration, 300);
  EXPECT_EQ(m.TimeLeft, 300);
  EXPECT_EQ(m.Costs, 4);
  EXPECT_EQ(m.Result, Str("140 mmol/l"));
  EXPECT_FALSE(m.MarkRed);
  auto a = Single(1), b = Single(2);
  LabProfileMeasurement p("BB", 600, {a, b}, 25);
  EXPECT_EQ(p.TimeLeft, 0);
  EXPECT_EQ(p.Duration, 600);
  EXPECT_EQ(p.Costs, 25);
  ASSERT_EQ(p.Labs.size(), 2u);
  // Compared as pointers, so a tick on the profile's entry also shows in the measurement the
  // caller holds.
  EXPECT_EQ(p.Labs[0], a);  // the same measurements, not copies
  EXPECT_EQ(p.Labs[1], b);
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Dereferences both texts of each pair, so it relies on the parser giving no null pair, category
// or value.
Pairs Read(const Str& text) {
  Pairs out;
  for (const auto& t : ActionResult::GetCategorisedResult(text)) out.emplace_back(*t->First(), *t->Second());
  return out;
}

// Pieces end at "~"; the first colon in a piece parts category from value, and both are trimmed. A
// piece without a colon goes under the last category seen, or "Ergebnis" when there was none. So
// "Leer:   ~weiter~" first sets Leer without adding a pair, then files "weiter" under it. The last
// piece needs no closing "~".
TEST_F(ActionsTest, ReadingCategorisedText) {
  struct Case {
    const char* name;
    Str text;
    Pairs expected;
  };
  const Case cases[] = {
      {"plain text", std::string("  Sinusrhythmus, keine ST-Hebung \n"), {{"Ergebnis", "Sinusrhythmus, keine ST-Hebung"}}},
      {"empty", std::string(""), {}},
      {"null", std::nullopt, {}},
      {"categories", std::string("Befund: unauffällig~\nBeurteilung: gesund~"),
       {{"Befund", "unauffällig"}, {"Beurteilung", "gesund"}}},
      {"piece without category keeps the last one", std::string("Befund: a~ b ~"), {{"Befund", "a"}, {"Befund", "b"}}},
      {"second colon stays in the value", std::string("Zeit: 12:30 Uhr~"), {{"Zeit", "12:30 Uhr"}}},
      {"empty value adds nothing but sets the category", std::string("Leer:   ~weiter~"), {{"Leer", "weiter"}}},
      {"empty pieces are dropped", std::string("~~A: 1~~"), {{"A", "1"}}},
      {"blank piece", std::string(" ~B: 2"), {{"B", "2"}}},
      {"category is trimmed", std::string("\t Labor \t:\r\n 5 \t~"), {{"Labor", "5"}}},
      {"unicode blanks", std::string("\u00A0Röntgen:\u00A0frei\u00A0~"), {{"Röntgen", "frei"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.text), c.expected);
  }
}

// The null entry is skipped and leaves no stray line break. Each pair ends in "~" and a line break
// stands only between pairs; reading trims that break off the next category, so the round trip
// gives the same pairs.
TEST_F(ActionsTest, WritingCategorisedTextReadsBack) {
  std::vector<ActionResult::Category> pairs = {Tuple<Str, Str>::New("Befund", "Fraktur des Radius"),
                                                Tuple<Str, Str>::New("Empfehlung", "Gips, Kontrolle in 7 Tagen"),
                                                nullptr};
  const std::string text = ActionResult::CreateCategorisedResult(pairs);
  EXPECT_EQ(text, "Befund: Fraktur des Radius~\nEmpfehlung: Gips, Kontrolle in 7 Tagen~");
  EXPECT_EQ(Read(text), (Pairs{{"Befund", "Fraktur des Radius"}, {"Empfehlung", "Gips, Kontrolle in 7 Tagen"}}));
  EXPECT_EQ(ActionResult::CreateCategorisedResult({}), "");
}

TEST_F(ActionsTest, ResultConstructors) {
  ActionResult r("Text");
  EXPECT_EQ(r.Text(), Str("Text"));
  EXPECT_EQ(r.DefaultScore(), Correctness::Wrong);
  ASSERT_NE(r.Points(), nullptr);
  // Two results must not share one points object, or scoring one would change the other. Both are
  // alive during the comparison, so differing addresses really mean two objects.
  EXPECT_NE(ActionResult().Points(), r.Points());
  EXPECT_EQ(r.URLs.Count(), 0);
  EXPECT_EQ(r.Images().Count(), 0);
}

// The order is part of the stored form. ActionType is absent from the ActionData list, so it is
// not stored; the next test depends on that.
TEST_F(ActionsTest, XmlMemberOrder) {
  const auto& reg = casedata::Types();
  EXPECT_EQ(XmlNames(reg.ClassOf<ActionData>()),
            (std::vector<std::string>{"ID", "Name", "Duration", "Description", "Costs", "Practitioner", "Keywords",
                                      "RunsIndefinitely", "Concurrent", "InvisibleInCaseFile", "DisallowCancel",
                                      "RuntimeID", "TimeLeft", "State", "StartTime", "Result", "Priority", "OrderedBy",
                                      "DoneBy", "QSL_Start", "QSL_Update", "QSL_End"}));
  EXPECT_EQ(XmlNames(reg.ClassOf<ActionResult>()),
            (std::vector<std::string>{"URLs", "ActionID", "DefaultScore", "Points", "Images", "Text"}));
  const auto lab = XmlNames(reg.ClassOf<LabExamination>());
  EXPECT_EQ(std::vector<std::string>(lab.end() - 2, lab.end()), (std::vector<std::string>{"Labs", "Profiles"}));
  auto drug = XmlNames(reg.ClassOf<MedicinalTreatment>());
  auto base = XmlNames(reg.ClassOf<ActionData>());
  // MedicinalTreatment has its own RunsIndefinitely, which moves the name from its place among the
  // base members to the very end.
  base.erase(std::find(base.begin(), base.end(), "RunsIndefinitely"));
  base.insert(base.end(), {"Drug", "Dosis", "SubstanceGroup", "Administration", "Unit", "Iv", "Im", "Sc", "Po",
                           "Inhal", "Amount", "RunsIndefinitely"});
  EXPECT_EQ(drug, base);
}

// The XML claims Diagnosis for each kind, yet the type read back follows xsi:type, or is None for
// a plain ActionData. Duration stands after the ignored element to show that reading carries on
// past it.
TEST_F(ActionsTest, ActionTypeAfterReadingComesFromTheClass) {
  const char* kinds[][2] = {{"ExaminationData", "Examination"},
                            {"TreatmentData", "Treatment"},
                            {"MedicinalTreatment", "Treatment"},
                            {"LabExamination", "Lab"},
                            {nullptr, "None"}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind[0] ? kind[0] : "ActionData");
    std::string xml = "<ActionData xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    if (kind[0]) xml += std::string(" xsi:type=\"") + kind[0] + "\"";
    xml += "><ID>x</ID><ActionType>Diagnosis</ActionType><Duration>5</Duration></ActionData>";
    auto a = SerializationHelper::ReadDataFromString<ActionData>(xml);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(casedata::ClassNameOf(*a), kind[0] ? kind[0] : "ActionData");
    const auto* enumInfo = casedata::Types().FindEnum(typeid(ActionTypes));
    EXPECT_EQ(*enumInfo->NameOf(static_cast<int>(a->ActionType())), kind[1]);
    EXPECT_EQ(a->Duration(), 5);
  }
}

// An xsi:type that is no kind of action makes the whole read throw; it does not fall back to a
// plain ActionData.
TEST_F(ActionsTest, UnknownKindFailsTheRead) {
  const std::string xml =
      "<ActionData xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"Drug\"><ID>x</ID></ActionData>";
  EXPECT_THROW(SerializationHelper::ReadDataFromString<ActionData>(xml), platform::XmlDocumentException);
}

// The drug's duration decides and the setter has no effect: -1 gives true after setting false, 0
// gives false after setting true. Without a drug the answer is false, the text is empty and the
// substance is null.
TEST_F(ActionsTest, MedicinalTreatmentRunsIndefinitelyFollowsItsDrug) {
  MedicinalTreatment t;
  t.Drug->SetDuration(-1);
  t.SetRunsIndefinitely(false);
  EXPECT_TRUE(t.RunsIndefinitely());
  t.Drug->SetDuration(0);
  t.SetRunsIndefinitely(true);
  EXPECT_FALSE(t.RunsIndefinitely());
  t.Drug = nullptr;
  EXPECT_FALSE(t.RunsIndefinitely());
  EXPECT_EQ(t.ToString(), "");
  EXPECT_EQ(t.Substance(), std::nullopt);
}

TEST_F(ActionsTest, XmlCopyKeepsKindAndRunTimeMembers) {
  auto lab = std::make_shared<LabExamination>();
  lab->SetRuntimeID("7");
  lab->SetState(ActionStates::InProgress);
  lab->SetTimeLeft(33);
  lab->Labs.push_back(Single(4));
  // The profile's 9 differs from both its duration of 600 and the 0 its constructor leaves, so
  // finding 9 in the copy shows the stored value was read.
  lab->Profiles.push_back(Profile(9, {9}));
  lab->Result()->SetText("Kalium: 4.1 mmol/l~");
  lab->SetKeywords(std::vector<Str>{Str("Blut"), std::nullopt});
  // Copying through the base type checks that the copy takes its class from the object, not from
  // the declared pointer; otherwise the cast below would give null.
  Ptr<ActionData> declared = lab;
  auto copy = std::dynamic_pointer_cast<LabExamination>(ObjectCopier::XmlClone<ActionData>(declared));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, lab);
  EXPECT_EQ(copy->RuntimeID(), Str("7"));
  EXPECT_EQ(copy->State(), ActionStates::InProgress);
  EXPECT_EQ(copy->TimeLeft(), 33);
  ASSERT_EQ(copy->Labs.size(), 1u);
  EXPECT_EQ(copy->Labs[0]->Result, Str("4.1 mmol/l"));
  ASSERT_EQ(copy->Profiles.size(), 1u);
  EXPECT_EQ(copy->Profiles[0]->TimeLeft, 9);
  EXPECT_EQ(copy->Result()->Text(), Str("Kalium: 4.1 mmol/l~"));
  ASSERT_TRUE(copy->Keywords());
  // The null keyword must come back as null in its own place, neither dropped nor turned into an
  // empty text.
  EXPECT_EQ(*copy->Keywords(), (std::vector<Str>{Str("Blut"), std::nullopt}));
  EXPECT_NE(copy->Result(), lab->Result());
}

}  // namespace
