/*
 * Checks the step-by-step migration of case and state machine records from one version to the
 * next. Small builders make records in memory, a table row gives a start version, an optional
 * change to the record and the expected outcome, and a loop runs VersionUpdater on a fresh record
 * per row. The update works in place, so the tests read the version and changed content back from
 * the same object, beside the returned Log and Success. Logs are compared as whole lists, so a
 * changed wording or order of messages breaks these tests.
 */
#include "content/archive/VersionUpdater.h"

#include <gtest/gtest.h>

#include <functional>

#include "casedata/base/Identifier.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/Drug.h"
#include "casedata/records/LabData.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/QuestionData.h"
#include "casedata/records/StateData.h"
#include "casedata/records/StateMachineData.h"
#include "casedata/records/TransitionData.h"

namespace {

using Lines = std::vector<std::string>;

// A null text gives a null version, which stands for a record that carries no version at all.
Ptr<VersionData> Ver(const char* text) { return text ? std::make_shared<VersionData>(text) : nullptr; }
// Turns a missing version into the word "null", so that rows can compare versions as plain text
// without dereferencing a null pointer.
std::string Text(const Ptr<VersionData>& v) { return v ? v->ToString() : "null"; }

Ptr<StateData> State(const char* id, const char* name) {
  auto s = std::make_shared<StateData>();
  s->SetID(std::string(id));
  s->SetName(std::string(name));
  return s;
}

// A null id or diagram leaves that field unset; end has no such test and must be a real string.
// The end state is named by ID only, so nothing here ties the transition to an existing state.
Ptr<TransitionData> Transition(const char* id, const char* diagram, const char* end) {
  auto t = std::make_shared<TransitionData>();
  if (id) t->SetID(std::string(id));
  if (diagram) t->SetDiagramID(std::string(diagram));
  t->SetEndStateID(std::string(end));
  return t;
}

// The default of 5 points differs from the 100 that the 0.2.0 step is expected to write, so a step
// that changed nothing would be noticed.
Ptr<ActionResult> Result(const char* action, const char* text = "", int points = 5) {
  auto r = std::make_shared<ActionResult>();
  r->SetActionID(std::string(action));
  r->SetText(std::string(text));
  // The points record has to be in place before the next line reaches through it to set the
  // number.
  r->SetPoints(std::make_shared<PointsData>());
  r->Points()->SetPoints(points);
  return r;
}

// The gui text is a command of four words, such as "Set HeartRate 60 100": the verb, the value's
// name and two numbers. The name in it may differ from id, which one row uses on purpose.
Ptr<KalqModifier> Modifier(const char* id, const char* gui) {
  auto m = std::make_shared<KalqModifier>();
  m->SetID(std::string(id));
  m->SetGUI_Info(std::string(gui));
  return m;
}

// The question text is derived from the ID, so "Q4" reads "Frage Q4" in the merge check. That
// tells a question built here from one the updater made itself. A null answer stays unset.
Ptr<QuestionData> Question(const char* id, std::vector<const char*> answers, const char* answer = nullptr) {
  auto q = std::make_shared<QuestionData>();
  q->SetID(std::string(id));
  q->SetQuestion(std::string("Frage ") + id);
  for (const char* a : answers) q->Answers().Add(std::string(a));
  if (answer) q->SetAnswer(std::string(answer));
  return q;
}

// A machine whose start state "A" ("Aufnahme") leads to "B" ("Besserung").
struct Machine {
  Ptr<StateMachineData> m = std::make_shared<StateMachineData>();
  Ptr<StateData> a = State("A", "Aufnahme");
  Ptr<StateData> b = State("B", "Besserung");
  // Points at B through the ID text "B"; a row that changes this ID to one without a state gets a
  // dangling transition.
  Ptr<TransitionData> t = Transition("T1", "D1", "B");
  // The flag decides whether this is the main machine; the modifier clean-up of step 0.1.1 is
  // expected only there.
  explicit Machine(bool main = true) {
    m->SetName(std::string("Haupt"));
    m->SetFileName(std::string("Haupt.kcf"));
    m->SetIsMainData(main);
    a->Transitions().Add(t);
    // B goes into the state list while A is set as the start state, so rows that change both show
    // that a step reaches the start state as well as the listed ones.
    m->States().push_back(b);
    m->SetStartState(a);
  }
};

// The catalogue: two numeric values, one urine value, default results.
Ptr<MedicalData> Catalogue() {
  // The ranges and texts below are what the steps compare with; changing one changes the expected
  // outcome of several rows.
  auto med = std::make_shared<MedicalData>();
  auto lab = [&](const char* id, float min, float max, const char* group) {
    auto l = std::make_shared<LabData>();
    l->SetID(std::string(id));
    l->SetMin(min);
    l->SetMax(max);
    l->SetGroup(std::string(group));
    med->PatientStats.push_back(l);
  };
  // Same range as the modifier "Set HeartRate 60 100", which therefore sets nothing new and counts
  // as useless in the main machine.
  lab("HeartRate", 60, 100, "Vital");
  lab("Temperature", 36.5f, 37.5f, "Vital");
  lab("Urin_Glucose", 0, 1, "Urin");
  lab("Urin_pH-Wert", 5, 7, "Urin");
  // The 0.1.8 row holds this text with other case, punctuation and spacing, and the step must
  // still recognise it as the default.
  med->ActionResults.Add(Result("KU_Abdomen", "Bauch weich.\nKeine Abwehrspannung."));
  // Its 10 points differ from both the builder's default and the 100 expected after step 0.2.1, so
  // the check shows where the final number comes from.
  med->ActionResults.Add(Result("Dia_1", "Pneumonie", 10));
  return med;
}

// The version one step aims at: the one it should reach, or for a step
// that fails the version after its own.
Ptr<VersionData> Target(const char* from, const char* reached) {
  // A failing row has equal from and reached. Passing that version as the target would run no step
  // at all, so the target is moved one on: from "0.1.7" with reached "0.1.7" gives 0.1.8, while
  // "0.1.10" with reached "0.2.0" gives 0.2.0.
  return std::string(from) == reached ? VersionUpdater::IncVersion(*Ver(from)) : Ver(reached);
}

class VersionUpdaterTest : public ::testing::Test {
protected:
  // Runs before each test, so that the record types are registered before the first record is
  // built.
  void SetUp() override { casedata::EnsureCaseRecordTypesRegistered(); }
};

}  // namespace

