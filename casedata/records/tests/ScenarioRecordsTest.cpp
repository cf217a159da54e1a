// The conditions and actions of a scenario's condition/action tree: their
// display texts and scripts, the cached script, the random spawns, the
// editor's checks and the XML form of the tree.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "casedata/base/KovantException.h"
#include "casedata/base/ObjectCopier.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/CaseDataTypes.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/ScenarioActions.h"
#include "casedata/records/ScenarioConditions.h"
#include "casedata/records/ScenarioData.h"
#include "platform/core/Exception.h"
#include "scripting/qsl/Interpreter.h"

namespace {

// Builds scenario records in memory, compares their texts and scripts with exact strings, runs
// some scripts in an interpreter and sends condition/action pairs through XML and both kinds of
// copy. The fixture registers the case record types before each test, and the tests share no
// records. Order matters within a record: Code() keeps the script CodeText() gave on the first
// call, so members must be set before it. CodeText() of SA_SpawnRandomPatients also cuts the
// record's own list, so what survived can only be read afterwards.
class ScenarioRecordsTest : public ::testing::Test {
protected:
  void SetUp() override { casedata::EnsureCaseRecordTypesRegistered(); }
};

// A null pointer becomes a Str without a value, which differs from Str(""). Texts({"a", nullptr,
// "b"}) thus gives three entries with the middle one unset, as a record with a missing ID would
// hold.
std::vector<Str> Texts(std::initializer_list<const char*> texts) {
  std::vector<Str> out;
  for (const char* t : texts) out.push_back(t ? Str(t) : Str());
  return out;
}

// One row of the table below. It holds a factory rather than a record, so each record is built
// inside the loop, where the trace already names the row.
struct TextCase {
  const char* name;
  std::function<std::shared_ptr<platform::Reflectable>()> make;
  std::string info;
  std::string script;
};

// Info and script of one record (condition or action).
std::pair<std::string, std::string> InfoAndScript(platform::Reflectable& r) {
  // The pointer cast gives null for anything but a condition, and the reference cast further down
  // throws std::bad_cast if the record is no action either. The braces evaluate Info() before
  // CodeText(), so Info() shows the list as authored even where CodeText() goes on to shorten it.
  if (auto* c = dynamic_cast<ScenarioConditionData*>(&r)) return {c->Info(), c->CodeText()};
  auto& a = dynamic_cast<ScenarioActionData&>(r);
  return {a.Info(), a.CodeText()};
}

// Gives a factory that makes a new T on each call and lets fill set its members. The lambda keeps
// its own copy of fill, because it is called long after Make has returned.
template <class T, class F>
std::function<std::shared_ptr<platform::Reflectable>()> Make(F fill) {
  return [fill] {
    auto r = std::make_shared<T>();
    fill(*r);
    return r;
  };
}

// Chosen when no fill is passed. The record keeps its constructor defaults, which is how the null
// id and null condition rows get a member that was never set.
template <class T>
std::function<std::shared_ptr<platform::Reflectable>()> Make() {
  return [] { return std::make_shared<T>(); };
}

TEST_F(ScenarioRecordsTest, InfoAndScriptOfEveryClass) {
  // Texts and scripts are compared character by character, so doubled blanks and closing
  // semicolons count; an unset ID leaves three blanks in "Patient   wartet" and '' in the script.
  // The random spawns get inputs with a single possible outcome: one file to draw from, or two
  // files with a maximum of two.
  const TextCase cases[] = {
      {"SC_None", Make<SC_None>(), "/", "true"},
      {"SC_WaitFor", Make<SC_WaitFor>([](SC_WaitFor& r) { r.SetSeconds(30); }), "Nach 30s",
       "VarIfNotExisting('c',30);If(c==0,{true},{SetVar('c',c-1);false;});"},
      {"SC_PatientToAdmit", Make<SC_PatientToAdmit>([](SC_PatientToAdmit& r) { r.SetPatientID("P1"); }),
       "Patient  P1 wartet", "PatientToAdmit('P1')"},
      {"SC_PatientToAdmit null id", Make<SC_PatientToAdmit>(), "Patient   wartet", "PatientToAdmit('')"},
      {"SC_PatientNeedsReanimation",
       Make<SC_PatientNeedsReanimation>([](SC_PatientNeedsReanimation& r) { r.SetPatientID("P1"); }),
       "Patient  P1 ist Reanimationspflichtig",
       "@Any(Patients(),{Var('p',Patient($0));@PatientID(p) == 'P1' && @NeedsResuscitation(p);});"},
      {"SC_PatientCompleted plain", Make<SC_PatientCompleted>([](SC_PatientCompleted& r) { r.SetPatientID("P1"); }),
       "Patient  P1 abgeschlossen.", "@Any(FinishedPatients(),{@PatientID(Patient($0)) == 'P1' ;});"},
      {"SC_PatientCompleted both flags", Make<SC_PatientCompleted>([](SC_PatientCompleted& r) {
         r.SetPatientID("P1");
         r.SetCheckIfAlive(true);
         r.SetCheckIfCorrectTreatment(true);
       }),
       "Patient  P1 abgeschlossen.",
       "@Any(FinishedPatients(),{@PatientID(Patient($0)) == 'P1' && @Alive(Patient($0))  && "
       "@CaseFinishedAndCorrectTreatment(Patient($0));});"},
      {"SC_PatientsCompleted", Make<SC_PatientsCompleted>([](SC_PatientsCompleted& r) {
         r.SetPatientIDs(Texts({"a", "b"}));
         r.SetCheckIfAlive(true);
       }),
       "Patient  a,b abgeschlossen.", "PatientsCompleted('a','b')"},
      {"SC_PatientsCompletedCounter default", Make<SC_PatientsCompletedCounter>([](SC_PatientsCompletedCounter& r) {
         r.SetNumber(3);
       }),
       "3 Fälle abgeschlossen.", "@Length(@Where(FinishedPatients,{!StringContains($0,'StressManager_');}))==3"},
      {"SC_PatientsCompletedCounter all", Make<SC_PatientsCompletedCounter>([](SC_PatientsCompletedCounter& r) {
         r.SetNumber(-1);
         r.SetIgnoreStressManager(false);
       }),
       "-1 Fälle abgeschlossen.", "@Length(FinishedPatients())==-1"},
      {"SC_PatientActive", Make<SC_PatientActive>([](SC_PatientActive& r) { r.SetPatientID("P1"); }),
       "Patient  P1 ist bereit", "PatientActive('P1')"},
      {"SC_QSL", Make<SC_QSL>([](SC_QSL& r) { r.SetCondition("Points>10"); }), "QSL Condition: Points>10",
       "Points>10"},
      {"SC_QSL null", Make<SC_QSL>(), "QSL Condition: ", ""},
      {"SA_None", Make<SA_None>(), "/", ""},
      {"SA_EnableStressManager", Make<SA_EnableStressManager>(), "Stressmanager starten", "StressManager()"},
      {"SA_SpawnPatient", Make<SA_SpawnPatient>([](SA_SpawnPatient& r) {
         r.SetCaseFile("Pneumonie");
         r.SetIdentifier("P1");
         r.SetSpawnInBed(true);
       }),
       "Spawn Pneumonie",
       "Var('sc',SpawnObj);@PatientID(sc,'P1');@Case(sc,'Pneumonie');@SuppressMsg(sc,false);@SpawnInBed(sc,true);"
       "@SpawnPatient(sc);"},
      {"SA_SpawnPatient null id", Make<SA_SpawnPatient>([](SA_SpawnPatient& r) { r.SetCaseFile("X"); }), "Spawn X",
       "Var('sc',SpawnObj);@PatientID(sc,'');@Case(sc,'X');@SuppressMsg(sc,false);@SpawnInBed(sc,false);"
       "@SpawnPatient(sc);"},
      {"SA_SpawnRandomPatient one file", Make<SA_SpawnRandomPatient>([](SA_SpawnRandomPatient& r) {
         r.SetCaseFiles(Texts({"A"}));
         r.SetSuppressStdMsg(true);
       }),
       "Spawn zufälligig: A",
       "Var('sc',SpawnObj);@PatientID(sc,'');@Case(sc,'A');@SuppressMsg(sc,true);@SpawnInBed(sc,false);"
       "@SpawnPatient(sc);"},
      {"SA_SpawnRandomPatients", Make<SA_SpawnRandomPatients>([](SA_SpawnRandomPatients& r) {
         r.SetCaseFiles(Texts({"A", "B"}));
         r.SetMaxPatients(2);
       }),
       "2 zufälligige Patienten: A,B",
       "Var('cases',Array('A','B'));@Each(cases,{Var('sc',SpawnObj);@Case(sc,$0);@SuppressMsg(sc,false);"
       "@SpawnInBed(sc,false);@SpawnPatient(sc);});"},
      {"SA_SpawnPatients", Make<SA_SpawnPatients>([](SA_SpawnPatients& r) {
         r.SetCaseFiles(Texts({"A", "B"}));
         r.SetSuppressStdMsg(true);
         r.SetSpawnInBed(true);
       }),
       "Spawn Patienten: A,B",
       "Var('cases',Array('A','B'));@Each(cases,{Var('sc',SpawnObj);@Case(sc,$0);@SuppressMsg(sc,true);"
       "@SpawnInBed(sc,true);@SpawnPatient(sc);});"},
      {"SA_SendMsg", Make<SA_SendMsg>([](SA_SendMsg& r) {
         r.SetMessage("Hallo");
         r.SetTitle("Titel");
         r.SetPriority(1);
       }),
       "Nachricht: Hallo", "Message(1,'Titel','Hallo')"},
      {"SA_Quest", Make<SA_Quest>([](SA_Quest& r) {
         r.SetMessage("Röntgen");
         r.SetQuestID("Q1");
         r.SetTimer(-5);
       }),
       "Aufgabe: Röntgen", "NewQuest('Röntgen','Q1',-5)"},
      {"SA_QSL", Make<SA_QSL>([](SA_QSL& r) { r.SetActionCode("Print('x')"); }), "QSL Code: Print('x')",
       "Print('x')"},
      {"SA_EndScenario", Make<SA_EndScenario>([](SA_EndScenario& r) {
         r.SetStars(3);
         r.SetText("Gut");
         r.SetTitle("Ende");
       }),
       "Szenario beenden", "EndScenario(3,'Gut','Ende')"},
      {"SA_DefaultEndScenario", Make<SA_DefaultEndScenario>(), "Szenario beenden", "EndScenario()"},
      {"SA_PretreatPatient", Make<SA_PretreatPatient>([](SA_PretreatPatient& r) { r.SetPatientID("P1"); }),
       "Basisbehandlung hinterlegen", "PretreatPatient('P1');"},
      {"SA_CreateSeniorPhysician", Make<SA_CreateSeniorPhysician>(), "Oberarzt erstellen", "CreateOA('OAIdlePos');"},
      {"SA_Instantiate without target", Make<SA_Instantiate>([](SA_Instantiate& r) {
         r.SetPath("Prefabs/Bed");
         r.SetMoveTargetID("");
       }),
       "Prefabs/Bed erstellen", "Instantiate('Prefabs/Bed','');"},
      {"SA_Instantiate with target", Make<SA_Instantiate>([](SA_Instantiate& r) {
         r.SetPath("Prefabs/Bed");
         r.SetMoveTargetID("Bed1");
       }),
       "Prefabs/Bed an Bed1 erstellen", "Instantiate('Prefabs/Bed','Bed1');"},
      {"SA_ShowHelpDoc", Make<SA_ShowHelpDoc>([](SA_ShowHelpDoc& r) {
         r.SetText("Hilfe");
         r.SetOnClickText("Weiter");
       }),
       "Hilfe anzeigen: Hilfe", "ShowHelpDoc('Hilfe','Weiter');"},
  };
  // Several rows share a class, such as the two of SC_PatientCompleted, so the set counts distinct
  // classes rather than rows.
  std::set<std::string> classes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = c.make();
    classes.insert(casedata::ClassNameOf(*record));
    const auto [info, script] = InfoAndScript(*record);
    EXPECT_EQ(info, c.info);
    EXPECT_EQ(script, c.script);
  }
  // Nine condition classes and fifteen action classes. A row for a further class must raise this
  // number; removing the last row of a class makes it fail.
  EXPECT_EQ(classes.size(), 24u);
}

