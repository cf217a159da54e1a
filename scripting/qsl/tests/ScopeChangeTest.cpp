// A name that a unit reads again at its next run resolves as it would the
// first time, whatever changed in its scopes or in the functions of the
// interpreter in between: the interpreter may remember where it found a
// name only as long as what it searched is unchanged.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "scripting/qsl/tests/InterpreterTestSupport.h"

namespace {

using namespace qsl::testing;

// A variable that is read by running its text (as one read back from XML).
Ptr<RuntimeFunction> Variable(const std::string& text) { return std::make_shared<RuntimeFunction>(0, Unit(text)); }

// The unit counts its variable up and reads it again in a block, one level
// further in: each run resolves "x" at two levels, both as a name read and
// as the slot SetVar writes, and its block by name.
struct Counting {
  explicit Counting(std::string variable)
      : x(std::move(variable)),
        unit(Unit("VarIfNotExisting('" + x + "', 1); SetVar('" + x + "', " + x + " + 1); Call({" + x + "})")) {}
  Harness h;
  std::string x;
  Ptr<QSLCode> unit;

  std::string Run() { return Text(h.Run(unit)); }
  // The name of the unit's one block.
  std::string BlockName() const {
    for (const auto& [name, function] : unit->qsl_functions)
      if (name.rfind("QSL_Function_", 0) == 0) return name;
    ADD_FAILURE() << "the unit has no block";
    return "";
  }
  QSLCode& Block() const { return *(*unit->qsl_functions.Find(BlockName()))->Code; }
};

TEST(ScopeChanges, ANameReadAgainAfterItsScopesChangedResolvesAnew) {
  struct Case {
    const char* what;
    std::function<void(Counting&)> change;
    const char* expected;  // the second run's value; the first gives 2
  };
  const Case cases[] = {
      {"nothing changed", [](Counting&) {}, "3"},
      {"the variable removed (the run defines it again)", [](Counting& c) { c.unit->qsl_functions.Remove(c.x); }, "2"},
      {"the variable replaced in its table", [](Counting& c) { c.unit->qsl_functions.SetItem(c.x, Variable("7")); },
       "8"},
      {"the variable replaced in its slot, the table unchanged",
       [](Counting& c) { *c.unit->qsl_functions.Find(c.x) = Variable("7"); }, "8"},
      {"the block defines a variable of that name",
       [](Counting& c) { c.Block().qsl_functions.Add(c.x, Variable("5")); }, "5"},
      // The alias targets exist from the start ("y" 9, "z" 4): only the
      // aliases change.
      {"the unit gets an alias of the name (SetVar writes x, the reads follow the alias)",
       [](Counting& c) { c.unit->FuncNames.Add(c.x, Str("y")); }, "9"},
      {"the block gets an alias of the name", [](Counting& c) { c.Block().FuncNames.Add(c.x, Str("z")); }, "4"},
      {"the block replaced in its table",
       [](Counting& c) {
         c.unit->qsl_functions.SetItem(c.BlockName(), std::make_shared<RuntimeFunction>(-1, Unit(c.x + " * 10")));
       },
       "30"},
      {"the block replaced in its slot, the table unchanged",
       [](Counting& c) {
         *c.unit->qsl_functions.Find(c.BlockName()) = std::make_shared<RuntimeFunction>(-1, Unit(c.x + " * 100"));
       },
       "300"},
  };
  // A short name, and one too long for the interpreter to remember.
  for (const char* variable : {"x", "die_herzfrequenz_des_patienten_vor_der_gabe"}) {
    for (const Case& c : cases) {
      Counting counting(variable);
      counting.unit->qsl_functions.Add("y", Variable("9"));
      counting.unit->qsl_functions.Add("z", Variable("4"));
      ASSERT_EQ(counting.Run(), "2") << c.what << ", " << variable;
      c.change(counting);
      EXPECT_EQ(counting.Run(), c.expected) << c.what << ", " << variable;
      EXPECT_EQ(counting.h.in->Stack.Level, 0) << c.what << ", " << variable;
    }
  }
}

TEST(ScopeChanges, ANameReadDeeperThanTheRememberedLevelsResolvesAnew) {
  Harness h;
  // Eight levels: the unit and seven blocks inside each other.
  const auto unit = Unit("VarIfNotExisting('x', 1); Call({Call({Call({Call({Call({Call({Call({x})})})})})})})");
  EXPECT_EQ(Text(h.Run(unit)), "1");
  EXPECT_EQ(Text(h.Run(unit)), "1");
  unit->qsl_functions.SetItem("x", Variable("6"));
  EXPECT_EQ(Text(h.Run(unit)), "6");
}

TEST(ScopeChanges, UnitsRunInTurnAtTheSameLevelEachReadTheirOwnVariable) {
  Harness h;
  const auto first = Unit("VarIfNotExisting('x', 1); Call({x})");
  const auto second = Unit("VarIfNotExisting('x', 2); Call({x})");
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(Text(h.Run(first)), "1") << round;
    EXPECT_EQ(Text(h.Run(second)), "2") << round;
  }
  // A unit without tables of its own leaves nothing behind for the next.
  EXPECT_EQ(Text(h.Run("Var('y', 3); y")), "3");
  EXPECT_EQ(Unwrapped(RunError(*h.in, "y")).rfind("Could not resolve [y]", 0), 0u);
}

// A function of the host list wins over the scope's names; one added
// between two runs of a unit (or during a statement) wins from then on.
TEST(ListChanges, AHostFunctionAddedBetweenRunsWinsOverTheScopesName) {
  Harness h;
  const auto unit = Unit("VarIfNotExisting('v', 1); Func('f', 0, {2}); Call({v + f()})");
  EXPECT_EQ(Text(h.Run(unit)), "3");
  // "Func" fails on the second run (the alias is there): only the block is
  // run again from here on.
  const auto again = Unit("Call({v + f()})");
  again->qsl_functions = unit->qsl_functions;
  again->FuncNames = unit->FuncNames;
  EXPECT_EQ(Text(h.Run(again)), "3");
  EXPECT_EQ(Text(h.Run(again)), "3");
  h.in->AddFunction(QSLFunction("v", 0, [](std::span<const qsl::Value>) { return qsl::Value(40); }));
  EXPECT_EQ(Text(h.Run(again)), "42");
  h.in->AddFunction(QSLFunction("f", 0, [](std::span<const qsl::Value>) { return qsl::Value(60); }));
  EXPECT_EQ(Text(h.Run(again)), "100");
}

TEST(ListChanges, AFunctionAddedToTheEvaluatorDuringAStatementIsFoundByTheRestOfIt) {
  Harness h;
  h.in->AddFunction(QSLFunction::FromInvoker("Grow", 0, [](const qsl::CallArguments& args) {
    Expression& e = *args.Owner();
    if (!e.HasFunction("w")) e.AddFunction(QSLFunction("w", 0, [](std::span<const qsl::Value>) { return qsl::Value(7); }));
    return qsl::Value(0);
  }));
  // The unit's statements are kept (and their names bound) from the second
  // run on; at the third, the left operand gives the evaluator "w" before
  // the right one reads it.
  const auto unit = Unit("VarIfNotExisting('w', 1); VarIfNotExisting('n', 0); SetVar('n', n + 1); "
                         "(n > 2 && Grow() == 0 ? 0 : 0) + w");
  EXPECT_EQ(Text(h.Run(unit)), "1");
  EXPECT_EQ(Text(h.Run(unit)), "1");
  EXPECT_EQ(Text(h.Run(unit)), "7");
  EXPECT_EQ(Text(h.Run(unit)), "7");
}

}  // namespace