// Steps are looked up by the version the record has at that moment. From 0.1.2 twelve steps lead
// to 0.2.3, with 0.1.10 followed by 0.2.0. The run ends at the target, at a step that fails, or at
// a version from which no step leads.
TEST_F(VersionUpdaterTest, CaseMigrationRunsTheChainAndStopsWhereNoStepLeads) {
  const struct {
    const char* from;
    const char* to;
    Lines log;
    // False also when nothing had to be done: a case already at the target 0.2.3 gives an empty
    // log and no success.
    bool success;
    // The version left in the record. Steps finished before a stop are kept: from 0.1.0 the first
    // step succeeds and the second fails, which leaves 0.1.1. Null expects the version to be still
    // missing.
    const char* reached;
  } rows[] = {
      {"0.1.2", "0.2.3",
       {"Updating from version [0.1.2]", "Adding the missing [KritischeWerte] sub state machine",
        "Updating from version [0.1.3]", "Updating from version [0.1.4]", "Updating from version [0.1.5]",
        "Updating from version [0.1.6]", "Updating from version [0.1.7]", "Updating from version [0.1.8]",
        "Updating from version [0.1.9]", "Updating from version [0.1.10]", "Updating from version [0.2.0]",
        "Updating from version [0.2.1]", "Updating from version [0.2.2]"},
       true, "0.2.3"},
      {"0.0.2", "0.2.3", {"Could not find a updater for version [0.0.2]"}, false, "0.0.2"},
      {"0.1.1", "0.2.3", {"Updating from version [0.1.1]", "\nUpdating from version [0.1.1] was not successful"}, false, "0.1.1"},
      {"0.0.1", "0.2.3", {"Updating from version [0.0.1]", "Could not find a updater for version [0.0.2]"}, false, "0.0.2"},
      {"0.1.0", "0.2.3",
       {"Updating from version [0.1.0]", "Updating from version [0.1.1]", "\nUpdating from version [0.1.1] was not successful"},
       false, "0.1.1"},
      {"0.1.5", "0.1.7", {"Updating from version [0.1.5]", "Updating from version [0.1.6]"}, true, "0.1.7"},
      {"0.2.3", "0.2.3", {}, false, "0.2.3"},
      {"0.2.2", "0.3.0", {"Updating from version [0.2.2]", "Could not find a updater for version [0.2.3]"}, false, "0.2.3"},
      {nullptr, "0.2.3", {"Could not find a updater for version []"}, false, nullptr},
  };
  const auto med = Catalogue();
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.from ? r.from : "null") + " to " + r.to);
    // A new case per row, since the migration changes the one it is given.
    CaseData c;
    c.SetVersion(Ver(r.from));
    const UpdateResult result = VersionUpdater::UpdateCase(med.get(), c, Ver(r.to));
    EXPECT_EQ(result.Log, r.log);
    EXPECT_EQ(result.Success, r.success);
    EXPECT_EQ(Text(c.Version()), r.reached ? r.reached : "null");
  }
}