TEST_F(ScenarioRecordsTest, CodeIsMadeOnceAndKeptForTheRecord) {
  // Counts the calls of CodeText(). Since Code() is inherited, the count also shows that it
  // reaches the script through the virtual method.
  struct Counting : SA_QSL {
    int made = 0;
    std::string CodeText() override {
      ++made;
      return SA_QSL::CodeText();
    }
  } action;
  action.SetActionCode("1");
  const auto first = action.Code();
  // Changed after the first Code() call, so it must have no effect on the kept script: the same
  // object comes back, its text is still "1", and CodeText() has run once.
  action.SetActionCode("2");
  EXPECT_EQ(action.Code(), first);
  EXPECT_EQ(action.made, 1);
  EXPECT_EQ(first->Code(), Str("1"));
  // Code() only wraps the text; making it does not compile it.
  EXPECT_FALSE(first->Compiled);
}

TEST_F(ScenarioRecordsTest, WaitForCountsDownThroughTheInterpreter) {
  for (int seconds : {0, 1, 3}) {
    SCOPED_TRACE(seconds);
    // The countdown lives in the interpreter's variable 'c', which outlasts a run. Each duration
    // needs its own interpreter, or it would find the 'c' left at 0 by the one before and be true
    // at once.
    Interpreter interpreter("Scenario");
    SC_WaitFor wait;
    wait.SetSeconds(seconds);
    std::vector<bool> results;
    // Runs seconds + 2 times: the waiting runs, the first true one and one more. With 1 second,
    // the first run creates c=1, lowers it to 0 and gives false; the second and third find 0 and
    // give true.
    for (int i = 0; i <= seconds + 1; ++i) {
      const qsl::Value v = interpreter.Run(wait.Code());
      // The kind is asserted first, so that AsBool() is only asked of a Boolean.
      ASSERT_EQ(v.Kind(), qsl::ValueKind::Boolean);
      results.push_back(v.AsBool());
    }
    // Parentheses select the count-and-value constructor: 3 gives three false entries, 0 gives
    // none.
    std::vector<bool> expected(static_cast<std::size_t>(seconds), false);
    expected.push_back(true);
    expected.push_back(true);  // stays true once "c" is 0
    EXPECT_EQ(results, expected);
  }
}

