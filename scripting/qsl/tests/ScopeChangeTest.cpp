// A name that a unit reads again at its next run resolves as it would the
// first time, whatever changed in its scopes in between: the interpreter
// may remember where it found a name only as long as the scopes it searched
// are the same tables, unchanged.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "scripting/qsl/tests/InterpreterTestSupport.h"

namespace {

using namespace qsl::testing;

// A variable that is read by running its text (as one read back from XML).
Ptr<RuntimeFunction> Variable(const std::string& text) { return std::make_shared<RuntimeFunction>(0, Unit(text)); }

// The unit counts its variable up and reads it again in a block, one level
// further in: each run resolves "x" at two levels, both as a name read and
// as the slot SetVar writes, and its block by name.
struct Counting {
  Harness h;
  Ptr<QSLCode> unit = Unit("VarIfNotExisting('x', 1); SetVar('x', x + 1); Call({x})");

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
      {"the variable removed (the run defines it again)", [](Counting& c) { c.unit->qsl_functions.Remove("x"); }, "2"},
      {"the variable replaced in its table",
       [](Counting& c) { c.unit->qsl_functions.SetItem("x", Variable("7")); }, "8"},
      {"the variable replaced in its slot, the table unchanged",
       [](Counting& c) { *c.unit->qsl_functions.Find("x") = Variable("7"); }, "8"},
      {"the block defines a variable of that name",
       [](Counting& c) { c.Block().qsl_functions.Add("x", Variable("5")); }, "5"},
      // The alias targets exist from the start ("y" 9, "z" 4): only the
      // aliases change.
      {"the unit gets an alias of the name (SetVar writes x, the reads follow the alias)",
       [](Counting& c) { c.unit->FuncNames.Add("x", Str("y")); }, "9"},
      {"the block gets an alias of the name", [](Counting& c) { c.Block().FuncNames.Add("x", Str("z")); }, "4"},
      {"the block replaced in its table",
       [](Counting& c) { c.unit->qsl_functions.SetItem(c.BlockName(), std::make_shared<RuntimeFunction>(-1, Unit("x * 10"))); },
       "30"},
      {"the block replaced in its slot, the table unchanged",
       [](Counting& c) { *c.unit->qsl_functions.Find(c.BlockName()) = std::make_shared<RuntimeFunction>(-1, Unit("x * 100")); },
       "300"},
  };
  for (const Case& c : cases) {
    Counting counting;
    counting.unit->qsl_functions.Add("y", Variable("9"));
    counting.unit->qsl_functions.Add("z", Variable("4"));
    ASSERT_EQ(counting.Run(), "2") << c.what;
    c.change(counting);
    EXPECT_EQ(counting.Run(), c.expected) << c.what;
    EXPECT_EQ(counting.h.in->Stack.Level, 0) << c.what;
  }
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

}  // namespace