// State machines have their own chain, which starts at 0.0.0 and knows no step from 0.0.1, whereas
// the case chain has one from 0.0.1 and none from 0.0.2.
TEST_F(VersionUpdaterTest, StateMachineMigrationRunsFromTheFirstVersion) {
  Machine clean(false);
  clean.m->SetVersion(Ver("0.0.0"));
  const auto med = Catalogue();
  const UpdateResult result = VersionUpdater::UpdateStateMachine(med.get(), *clean.m, Ver("0.2.3"));
  EXPECT_TRUE(result.Success);
  EXPECT_EQ(Text(clean.m->Version()), "0.2.3");
  int steps = 0;
  // Adds one for each line that starts a step. A failure message begins with a line break before
  // the same words, so it is not counted.
  for (const auto& line : result.Log) steps += line.starts_with("Updating from version [");
  // One step from 0.0.0, eleven from 0.1.0 to 0.1.10 and three from 0.2.0 to 0.2.2.
  EXPECT_EQ(steps, 15);

  Machine odd(false);
  odd.m->SetVersion(Ver("0.0.1"));
  const UpdateResult none = VersionUpdater::UpdateStateMachine(med.get(), *odd.m, Ver("0.2.3"));
  // The message reads "an updater" here and "a updater" for cases; the exact comparison tells the
  // two apart.
  EXPECT_EQ(none.Log, (Lines{"Could not find an updater for version [0.0.1]"}));
  EXPECT_FALSE(none.Success);
  // ToString ends each log line with a line break, so an empty log gives an empty text and not a
  // lone break.
  EXPECT_EQ(none.ToString(), "Could not find an updater for version [0.0.1]\n");
  EXPECT_EQ(UpdateResult(true).ToString(), "");
}