TEST_F(ScenarioRecordsTest, ConditionScriptsYieldTruthValuesInTheInterpreter) {
  Interpreter interpreter("Scenario");
  // Stands in for the game's list of finished patients with three IDs, one of them starting with
  // 'StressManager_'. The callback runs a script on the same interpreter that is calling it, so
  // the interpreter must outlive the function and allow nested runs.
  interpreter.AddFunction(QSLFunction("FinishedPatients", 0, [&](std::span<const qsl::Value>) {
    return interpreter.Run(std::string_view("Array('A', 'StressManager_1', 'B')"));
  }));
  // By default the counter ignores the stress manager's patients, so only 'A' and 'B' count and
  // the comparison with 2 holds.
  SC_PatientsCompletedCounter counter;
  counter.SetNumber(2);
  EXPECT_TRUE(interpreter.Run(counter.Code()).AsBool());
  // Three is the unfiltered length of the array; a true result here would mean that the filter had
  // dropped nothing.
  SC_PatientsCompletedCounter three;
  three.SetNumber(3);
  EXPECT_FALSE(interpreter.Run(three.Code()).AsBool());
  SC_None none;
  EXPECT_TRUE(interpreter.Run(none.Code()).AsBool());
}

TEST_F(ScenarioRecordsTest, RandomPatientsKeepTheOrderOfTheDrawnSurvivors) {
  // In alphabetical order, so that comparing two survivors as strings also compares their places
  // in the list.
  const auto five = Texts({"A", "B", "C", "D", "E"});
  std::set<std::string> seen;
  // Enough rounds for every entry to turn up: if all pairs are equally likely, a given entry
  // misses one round with 3/5 and all 40 with about 1 in 700 million.
  for (int round = 0; round < 40; ++round) {
    // A new record for each round, because the draw leaves only the survivors in the one it was
    // made on.
    SA_SpawnRandomPatients spawn;
    spawn.SetCaseFiles(five);
    spawn.SetMaxPatients(2);
    // Must come before the reads below: this call draws and writes the two survivors back into
    // CaseFiles(), and Info() then lists those instead of all five.
    const std::string script = spawn.CodeText();
    // An assertion rather than an expectation, since the next lines index both entries.
    ASSERT_EQ(spawn.CaseFiles().size(), 2u);
    const std::string first = *spawn.CaseFiles()[0];
    const std::string second = *spawn.CaseFiles()[1];
    EXPECT_LT(first, second) << "survivors keep their list order";
    EXPECT_NE(script.find("Array('" + first + "','" + second + "')"), std::string::npos) << script;
    EXPECT_EQ(spawn.Info(), "2 zufälligige Patienten: " + first + "," + second);
    seen.insert(first);
    seen.insert(second);
  }
  EXPECT_EQ(seen.size(), 5u) << "every entry can survive";

  SA_SpawnRandomPatients all;
  all.SetCaseFiles(five);
  // A maximum above the five entries drops nothing, so the script names them all and the list
  // stays as it was set.
  all.SetMaxPatients(7);
  EXPECT_NE(all.CodeText().find("Array('A','B','C','D','E')"), std::string::npos);
  EXPECT_EQ(all.CaseFiles(), five);
}

