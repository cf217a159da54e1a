/*
 * Tests level objectives against an interpreter whose host functions read plain fields of the
 * fixture, and the reading of scenario pack lists from JSON. An objective supplies its script
 * through GetCode; Check evaluates it and turns a true result into WON or LOST by the condition
 * type, and a false one into UNDEFINED. SetUp registers the host functions before each test, so a
 * test only assigns budget, points or time and calls Check. The pack tests need no fixture:
 * FromJson either returns a container or throws an exception whose text starts with a fixed
 * prefix.
 */
#include <gtest/gtest.h>

#include "casedata/base/KovantException.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/CaseDataTypes.h"
#include "casedata/records/LevelObjective.h"
#include "casedata/records/ScenarioPack.h"
#include "scripting/qsl/Interpreter.h"

namespace {

using Success = LevelObjective::Success;
using Condition = LevelObjective::ConditionTypeEnum;

// The game's global context as the objectives' scripts see it: "Budget",
// "Points" and "TimeStamp", and a count of the statements that ran.
class ObjectivesTest : public ::testing::Test {
protected:
  // Each function holds a reference to a fixture field, so a later assignment to that field shows
  // at the next call without registering again. Every such call also raises reads, which lets a
  // test prove that no script asked for a value.
  void SetUp() override {
    casedata::EnsureTypesRegistered();
    auto host = [this](const char* name, int& value) {
      interpreter.AddFunction(QSLFunction(name, 0, [this, &value](std::span<const qsl::Value>) {
        ++reads;
        return qsl::Value(value);
      }));
    };
    host("Budget", budget);
    host("Points", points);
    host("TimeStamp", time);
  }