// Runs one step per row. The two 0.1.2 rows belong together: a missing "KritischeWerte" is added
// and logged, an existing one is neither doubled nor logged, and both end with a count of 1.
TEST_F(VersionUpdaterTest, EveryCaseStepChangesWhatItShould) {
  const struct {
    const char* from;
    // Prepares the case before the update; null leaves it as built. The 0.1.7 row switches the
    // state machines off first, since otherwise a step that did nothing could pass.
    std::function<void(CaseData&)> arrange;
    Lines log;  // after the "Updating from" line
    // The same version as from marks a step that must fail, which Target also relies on.
    const char* reached;
    std::function<void(const CaseData&)> check;
  } rows[] = {
      {"0.0.1", nullptr, {}, "0.0.2", nullptr},
      {"0.1.0", nullptr, {}, "0.1.1", nullptr},
      {"0.1.2", nullptr, {"Adding the missing [KritischeWerte] sub state machine"}, "0.1.3",
       [](const CaseData& c) { EXPECT_EQ(c.DefaultSubStateMachines().Count(), 1); }},
      {"0.1.2", [](CaseData& c) { c.DefaultSubStateMachines().Add(std::string("KritischeWerte")); }, {}, "0.1.3",
       [](const CaseData& c) { EXPECT_EQ(c.DefaultSubStateMachines().Count(), 1); }},
      {"0.1.3", nullptr, {}, "0.1.4", nullptr},
      {"0.1.4", nullptr, {}, "0.1.5", nullptr},
      {"0.1.5", nullptr, {}, "0.1.6", nullptr},
      {"0.1.6", nullptr, {}, "0.1.7", nullptr},
      {"0.1.7", [](CaseData& c) { c.Patient()->SetStateMachinesActive(false); }, {}, "0.1.8",
       [](const CaseData& c) { EXPECT_TRUE(c.Patient()->StateMachinesActive()); }},
      {"0.1.7", [](CaseData& c) { c.SetPatient(nullptr); },
       {"The case has no patient whose state machines could be switched on",
        "\nUpdating from version [0.1.7] was not successful"},
       "0.1.7", nullptr},
      {"0.1.8", nullptr, {}, "0.1.9", nullptr},
      {"0.1.9", nullptr, {}, "0.1.10", nullptr},
      {"0.1.10", nullptr, {}, "0.2.0", nullptr},
      {"0.2.0", nullptr, {}, "0.2.1", nullptr},
      {"0.2.1", nullptr, {}, "0.2.2", nullptr},
      {"0.2.2", nullptr, {}, "0.2.3", nullptr},
  };
  const auto med = Catalogue();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.from);
    CaseData c;
    c.SetVersion(Ver(r.from));
    if (r.arrange) r.arrange(c);
    const UpdateResult result = VersionUpdater::UpdateCase(med.get(), c, Target(r.from, r.reached));
    // The opening line is the same for each row, so the table holds only what follows it.
    Lines expected = {std::string("Updating from version [") + r.from + "]"};
    expected.insert(expected.end(), r.log.begin(), r.log.end());
    EXPECT_EQ(result.Log, expected);
    EXPECT_EQ(Text(c.Version()), r.reached);
    if (r.check) r.check(c);
  }
}