TEST_F(ScenarioRecordsTest, RandomSpawnsWithNothingToSpawnFailBeforeTouchingTheList) {
  struct Case {
    std::vector<Str> files;
    int max;
  };
  // One row has a usable maximum but no files; the other two have files but a maximum of zero or
  // below.
  const Case cases[] = {{{}, 2}, {Texts({"A", "B"}), 0}, {Texts({"A", "B"}), -3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max);
    SA_SpawnRandomPatients spawn;
    spawn.SetCaseFiles(c.files);
    spawn.SetMaxPatients(c.max);
    // This asks something of Valid() only for the empty list. With a maximum of 0 or -3 the right
    // side is already false, and the line holds whatever Valid() returns.
    EXPECT_FALSE(spawn.Valid() && c.max > 0);
    EXPECT_THROW(spawn.Code(), KovantException);
    // The refusal must come before the draw changes anything, so the record still holds the list
    // it was given.
    EXPECT_EQ(spawn.CaseFiles(), c.files);
  }
  // Left at their defaults, these records have no case files. The other two list-based spawns
  // refuse that as well, both in Valid() and when the script is made.
  SA_SpawnRandomPatient one;
  EXPECT_FALSE(one.Valid());
  EXPECT_THROW(one.Code(), KovantException);
  SA_SpawnPatients many;
  EXPECT_FALSE(many.Valid());
  EXPECT_THROW(many.Code(), KovantException);
}