  // The framework makes a new fixture for each test, so neither the interpreter's state nor these
  // values carry over from one test to another.
  Interpreter interpreter{"KOVANT"};
  int budget = 1000, points = 0, time = 0, reads = 0;
};

TEST_F(ObjectivesTest, KindsSetTheirConditionAndScript) {
  LevelObjective_Points p;
  p.SetPoints(300);
  EXPECT_EQ(p.ConditionType(), Condition::WIN);
  EXPECT_TRUE(p.RequiredToWin());
  EXPECT_EQ(p.GetCode(), Str("Points>=300"));
  LevelObjective_Time t;
  t.SetTime(3600);
  EXPECT_EQ(t.ConditionType(), Condition::LOSS);
  EXPECT_FALSE(t.RequiredToWin());
  EXPECT_EQ(t.GetCode(), Str("TimeStamp>=3600"));
  LevelObjective_Budget b;
  // Unlike the points and the time, the amount does not enter the script: the objective is lost
  // once the budget is down to 0, whatever was set here.
  b.SetBudget(5000);
  EXPECT_EQ(b.ConditionType(), Condition::LOSS);
  EXPECT_EQ(b.GetCode(), Str("Budget<=0"));
  LevelObjective_QSL q;
  EXPECT_EQ(q.ConditionType(), Condition::WIN);
  q.SetCode("Points>1");
  EXPECT_EQ(q.GetCode(), Str("Points>1"));
  LevelObjective base;
  EXPECT_EQ(base.ConditionType(), Condition::UNDEFINED);
  EXPECT_EQ(base.GetCode(), Str(""));
  EXPECT_FALSE(base.RequiredToWin());
  LevelObjective_Points negative;
  negative.SetPoints(-5);
  EXPECT_EQ(negative.GetCode(), Str("Points>=-5"));
}

TEST_F(ObjectivesTest, CheckMapsTheScriptResult) {
  struct Case {
    const char* name;
    Ptr<LevelObjective> objective;
    int budget, points, time;
    Success expected;
  };
  // The rows below share these objectives, so each one is checked several times and must follow
  // the changed fields rather than repeat its first result.
  auto pts = std::make_shared<LevelObjective_Points>();
  pts->SetPoints(300);
  auto tm = std::make_shared<LevelObjective_Time>();
  tm->SetTime(3600);
  auto bud = std::make_shared<LevelObjective_Budget>();
  auto qsl = std::make_shared<LevelObjective_QSL>();
  // The cached unit keeps what its runs define, so the script defines its
  // name once and then changes it.
  qsl->SetCode("VarIfNotExisting('x', 0); SetVar('x', Points + TimeStamp); x > 10");
  // The rows sit on both sides of each limit: 299 and 300 points, 3599 and 3600 for the time, 1
  // and 0 for the budget. The authored script adds points and time, so 4 + 5 = 9 fails x > 10
  // while 4 + 7 = 11 passes. That last pair also shows that x is set anew on each run.
  const Case cases[] = {
      {"win objective below its points", pts, 1000, 299, 0, Success::UNDEFINED},
      {"win objective at its points", pts, 1000, 300, 0, Success::WON},
      {"loss objective before its time", tm, 1000, 0, 3599, Success::UNDEFINED},
      {"loss objective at its time", tm, 1000, 0, 3600, Success::LOST},
      {"budget left", bud, 1, 0, 0, Success::UNDEFINED},
      {"budget spent", bud, 0, 0, 0, Success::LOST},
      {"budget overdrawn", bud, -20, 0, 0, Success::LOST},
      {"authored script false", qsl, 0, 4, 5, Success::UNDEFINED},
      {"authored script true", qsl, 0, 4, 7, Success::WON},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fields must be set before Check, since the script reads them while it runs.
    budget = c.budget;
    points = c.points;
    time = c.time;
    EXPECT_EQ(c.objective->Check(interpreter), c.expected);
  }
}

TEST_F(ObjectivesTest, ScriptIsBuiltOnceAtTheFirstCheck) {
  LevelObjective_Points p;
  p.SetPoints(300);
  // 250 lies between the two thresholds: it fails Points>=300 but would pass Points>=200, so the
  // second result tells which script is in use.
  points = 250;
  EXPECT_EQ(p.Check(interpreter), Success::UNDEFINED);
  p.SetPoints(200);  // does not reach the tested script any more
  EXPECT_EQ(p.Check(interpreter), Success::UNDEFINED);
  // The script is kept but its result is not: the same objective now reads 300 and wins.
  points = 300;
  EXPECT_EQ(p.Check(interpreter), Success::WON);
}

TEST_F(ObjectivesTest, UndefinedAndEmptyScriptsRunNothing) {
  LevelObjective base;
  EXPECT_EQ(base.Check(interpreter), Success::UNDEFINED);
  // A base objective that claims to win or lose has no script to test.
  for (Condition c : {Condition::WIN, Condition::LOSS}) {
    base.SetConditionType(c);
    EXPECT_EQ(base.Check(interpreter), Success::UNDEFINED);
  }
  LevelObjective_QSL empty;
  EXPECT_EQ(empty.Check(interpreter), Success::UNDEFINED);
  // This kind does have a script, so here it is the condition type alone that keeps Check from
  // running it.
  LevelObjective_Points undefined;
  undefined.SetConditionType(Condition::UNDEFINED);
  EXPECT_EQ(undefined.Check(interpreter), Success::UNDEFINED);
  // UNDEFINED is also the answer of a script that ran and gave false; only the count tells the two
  // apart.
  EXPECT_EQ(reads, 0);
}

// A number is not taken as true or false. With points at 0 the script gives 1, and Check throws
// with the objective's ID in the message and the script in QSLCode.
TEST_F(ObjectivesTest, ResultThatIsNoTruthValueFails) {
  LevelObjective_QSL q;
  q.SetID("LO_Text");
  q.SetCode("Points + 1");
  try {
    q.Check(interpreter);
    FAIL() << "no error";
  } catch (const QSLException& e) {
    EXPECT_EQ(e.MessageText(), "The script of the level objective [LO_Text] did not yield a truth value.");
    EXPECT_EQ(e.QSLCode(), Str("Points + 1"));
  }
  LevelObjective_QSL broken;
  // A call to a function the interpreter does not know comes out of Check as the same exception
  // type.
  broken.SetCode("Unknown(1)");
  EXPECT_THROW(broken.Check(interpreter), QSLException);
}

TEST_F(ObjectivesTest, BaseObjectiveReadWithoutKind) {
  auto plain = SerializationHelper::ReadDataFromString<LevelObjective>("<LevelObjective><ID>x</ID></LevelObjective>");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->ConditionType(), Condition::UNDEFINED);
  EXPECT_EQ(plain->Check(interpreter), Success::UNDEFINED);
  auto win = SerializationHelper::ReadDataFromString<LevelObjective>(
      "<LevelObjective><ConditionType>WIN</ConditionType></LevelObjective>");
  EXPECT_EQ(win->ConditionType(), Condition::WIN);
  EXPECT_EQ(win->Check(interpreter), Success::UNDEFINED);
  // The names of the condition types are case-sensitive: "win" fails the whole read and does not
  // fall back to UNDEFINED.
  EXPECT_THROW(SerializationHelper::ReadDataFromString<LevelObjective>(
                   "<LevelObjective><ConditionType>win</ConditionType></LevelObjective>"),
               platform::XmlDocumentException);
}