// Runs one step per row on a machine of two states. Some steps change content, others only look
// for content that needs a person's decision and fail when they find it, which leaves the version
// as it was.
TEST_F(VersionUpdaterTest, EveryStateMachineStepChangesOrChecksWhatItShould) {
  using Arrange = std::function<void(Machine&)>;
  using Check = std::function<void(const Machine&)>;
  const struct {
    // The trace label; several rows share a start version, so the version alone would not identify
    // a failing row.
    const char* what;
    const char* from;
    bool main;
    Arrange arrange;
    // The overridden answer "j\xC3\xA4" is expected as two lines, one for "j" and one for the two
    // bytes of "\xC3\xA4": the answer is taken apart by UTF-8 characters, not by bytes.
    Lines log;  // after the "Updating from" line
    const char* reached;
    // Looks at the content after the step; null where the log and version say enough. The row from
    // 0.1.9, for example, sets a trigger time of 10 and expects 600, a factor of 60.
    Check check;
    // False passes a null catalogue. The default lets the other rows leave it out, so it has to
    // stay the last field.
    bool catalogue = true;
  } rows[] = {
      {"plain first step", "0.0.0", false, nullptr, {}, "0.1.0", nullptr},
      {"drugs out of transitions", "0.1.0", false,
       [](Machine& x) { x.t->RequiredMedication().Add(std::make_shared<DrugGroup>()); },
       {"Found a drug/medication. This changed in this version and all drugs are remove from transition [T1]. This "
        "transition connects State [Aufnahme] with [Besserung]"},
       "0.1.1", [](const Machine& x) { EXPECT_EQ(x.t->RequiredMedication().Count(), 0); }},
      {"drugs towards a missing state", "0.1.0", false,
       [](Machine& x) {
         // The message about removed drugs names the end state, so a transition with drugs whose
         // end state cannot be found ends the step with a failure.
         x.t->SetEndStateID(std::string("Z"));
         x.t->RequiredMedication().Add(std::make_shared<DrugGroup>());
       },
       {"Could not find the end state [Z] of transition [T1]", "\nUpdating from version [0.1.0] was not successful"},
       "0.1.0", nullptr},
      {"modifier clean-up in the main machine", "0.1.1", true,
       [](Machine& x) {
         // Six modifiers that must all go. The log names Temperature once although two entries
         // carry it, and Urin_Glucose goes even though 2 to 3 is not the catalogue's 0 to 1. Foo
         // is unknown in both places; X names a known value in its text but has an unknown ID of
         // its own, and that is enough for removal.
         for (auto m : {Modifier("HeartRate", "Set HeartRate 60 100"), Modifier("Temperature", "Set Temperature 36 39"),
                        Modifier("Temperature", "Set Temperature 36.5 37.5"), Modifier("Urin_Glucose", "Set Urin_Glucose 2 3"),
                        Modifier("Foo", "Set Foo 1 2"), Modifier("X", "Set HeartRate 1 2")})
           x.a->KalqModifier().Add(m);
       },
       {"Seeking useless QSL value setter in the main state machine: Haupt.kcf Haupt",
        "Fatal error found! ID does not exist: gui id= [Foo] mod.ID= [Foo]. It will be removed",
        "Fatal error found! ID does not exist: gui id= [HeartRate] mod.ID= [X]. It will be removed",
        "Removing IDs: HeartRate,Temperature,Urin_Glucose,Foo,X,", "Seeking broken DiagramIDs"},
       "0.1.2", [](const Machine& x) { EXPECT_EQ(x.a->KalqModifier().Count(), 0); }},
      {"modifiers of another machine stay", "0.1.1", false,
       [](Machine& x) { x.a->KalqModifier().Add(Modifier("HeartRate", "Set HeartRate 60 100")); },
       {"Seeking broken DiagramIDs"}, "0.1.2", [](const Machine& x) { EXPECT_EQ(x.a->KalqModifier().Count(), 1); }},
      {"modifier with too few words", "0.1.1", true, [](Machine& x) { x.a->KalqModifier().Add(Modifier("HeartRate", "Set HeartRate")); },
       {"Seeking useless QSL value setter in the main state machine: Haupt.kcf Haupt",
        "The value modifier [HeartRate] has no complete GUI info: [Set HeartRate]",
        "\nUpdating from version [0.1.1] was not successful"},
       "0.1.1", nullptr},
      {"no catalogue for the modifiers", "0.1.1", true,
       [](Machine& x) { x.a->KalqModifier().Add(Modifier("HeartRate", "Set HeartRate 60 100")); },
       {"Seeking useless QSL value setter in the main state machine: Haupt.kcf Haupt",
        "The medical catalogue is missing: value modifiers cannot be checked",
        "\nUpdating from version [0.1.1] was not successful"},
       "0.1.1", [](const Machine& x) { EXPECT_EQ(x.a->KalqModifier().Count(), 1); }, false},
      {"broken diagram id", "0.1.1", false, [](Machine& x) { x.t->SetDiagramID(std::string()); },
       {"Seeking broken DiagramIDs", "Found a broken DiagramID in transition: T1",
        "\nUpdating from version [0.1.1] was not successful"},
       "0.1.1", nullptr},
      {"broken transition id", "0.1.1", false, [](Machine& x) { x.t->SetID(std::nullopt); },
       {"Seeking broken DiagramIDs", "Found a broken tranistion ID : D1", "\nUpdating from version [0.1.1] was not successful"},
       "0.1.1", nullptr},
      {"plain 0.1.2", "0.1.2", false, nullptr, {}, "0.1.3", nullptr},
      {"plain 0.1.3", "0.1.3", false, nullptr, {}, "0.1.4", nullptr},
      {"overridden question", "0.1.4", false, [](Machine& x) { x.b->Questions().Add(Question("Q_20", {}, "j\xC3\xA4")); },
       {"Found an overriden Question [Q_20]: ", "A -> j", "A -> \xC3\xA4", "\nUpdating from version [0.1.4] was not successful"},
       "0.1.4", nullptr},
      {"removed diagnoses", "0.1.4", false,
       [](Machine& x) {
         // Only Dia_24 and Dia_37 are reported; Dia_1 beside them shows that an ordinary diagnosis
         // does not trip the step.
         for (const char* d : {"Dia_1", "Dia_24", "Dia_37"}) x.a->PossibleDiagnosis().Add(std::string(d));
       },
       {"Diagnosis Dia_24 is set", "Diagnosis Dia_37 is set", "\nUpdating from version [0.1.4] was not successful"},
       "0.1.4", nullptr},
      {"questions and diagnoses fine", "0.1.4", false, [](Machine& x) { x.a->PossibleDiagnosis().Add(std::string("Dia_1")); },
       {}, "0.1.5", nullptr},
      {"urine value with -1", "0.1.5", false,
       [](Machine& x) {
         // The unknown ID gets a line and the search goes on, since the urine value added last is
         // still reported. Urin_pH-Wert also has -1 but gets no line, so the step makes an
         // exception for it.
         x.a->KalqModifier().Add(Modifier("Foo", "Set Foo 1 2"));
         x.a->KalqModifier().Add(Modifier("Urin_pH-Wert", "Set Urin_pH-Wert -1 7"));
         x.a->KalqModifier().Add(Modifier("Urin_Glucose", "Set Urin_Glucose -1 5"));
       },
       {"Unknown modifier ID [Foo]",
        "Found an urine lab that might contain a wrong value [-1]. ID [Urin_Glucose] GUI info: [Set Urin_Glucose -1 5]",
        "\nUpdating from version [0.1.5] was not successful"},
       "0.1.5", nullptr},
      {"urine values fine", "0.1.5", false, [](Machine& x) { x.a->KalqModifier().Add(Modifier("Urin_Glucose", "Set Urin_Glucose 0 5")); },
       {}, "0.1.6", nullptr},
      {"removed consult, treatment and drug", "0.1.6", false,
       [](Machine& x) {
         // Konsil_7 stands on both sides of Exa_2 to show that each copy goes and the entry
         // between them stays. The log still has a single line for it.
         x.a->Examinations().Add(Result("Konsil_7"));
         x.a->Examinations().Add(Result("Exa_2"));
         x.a->Examinations().Add(Result("Konsil_7"));
         x.a->Treatments().Add(Result("Treatment_13"));
         // Transitions hold identifiers rather than results, so the step has to clean them
         // separately and logs them with their own wording.
         x.t->Examinations().Add(std::make_shared<Identifier>(std::string("Konsil_7"), std::string("Konsil")));
         x.t->Treatments().Add(std::make_shared<Identifier>(std::string("Treatment_13"), std::string("Therapie")));
         auto group = std::make_shared<DrugGroup>();
         // The drug is replaced and not removed: both med_125 entries become med_64 in their old
         // places, with med_1 untouched and one log line for the two.
         for (const char* id : {"med_125", "med_1", "med_125"}) {
           auto d = std::make_shared<DrugCondition>();
           d->SetDrugID(std::string(id));
           group->Entries().Add(d);
         }
         x.t->RequiredMedication().Add(group);
       },
       {"Found Konsil_7 overwritten! Removing!", "Found Treatment_13 overwritten! Removing!",
        "Found Konsil_7 overwritten in a transition! Removing!", "Found Treatment_13 overwritten in a transition! Removing!",
        "Found med_125! replacing with med_64"},
       "0.1.7",
       [](const Machine& x) {
         // ASSERT leaves this function when the count is wrong, so the next line cannot index an
         // empty list.
         ASSERT_EQ(x.a->Examinations().Count(), 1);
         EXPECT_EQ(platform::TextOf(x.a->Examinations()[0]->ActionID()), "Exa_2");
         EXPECT_EQ(x.a->Treatments().Count(), 0);
         // Counts cannot be negative, so a sum of 0 means that both lists are empty.
         EXPECT_EQ(x.t->Examinations().Count() + x.t->Treatments().Count(), 0);
         std::string drugs;
         for (const auto& d : x.t->RequiredMedication()[0]->Entries()) drugs += platform::TextOf(d->DrugID()) + " ";
         EXPECT_EQ(drugs, "med_64 med_1 med_64 ");
       }},
      {"plain 0.1.7", "0.1.7", false, nullptr, {}, "0.1.8", nullptr},
      {"physical examination split", "0.1.8", false,
       [](Machine& x) {
         // Sections are separated by "~" and have the form "name: text". Thorax becomes KU_Thorax,
         // Abdomen equals the catalogue's default and is left out, and Extremitaeten matches no
         // known section, so its text goes to KU_Allgemein with a request to correct the case.
         auto exa = Result("Exa_1", "Thorax: Vesikul\xC3\xA4ratmen beidseits~Abdomen: bauch WEICH; keine abwehrspannung~Extremitaeten: o.B.");
         // The one image of the examination must appear on each result made from it, hence the [1]
         // behind both entries in the check.
         exa->Images().Add(std::string("roe"));
         x.a->Examinations().Add(exa);
       },
       {"Found Exa_1", "Found 1 images.", "Found 1 images.", "KU_Abdomen skipped, because it contains the default text",
        "Found 1 images.", "Could not find section: [Extremitaeten]. Added KU_Allgemein instead. Please fix the case."},
       "0.1.9",
       [](const Machine& x) {
         std::string got;
         for (const auto& r : x.a->Examinations())
           got += platform::TextOf(r->ActionID()) + "=" + platform::TextOf(r->Text()) + "[" + std::to_string(r->Images().Count()) + "] ";
         // Exa_1 itself is gone; only the results made from its sections remain, in the order of
         // the text.
         EXPECT_EQ(got, "KU_Thorax=Vesikul\xC3\xA4ratmen beidseits[1] KU_Allgemein=o.B.[1] ");
       }},
      {"trigger times to seconds", "0.1.9", false, [](Machine& x) { x.t->SetAutoTriggerTime(10); }, {}, "0.1.10",
       [](const Machine& x) { EXPECT_EQ(x.t->AutoTriggerTime(), 600); }},
      {"plain 0.1.10", "0.1.10", false, nullptr, {}, "0.2.0", nullptr},
      {"result points", "0.2.0", false,
       [](Machine& x) {
         x.a->Examinations().Add(Result("Exa_2"));
         x.b->Treatments().Add(Result("T_1"));
         auto bare = Result("T_2");
         // A result without any points record must get one with 100 too, instead of being skipped
         // or dereferenced.
         bare->SetPoints(nullptr);
         x.b->Treatments().Add(bare);
       },
       {}, "0.2.1",
       [](const Machine& x) {
         EXPECT_EQ(x.a->Examinations()[0]->Points()->Points(), 100);
         EXPECT_EQ(x.b->Treatments()[0]->Points()->Points(), 100);
         EXPECT_EQ(x.b->Treatments()[1]->Points()->Points(), 100);
       }},
      {"diagnosis and transfer results from the catalogue", "0.2.1", false,
       [](Machine& x) {
         // One diagnosis the catalogue knows and one it does not. The unknown one, like the
         // transfer below, is only logged: no result is made for it and the step still succeeds.
         x.a->PossibleDiagnosis().Add(std::string("Dia_1"));
         x.a->PossibleDiagnosis().Add(std::string("Dia_X"));
         x.a->Transfers().Add(std::string("Intensivstation"));
       },
       {"Fixed: Dia_1", "Could not finde Diagnoses: Dia_X", "Could not finde Diagnoses: Intensivstation"}, "0.2.2",
       [](const Machine& x) {
         ASSERT_EQ(x.a->MainDiagnoses().Count(), 1);
         // The text comes from the catalogue entry, but the points are 100 and not the 10 stored
         // there.
         EXPECT_EQ(x.a->MainDiagnoses()[0]->Points()->Points(), 100);
         EXPECT_EQ(platform::TextOf(x.a->MainDiagnoses()[0]->Text()), "Pneumonie");
         EXPECT_EQ(x.a->TransferResults().Count(), 0);
         // Nothing put help texts into the states, so the step has to add the entries itself, to
         // the start state and to the listed one.
         EXPECT_NE(x.a->GeneralTextDictionary().Find(TextEntries::HelpTextBeginner), nullptr);
         EXPECT_NE(x.b->GeneralTextDictionary().Find(TextEntries::HelpTextProfessional), nullptr);
       }},
      {"anamnesis questions merged", "0.2.2", false,
       [](Machine& x) {
         // Q4 exists already, so the answer of SM_Q1 is appended to it: "vorher", then "ja". Q37
         // does not exist and is created to take the answers of SM_Q6 and SM_Q9 in that order.
         // SM_Q8 has no answers to move and is just removed.
         for (auto q : {Question("SM_Q6", {"seit gestern"}), Question("SM_Q8", {}), Question("SM_Q9", {"nein", "doch"}),
                        Question("SM_Q1", {"ja"}), Question("Q4", {"vorher"})})
           x.a->Questions().Add(q);
       },
       {"Moved question SM_Q1 to Q4", "Moved question SM_Q6 to Q37", "Moved question SM_Q9 to Q37", "Removed Questiond: SM_Q8"},
       "0.2.3",
       [](const Machine& x) {
         std::string got;
         for (const auto& q : x.a->Questions()) {
           got += platform::TextOf(q->ID()) + ":" + platform::TextOf(q->Question());
           for (const auto& a : q->Answers()) got += "|" + platform::TextOf(a);
           got += " ";
         }
         // "Invalid" is the question text of the newly created Q37, while Q4 keeps its own text.
         // Q37 stands before Q4 in the resulting list.
         EXPECT_EQ(got, "Q37:Invalid|seit gestern|nein|doch Q4:Frage Q4|vorher|ja ");
       }},
  };
  const auto med = Catalogue();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Machine x(r.main);
    x.m->SetVersion(Ver(r.from));
    if (r.arrange) r.arrange(x);
    // The catalogue is shared by the rows and the machine is not, because the step rewrites the
    // machine.
    const UpdateResult result = VersionUpdater::UpdateStateMachine(r.catalogue ? med.get() : nullptr, *x.m,
                                                                   Target(r.from, r.reached));
    Lines expected = {std::string("Updating from version [") + r.from + "]"};
    expected.insert(expected.end(), r.log.begin(), r.log.end());
    EXPECT_EQ(result.Log, expected);
    // A failed step keeps the version it started from.
    EXPECT_EQ(result.Success, r.reached != std::string(r.from));
    EXPECT_EQ(Text(x.m->Version()), r.reached);
    if (r.check) r.check(x);
  }
}