TEST_F(ScenarioRecordsTest, SingleRandomSpawnCanDrawEveryEntryAndDrawsOncePerRecord) {
  std::set<std::string> drawn;
  // With three equally likely entries, a given one is missed in all 60 rounds with (2/3)^60, about
  // 3 in 100 billion.
  for (int round = 0; round < 60; ++round) {
    SA_SpawnRandomPatient spawn;
    spawn.SetCaseFiles(Texts({"A", "B", "C"}));
    const auto code = spawn.Code();
    // Searches for the whole call with its quotes; a bare "C" would already match the "@Case" in
    // every script.
    for (const char* name : {"A", "B", "C"})
      if (code->Code()->find(std::string("@Case(sc,'") + name + "')") != std::string::npos) drawn.insert(name);
    // A second draw could name another file. The kept code object makes the choice final for this
    // record.
    EXPECT_EQ(spawn.Code(), code);
    // Unlike SA_SpawnRandomPatients, drawing a single file leaves the authored list whole.
    EXPECT_EQ(spawn.CaseFiles().size(), 3u);
  }
  EXPECT_EQ(drawn, (std::set<std::string>{"A", "B", "C"}));
}

TEST_F(ScenarioRecordsTest, ChecksAndValidity) {
  // Pairs of given and expected priority. Check() clamps to 0..2: -4 rises to 0, 3 and 5 fall to
  // 2, and values within the range stay.
  const std::pair<int, int> priorities[] = {{-4, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {5, 2}};
  for (const auto& [given, expected] : priorities) {
    SCOPED_TRACE(given);
    SA_SendMsg msg;
    msg.SetPriority(given);
    msg.Check();
    EXPECT_EQ(msg.Priority(), expected);
  }
  SC_WaitFor wait;
  wait.SetSeconds(-2);
  // Valid() only reports the negative time; Check() is what repairs it, raising -2 to 0. Zero is a
  // valid wait, whose script is true on its first run.
  EXPECT_FALSE(wait.Valid());
  wait.Check();
  EXPECT_EQ(wait.Seconds(), 0);
  EXPECT_TRUE(wait.Valid());

  SC_PatientActive active;
  // An ID that was never set and an empty one are both refused.
  EXPECT_FALSE(active.Valid());
  active.SetPatientID("");
  EXPECT_FALSE(active.Valid());
  active.SetPatientID("P");
  EXPECT_TRUE(active.Valid());
  SC_PatientsCompletedCounter counter;
  EXPECT_TRUE(counter.IgnoreStressManager());
  EXPECT_FALSE(counter.Test().has_value());
  // Valid() rejects a negative number, yet CodeText() does not depend on it: the table above still
  // gets a script comparing with -1.
  counter.SetNumber(-1);
  EXPECT_FALSE(counter.Valid());
  // An empty ID list is valid here, whereas SA_SpawnPatients refuses an empty file list.
  EXPECT_TRUE(SC_PatientsCompleted().Valid());
  SA_SpawnPatient spawn;
  EXPECT_FALSE(spawn.Valid());
  spawn.SetCaseFile("X");
  EXPECT_TRUE(spawn.Valid());
}

TEST_F(ScenarioRecordsTest, PatientsCompletedScriptLeavesTheIdsAsAuthored) {
  SC_PatientsCompleted c;
  c.SetPatientIDs(Texts({"a", nullptr, "b"}));
  EXPECT_EQ(c.CodeText(), "PatientsCompleted('a','','b')");
  // Asked twice because the unset ID is written as '' in the script. That replacement must not
  // reach the record: the list below still has an entry without a value, not an empty string.
  EXPECT_EQ(c.CodeText(), "PatientsCompleted('a','','b')");
  EXPECT_EQ(c.PatientIDs(), Texts({"a", nullptr, "b"}));
}

TEST_F(ScenarioRecordsTest, NewPairHoldsNoneRecords) {
  ScenarioConditionEventPair pair;
  EXPECT_EQ(casedata::ClassNameOf(*pair.Condition()), "SC_None");
  EXPECT_EQ(casedata::ClassNameOf(*pair.Action()), "SA_None");
  EXPECT_TRUE(pair.SubConditionEventPairs().empty());
  EXPECT_EQ(pair.GetInfo(), "/ -> /");
  // A pair without a condition is allowed, and GetInfo() shows it as "/" just like SC_None.
  pair.SetCondition(nullptr);
  pair.SetAction(std::make_shared<SA_DefaultEndScenario>());
  EXPECT_EQ(pair.GetInfo(), "/ -> Szenario beenden");
  // The base classes can be created on their own; these are the values a subclass inherits if it
  // overrides nothing.
  EXPECT_EQ(ScenarioConditionData().Info(), "Base");
  EXPECT_EQ(ScenarioActionData().CodeText(), "");
}

// Makes a pair that takes over both records, replacing the SC_None and SA_None it was constructed
// with. Its list of sub pairs starts empty.
Ptr<ScenarioConditionEventPair> Pair(Ptr<ScenarioConditionData> c, Ptr<ScenarioActionData> a) {
  auto p = std::make_shared<ScenarioConditionEventPair>();
  p->SetCondition(std::move(c));
  p->SetAction(std::move(a));
  return p;
}

TEST_F(ScenarioRecordsTest, TreeXmlFormIsGolden) {
  auto wait = std::make_shared<SC_WaitFor>();
  wait->SetSeconds(5);
  auto msg = std::make_shared<SA_SendMsg>();
  msg->SetMessage("Ein Patient kommt");
  msg->SetPriority(1);
  auto root = Pair(wait, msg);
  auto counter = std::make_shared<SC_PatientsCompletedCounter>();
  counter->SetNumber(1);
  // Set against the default of false, so that the check after reading back can tell a restored
  // value from a fresh one.
  counter->Processed = true;
  // The getter returns the root's own list, so the child is added in place.
  root->SubConditionEventPairs().push_back(Pair(counter, std::make_shared<SA_DefaultEndScenario>()));
  const std::string xml = SerializationHelper::WriteDataToString<ScenarioConditionEventPair>(root, true);
  // The form shows how each kind of member is written. The subclass stands in xsi:type because
  // Condition and Action are declared by base class; the Title that was never set has no element,
  // while the empty Test is written as nil; an empty list keeps its empty element.
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
      "<ScenarioConditionEventPair xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
      "  <Condition xsi:type=\"SC_WaitFor\">\n"
      "    <Processed>false</Processed>\n"
      "    <Seconds>5</Seconds>\n"
      "  </Condition>\n"
      "  <Action xsi:type=\"SA_SendMsg\">\n"
      "    <Message>Ein Patient kommt</Message>\n"
      "    <Priority>1</Priority>\n"
      "  </Action>\n"
      "  <SubConditionEventPairs>\n"
      "    <ScenarioConditionEventPair>\n"
      "      <Condition xsi:type=\"SC_PatientsCompletedCounter\">\n"
      "        <Processed>true</Processed>\n"
      "        <Number>1</Number>\n"
      "        <Test xsi:nil=\"true\" />\n"
      "        <IgnoreStressManager>true</IgnoreStressManager>\n"
      "      </Condition>\n"
      "      <Action xsi:type=\"SA_DefaultEndScenario\" />\n"
      "      <SubConditionEventPairs />\n"
      "    </ScenarioConditionEventPair>\n"
      "  </SubConditionEventPairs>\n"
      "</ScenarioConditionEventPair>";
  EXPECT_EQ(xml, expected);
  auto back = SerializationHelper::ReadDataFromString<ScenarioConditionEventPair>(xml);
  // Writing the tree that was read must give the same text again, so reading loses nothing the
  // form contains.
  EXPECT_EQ(SerializationHelper::WriteDataToString<ScenarioConditionEventPair>(back, true), expected);
  ASSERT_EQ(back->SubConditionEventPairs().size(), 1u);
  EXPECT_TRUE(back->SubConditionEventPairs()[0]->Condition()->Processed);
}

TEST_F(ScenarioRecordsTest, ReadingRefusesAConditionWithoutKindOrOfAnUnknownKind) {
  // The first has no xsi:type, and the base class is not accepted in its place. The other two name
  // registered classes in the wrong slot: an action as Condition and a condition as Action.
  const char* bad[] = {
      "<ScenarioConditionEventPair xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
      "<Condition><Processed>false</Processed></Condition></ScenarioConditionEventPair>",
      "<ScenarioConditionEventPair xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
      "<Condition xsi:type=\"SA_None\" /></ScenarioConditionEventPair>",
      "<ScenarioConditionEventPair xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
      "<Action xsi:type=\"SC_None\" /></ScenarioConditionEventPair>",
  };
  for (const char* xml : bad) {
    SCOPED_TRACE(xml);
    EXPECT_THROW(SerializationHelper::ReadDataFromString<ScenarioConditionEventPair>(std::string(xml)),
                 platform::XmlDocumentException);
  }
}

TEST_F(ScenarioRecordsTest, BothCopiesKeepTheKindsAndMembers) {
  auto wait = std::make_shared<SC_WaitFor>();
  wait->SetSeconds(2);
  auto pair = Pair(wait, std::make_shared<SA_CreateSeniorPhysician>());
  // Makes the original's script before copying, so there is a kept code object that a copy could
  // wrongly share.
  const auto cached = wait->Code();
  for (bool xml : {true, false}) {
    SCOPED_TRACE(xml);
    auto copy = ObjectCopier::Clone<ScenarioConditionEventPair>(pair, xml);
    // The member is typed by its base class, so the cast shows that the copy is still an
    // SC_WaitFor and gives access to its seconds.
    auto* copiedWait = dynamic_cast<SC_WaitFor*>(copy->Condition().get());
    ASSERT_NE(copiedWait, nullptr);
    EXPECT_EQ(copiedWait->Seconds(), 2);
    EXPECT_EQ(casedata::ClassNameOf(*copy->Action()), "SA_CreateSeniorPhysician");
    const auto code = copiedWait->Code();
    // The copy has a code object of its own, with the same text because the seconds are the same.
    EXPECT_NE(code, cached);
    EXPECT_EQ(code->Code(), cached->Code());
  }
}

}  // namespace