// ---- Pack lists -----------------------------------------------------------

TEST(ScenarioPackTest, ReadsPacks) {
  auto c = ScenarioPackContainer::FromJson(R"({
    "Packs": [
      {"ID": "Pack_Basis", "Name": "Grundlagen", "Description": "Erste Schichten",
       "ScenarioIDs": ["S1", "S2"], "Categories": ["Innere", "Chirurgie"], "Extra": 5},
      {"ID": "Pack_Zwei", "ScenarioIDs": ["S3"]},
      null,
      {"ID": null, "ScenarioIDs": null, "Categories": [null, "A"]}
    ], "Version": 2 })");
  // Four entries give three packs because the null one is dropped, which moves the last entry to
  // index 2. The unknown keys Extra and Version are passed over.
  ASSERT_EQ(c->Packs().size(), 3u);
  const auto& a = *c->Packs()[0];
  EXPECT_EQ(a.ID(), Str("Pack_Basis"));
  EXPECT_EQ(a.Name(), Str("Grundlagen"));
  EXPECT_EQ(a.Description(), Str("Erste Schichten"));
  EXPECT_EQ(a.ScenarioIDs(), (std::vector<Str>{Str("S1"), Str("S2")}));
  EXPECT_EQ(a.Categories(), (std::vector<Str>{Str("Innere"), Str("Chirurgie")}));
  const auto& b = *c->Packs()[1];
  EXPECT_EQ(b.Name(), std::nullopt);
  EXPECT_TRUE(b.Categories().empty());  // absent: the empty default
  const auto& d = *c->Packs()[2];
  EXPECT_EQ(d.ID(), std::nullopt);
  EXPECT_TRUE(d.ScenarioIDs().empty());  // null: an empty list
  // Within a list of strings a null keeps its position as an entry without a value, unlike a null
  // pack.
  EXPECT_EQ(d.Categories(), (std::vector<Str>{std::nullopt, Str("A")}));
}

TEST(ScenarioPackTest, EmptyAndNullLists) {
  EXPECT_TRUE(ScenarioPackContainer::FromJson("{}")->Packs().empty());
  EXPECT_TRUE(ScenarioPackContainer::FromJson(R"({"Packs": null})")->Packs().empty());
  EXPECT_TRUE(ScenarioPackContainer::FromJson(R"({"Packs": []})")->Packs().empty());
}

TEST(ScenarioPackTest, WrongTypesFailWithThePlace) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Places count from zero by position in the JSON array. In [{}, "x"] the empty object is
  // accepted as a pack, so the error names Packs[1].
  const Case cases[] = {
      {R"([1, 2])", "the root must be an object, not array."},
      {R"({"Packs": "S1"})", "Packs must be an array of pack objects, not string."},
      {R"({"Packs": [{"ID": 5}]})", "Packs[0].ID must be a string, not number."},
      {R"({"Packs": [{}, "x"]})", "Packs[1] must be an object, not string."},
      {R"({"Packs": [{"ScenarioIDs": "S1"}]})", "Packs[0].ScenarioIDs must be an array of strings, not string."},
      {R"({"Packs": [{"Categories": ["a", {}]}]})", "Packs[0].Categories[1] must be a string, not object."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      ScenarioPackContainer::FromJson(c.json);
      // This records the failure without leaving the test, so the remaining rows still run.
      ADD_FAILURE() << "no error";
    } catch (const KovantException& e) {
      EXPECT_EQ(e.MessageText(), std::string("Could not read the scenario pack list: ") + c.message);
    }
  }
}

TEST(ScenarioPackTest, TextThatIsNotJsonFails) {
  for (const char* text : {"", "{", "{\"Packs\": [}", "nonsense"}) {
    SCOPED_TRACE(text);
    try {
      ScenarioPackContainer::FromJson(text);
      ADD_FAILURE() << "no error";
    } catch (const KovantException& e) {
      // Searching backwards from position 0 can match only at the start, so this tests the prefix
      // and leaves the rest of the message open. The inner exception must be there to carry the
      // cause.
      EXPECT_EQ(e.MessageText().rfind("Could not read the scenario pack list: ", 0), 0u);
      EXPECT_NE(e.InnerException(), nullptr);
    }
  }
}

}  // namespace