TEST_F(VersionUpdaterTest, AStepThatDoesNotMoveOnEndsTheMigration) {
  // Registers a step that leads back to its own version. It is added through a static call and not
  // taken back here, so it uses a version that no other test starts from.
  VersionUpdater::AddUpdate(VersionData(9, 9, 9), VersionData(9, 9, 9), nullptr, nullptr);
  CaseData c;
  c.SetVersion(Ver("9.9.9"));
  const UpdateResult result = VersionUpdater::UpdateCase(nullptr, c, Ver("10.0.0"));
  // The version is the same after the step, so a run that went on would find this step again
  // without end; the updater has to treat it as a failure.
  EXPECT_EQ(result.Log, (Lines{"Updating from version [9.9.9]", "\nUpdating from version [9.9.9] was not successful"}));
  EXPECT_FALSE(result.Success);
}

TEST_F(VersionUpdaterTest, VersionsAndLooseTextComparison) {
  const struct {
    const char* in;
    const char* out;
  } versions[] = {{"0.1.9", "0.1.10"}, {"0.2.3", "0.2.4"}, {"1.0.0", "1.0.1"}};
  // The last part is raised as a number, not as text: 0.1.9 becomes 0.1.10. Larger parts are left
  // alone.
  for (const auto& v : versions) EXPECT_EQ(Text(VersionUpdater::IncVersion(*Ver(v.in))), v.out);
  // The comparison ignores case, also for umlauts, as well as spaces, line breaks and punctuation,
  // but a single different letter counts. An empty text equals another empty one and differs from
  // "a".
  const struct {
    // The umlaut texts are written as two adjacent literals because a hex escape takes in as many
    // hex digits as follow, and the "be" after it would be read as part of the number.
    const char* a;
    const char* b;
    bool equal;
  } texts[] = {
      {"Bauch weich.", "  bauch WEICH ", true},
      {"Lunge: frei;\nkein Befund", "lunge: frei, kein befund.", true},
      {"\xC3\x9C" "belkeit", "\xC3\xBC" "belkeit", true},
      {"Bauch weich", "Bauch reich", false},
      {"", "", true},
      {"a", "", false},
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(std::string(t.a) + " / " + t.b);
    EXPECT_EQ(VersionUpdater::StringCompare(std::string(t.a), std::string(t.b)), t.equal);
  }
  // A missing text counts as equal to one that holds nothing but a space.
  EXPECT_TRUE(VersionUpdater::StringCompare(std::nullopt, std::string(" ")));
}