namespace {

TEST_F(ScenarioRecordsTest, NewScenarioDefaultsAndMemberOrder) {
  ScenarioData s;
  EXPECT_EQ(s.TimeBetweenSpawns(), 10);
  EXPECT_EQ(s.Localization(), Str("de_de"));
  // A new scenario has script objects whose text is unset, so callers can reach them without a
  // null check but must expect no code inside.
  for (const auto& script : {s.QSL_Start(), s.QSL_Update(), s.QSL_End()}) {
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->Code(), std::nullopt);
  }
  // Start and update must be separate objects, or setting the text of one would change the other.
  EXPECT_NE(s.QSL_Start(), s.QSL_Update());
  EXPECT_TRUE(s.ScenarioActions.empty());
  EXPECT_TRUE(s.Cases().empty());
  EXPECT_TRUE(s.SpawnInBed().empty());
  EXPECT_TRUE(s.LevelObjectives().empty());
  EXPECT_EQ(s.Difficulty(), Difficulties::Easy);
  EXPECT_EQ(SpawnData(Str("Pneumonie")).Case(), Str("Pneumonie"));
  std::vector<std::string> names;
  // Collects the names in the order the type registry lists them. The comparison covers order as
  // well as spelling, so an XML member that is added, renamed or moved fails here until the list
  // follows.
  for (const auto* m : casedata::Types().ClassOf<ScenarioData>().XmlMembers()) names.push_back(m->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "ID", "Difficulty", "Summary", "FileName", "ScenarioActions",
                                             "Cases", "Quests", "SpawnInBed", "QSL_Start", "QSL_Update", "QSL_End",
                                             "Incidents", "RandomSpawn", "SpawnStressController", "LevelObjectives",
                                             "TimeBetweenSpawns", "Localization"}));
}

}  // namespace
