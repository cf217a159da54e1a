// Running scripts: units that keep their definitions, the language
// builtins, resolution, wrapping of failures, host functions, the time
// warning and interpreter references.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "scripting/qsl/QSL_Objects.h"
#include "scripting/qsl/StatementCache.h"
#include "scripting/qsl/SyntaxTree.h"
#include "scripting/qsl/tests/InterpreterTestSupport.h"

namespace {

using qsl::Value;
using namespace qsl::testing;

// ---- units keep what their runs define ----------------------------------------

TEST(Units, VarTwiceInOneUnitFailsOnTheSecondRunWithItsText) {
  Harness h;
  const auto unit = Unit("Var('x', 1); x + 1");
  // The last statement gives the unit's value: 1 + 1 = 2. The variable x then stays in the unit's
  // own table, so the next run of the same unit meets it at its first statement.
  EXPECT_TRUE(h.Run(unit).SameAs(Value(2)));
  const QSLException e = Raised([&] { h.Run(unit); });
  EXPECT_EQ(e.MessageText(), std::string(kCaught) + "The QSL function [x] already exist in this context");
  // The wrapper quotes the statement that failed, not the whole unit. The exception inside it has
  // the same message without the wrapping prefix.
  EXPECT_EQ(e.QSLCode(), Str("Var('x', 1)"));
  ASSERT_TRUE(e.InnerException());
  EXPECT_EQ(e.InnerException()->MessageText(), "The QSL function [x] already exist in this context");
  EXPECT_EQ(h.in->Stack.Level, 0);
}

TEST(Units, VarIfNotExistingAndSetVarCountAcrossRuns) {
  Harness h;
  // The first statement takes effect on the first run alone; later runs find x and leave it. So x
  // goes 1 to 2, then 2 to 3, then 3 to 4, one step per run.
  const auto unit = Unit("VarIfNotExisting('x', 1); SetVar('x', x + 1); x");
  for (int expected : {2, 3, 4}) EXPECT_TRUE(h.Run(unit).SameAs(Value(expected))) << expected;
}

TEST(Units, TheCounterConditionIsFalseNTimesThenTrue) {
  Harness h;
  // The first run sets c to 3. Runs one to three see 3, 2 and 1, lower it and give false. The
  // fourth sees 0 and gives true without touching c, so every later run stays true.
  const auto unit = Unit("VarIfNotExisting('c',3);If(c==0,{true},{SetVar('c',c-1);false;});");
  std::vector<bool> results;
  for (int i = 0; i < 6; ++i) results.push_back(h.Run(unit).AsBool());
  EXPECT_EQ(results, (std::vector<bool>{false, false, false, true, true, true}));
}

TEST(Units, PlainTextRunsKeepNothing) {
  Harness h;
  EXPECT_TRUE(h.Run("Var('x', 1); x").SameAs(Value(1)));
  // Defining x again would fail as a duplicate if the first text's definitions had survived in the
  // interpreter.
  EXPECT_TRUE(h.Run("Var('x', 2); x").SameAs(Value(2)));
  // Compares the beginning of the message only, because a listing of the known functions follows
  // it.
  EXPECT_EQ(Unwrapped(RunError(*h.in, "x")).rfind("Could not resolve [x]", 0), 0u);
}

TEST(Units, AnEmptyUnitGivesNull) {
  Harness h;
  EXPECT_TRUE(h.Run("").IsNull());
  EXPECT_TRUE(h.Run("// only a comment").IsNull());
}

TEST(Units, ABlankAfterTheLastSeparatorIsAStatementThatFails) {
  Harness h;
  // The text splits into "1" and a single blank. The blank is kept as a statement of its own, and
  // the failure quotes exactly that blank.
  const QSLException e = Raised([&] { h.Run("1; "); });
  EXPECT_EQ(e.QSLCode(), Str(" "));
}

// ---- values of variables and parameters ------------------------------------

TEST(Variables, TextsWithQuotesLineBreaksTabsAndBracesSurvive) {
  Harness h;
  // Holds the characters the language gives a meaning to: quote, backslash, braces, comment marks
  // and separator, besides the control characters. It comes from a host function so that no script
  // literal has to escape it first.
  const std::string tricky = "it's \\ a\nb\tc\rd {x} } //e /*f*/; g";
  h.in->AddFunction(QSLFunction("Tricky", 0, [&](std::span<const Value>) { return Value(tricky); }));
  // A variable, a parameter of a script function, a unit that keeps it.
  EXPECT_EQ(Text(h.Run("Var('t', Tricky()); t")), tricky);
  EXPECT_EQ(Text(h.Run("Func('f', 1, {$0}); f(Tricky())")), tricky);
  // The second run skips the definition and reads t from what the unit kept, so the text must also
  // survive being stored between runs.
  const auto unit = Unit("VarIfNotExisting('t', Tricky()); t");
  h.Run(unit);
  EXPECT_EQ(Text(h.Run(unit)), tricky);
  // No injection: the text is never read as code.
  EXPECT_EQ(Text(h.Run("Var('t', '\\'); Exception(\\'x\\')'); t")), "'); Exception('x')");
}

TEST(Variables, NumbersAndBooleansKeepTheirKinds) {
  Harness h;
  // Each script is a plain text run that keeps nothing, so all of them may define v. Division
  // works on doubles even for whole operands: 4 / 2 is expected as 2.0, and 1 / 0 gives infinity
  // instead of an error.
  const std::vector<std::pair<const char*, Value>> cases = {
      {"Var('v', 7); v", Value(7)},           {"Var('v', -7); v", Value(-7)},
      {"Var('v', 2.5); v", Value(2.5)},       {"Var('v', 4 / 2); v", Value(2.0)},
      {"Var('v', 1e20); v", Value(1e20)},     {"Var('v', 1 / 0); v", Value(std::numeric_limits<double>::infinity())},
      {"Var('v', -1 / 0); v", Value(-std::numeric_limits<double>::infinity())},
      {"Var('v', true); v", Value(true)},     {"Var('v', ''); v", Value("")},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(h.Run(text).SameAs(expected)) << Text(h.Run(text));
  }
  // NaN is unequal to itself, so it is checked by its kind and isnan rather than through the table
  // of expected values.
  const Value nan = h.Run("Var('v', 0.0 / 0); v");
  ASSERT_EQ(nan.Kind(), qsl::ValueKind::Double);
  EXPECT_TRUE(std::isnan(nan.AsDouble()));
}

TEST(Variables, NullCanBeStoredAndRead) {
  Harness h;
  EXPECT_TRUE(h.Run("Var('n', null); n").IsNull());
  // Call(5) gives null, which here goes in as an argument and is read back through $0.
  EXPECT_TRUE(h.Run("Func('f', 1, {$0}); f(Call(5))").IsNull());
  // Something named null is found first.
  EXPECT_TRUE(h.Run("Var('null', 5); null").SameAs(Value(5)));
}

TEST(Variables, LongsDecimalsAndDatesCannotBeStored) {
  Harness h;
  // 3000000000 is above the 32-bit maximum of 2147483647, so the literal is a 64-bit integer. It
  // is the storing in a variable that refuses it.
  EXPECT_EQ(Unwrapped(RunError(*h.in, "Var('x', 3000000000)")), "Unknown type: System.Int64");
  EXPECT_EQ(Unwrapped(RunError(*h.in, "Var('x', 4 + '3')")), "Unknown type: System.Decimal");
  EXPECT_EQ(Unwrapped(RunError(*h.in, "Var('x', #2020-01-02#)")), "Unknown type: System.DateTime");
}

TEST(Variables, ObjectToQSLTable) {
  const std::vector<std::pair<Value, std::string>> cases = {
      {Value(), "null"},
      {Value(5), "5"},
      {Value(-5), "-5"},
      {Value(true), "true"},
      {Value(false), "false"},
      {Value(2.5), "2.5"},
      {Value(2.0), "2.0"},
      {Value(2.5f), "2.5"},
      {Value(1e20), "1E+20"},
      {Value(std::numeric_limits<double>::infinity()), "(1.0/0)"},
      {Value("a'b"), "'a\\'b'"},
      {Value("a\\b"), "'a\\\\b'"},
      {Value("a\nb\r\tc"), "'a\\nb\\r\\tc'"},
      {Value("{x}"), "'\\u007Bx\\u007D'"},
  };
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Interpreter::ObjectToQSL(value), text);
  }
}

// ---- the language builtins ---------------------------------------------------------

struct BuiltinCase {
  const char* script;
  // Value() is null, for example what If gives when the condition is false and there is no second
  // block.
  Value expected;
};

TEST(Builtins, ValueTable) {
  Harness h;
  // One interpreter serves all the rows, which works because a text run leaves no definitions
  // behind. VarIfNotExisting gives the value it stored, or null when the name was taken and kept
  // its old value. Parameter('a', 'b') with one argument names only the first, so b stays
  // undefined.
  const std::vector<BuiltinCase> cases = {
      {"If(true, {2})", Value(2)},
      {"If(false, {2})", Value()},
      {"If(false, {1}, {3})", Value(3)},
      {"If(true, {1}, {3})", Value(1)},
      {"If(1 < 2, {'a'}, {'b'})", Value("a")},
      {"Call(5)", Value()},
      {"Var('f', 1); VarExisting('f')", Value(true)},
      {"VarExisting('nothing')", Value(false)},
      {"VarIfNotExisting('v', 1)", Value(1)},
      {"Var('v', 1); VarIfNotExisting('v', 2)", Value()},
      {"Var('v', 1); VarIfNotExisting('v', 2); v", Value(1)},
      {"Var('v', 1); SetVar('v', 'x')", Value("x")},
      {"LB", Value("\n")},
      {"LB()", Value("\n")},
      {"TAB", Value("\t")},
      {"'a' + LB + 'b'", Value("a\nb")},
      {"StringContains('abcd', 'bc')", Value(true)},
      {"StringContains('abcd', 'BC')", Value(false)},
      {"StringContains('abcd', '')", Value(true)},
      {"ParameterCount()", Value(0)},
      {"Func('Add', 2, {$0 + $1}); Add(1, 2)", Value(3)},
      {"Func('one', 0, {1}); one", Value(1)},
      {"Func('f', 1, {ParameterCount()}); f(7)", Value(1)},
      {"Func('f', 1, {CheckParameter(1); $0}); f(7)", Value(7)},
      {"Func('f', 1, {Parameter('a', 'b'); a}); f(7)", Value(7)},
      {"Func('f', 1, {Parameter('a', 'b'); VarExisting('b')}); f(7)", Value(false)},
      {"Var('i', 0); For('k', 0, 3, {Print(k)}); i", Value(0)},
      {"For('k', 0, 3, {Print(k)})", Value()},
      {"Print()", Value("")},
      {"Print", Value("")},
  };
  for (const BuiltinCase& c : cases) {
    SCOPED_TRACE(c.script);
    const Value v = h.Run(c.script);
    EXPECT_TRUE(v.SameAs(c.expected)) << Text(v);
  }
}

TEST(Builtins, ErrorTable) {
  Harness h;
  // Unwrapped removes the prefixes added per level, so the rows hold the bare messages. A name
  // defined twice reads differently by kind: Var reports that the name already exists, while Func
  // fails with the duplicate key message.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"If(1, {2})", "If: the condition must be a boolean, not int"},
      {"If(true, 'nothing')", "Calling [nothing] failed"},
      {"Call('NoSuch')", "Calling [NoSuch] failed"},
      {"Func('f', 1, {CheckParameter(2)}); f(1)", "This function requires at least 2 parameters."},
      {"CheckParameter(1)", "This function requires at least 1 parameters."},
      {"Exception('boom')", "boom"},
      {"SetVar('nothing', 1)", "The QSL function [nothing] does not exist in this context"},
      {"Var('v', 1); Var('v', 2)", "The QSL function [v] already exist in this context"},
      {"Func('a', 1, {1}); Func('a', 1, {2})", "An item with the same key has already been added."},
      {"Func('a', 'x', {1})", "Func: the parameter count must be a 32-bit integer, not string"},
      {"For('i', 0, 2.5, {1})", "For: the end must be a 32-bit integer, not double"},
      {"Var(5, 1)", "Var: the variable name must be a text, not int"},
  };
  for (const auto& [script, message] : cases) {
    SCOPED_TRACE(script);
    EXPECT_EQ(Unwrapped(RunError(*h.in, script)), message);
  }
}

TEST(Builtins, ForRunsAFreshCopyOfTheBodyForEachValue) {
  Harness h;
  // The end is exclusive, so 0 to 3 prints 0, 1 and 2. The body defines y with Var, which would
  // fail as a duplicate on the second pass if the passes shared one scope.
  EXPECT_TRUE(h.Run("For('i', 0, 3, {Var('y', i); Print(y)})").IsNull());
  EXPECT_EQ(h.log, (std::vector<std::string>{"0", "1", "2"}));
  h.log.clear();
  // A start equal to the end or beyond it runs no pass and is no error.
  h.Run("For('i', 3, 3, {Print(i)}); For('i', 5, 2, {Print(i)})");
  EXPECT_TRUE(h.log.empty());
}

TEST(Builtins, ParameterNamesWorkOnEveryCall) {
  Harness h;
  // Each call defines n afresh in the function's block: 2 * 2 + 3 * 2 = 10. If n stayed behind
  // after the first call, the second could not define it or would read the old value.
  const auto unit = Unit("VarIfNotExisting('d', 0); Func('twice', 1, {Parameter('n'); n * 2}); twice(2) + twice(3)");
  EXPECT_TRUE(h.Run(unit).SameAs(Value(10)));
}

TEST(Builtins, StaleParametersOfAnEarlierCallAreCleared) {
  Harness h;
  // The first call passes two arguments and so has a $1; the second passes one and must not find
  // the $1 of the first. Func declares 0 parameters here, yet calls with more are accepted, as
  // script functions get no count check.
  EXPECT_TRUE(h.Run("Func('g', 0, {VarExisting('$1')}); String(g(1, 2), g(1))").SameAs(Value("TrueFalse")));
  // The three calls count 2, 1 and 0 arguments, joined to "210". A leftover parameter would raise
  // one of the later digits.
  EXPECT_TRUE(h.Run("Func('g', 0, {ParameterCount()}); String(g(1, 2), g(1), g())").SameAs(Value("210")));
}

// A unit evaluates the kept trees of its statements in place. A host function
// that changes the running statement's text and runs the unit again makes the
// unit keep a new tree; the old one lives on until the outer run has read it to
// its end (the address sanitizer build sees a tree freed too early).
TEST(Builtins, AStatementChangedWhileItRunsIsReadToItsEnd) {
  Harness h;
  const auto unit = Unit("String(Change(), 'a', 'b')");
  int calls = 0;
  h.in->AddFunction(QSLFunction("Change", 0, [&](std::span<const Value>) {
    // Only the third call interferes, when the outer run is reading a kept tree. The inner run
    // evaluates the new text, which does not call Change, so there is no recursion. Clearing the
    // shared cache then drops another possible holder of the old tree, leaving the outer run to
    // keep it alive.
    if (++calls == 3) {
      unit->CompiledCode[0] = "String('c', 'd')";
      EXPECT_TRUE(h.in->Run(unit).SameAs(Value("cd")));
      qsl::StatementCache::Instance().Clear();
    }
    return Value("x");
  }));
  // The second run keeps the tree, the third evaluates the kept tree.
  for (int run = 1; run <= 3; ++run) EXPECT_TRUE(h.Run(unit).SameAs(Value("xab"))) << run;
  // The changed text stays in the unit, so this run gives "cd" and never reaches Change; the count
  // of calls therefore stays at 3.
  EXPECT_TRUE(h.Run(unit).SameAs(Value("cd")));
  EXPECT_EQ(calls, 3);
}

// A run without arguments remembers that its table held no parameter; the
// parameters of a later run with arguments are still cleared after it.
TEST(Builtins, ParametersAreClearedAfterRunsWithoutArguments) {
  Harness h;
  // Calls with and without an argument alternate on one block. $0 exists exactly in the calls that
  // pass one, which fails if the clearing is skipped after an earlier run without arguments.
  EXPECT_TRUE(h.Run("Func('h', 0, {VarExisting('$0')}); String(h(), h(1), h(), h(2), h())")
                  .SameAs(Value("FalseTrueFalseTrueFalse")));
  const auto unit = Unit("ParameterCount()");
  const Value one(1);
  EXPECT_TRUE(h.Run(unit).SameAs(Value(0)));
  EXPECT_TRUE(h.in->Run(unit, std::span<const Value>(&one, 1)).SameAs(Value(1)));
  EXPECT_TRUE(h.Run(unit).SameAs(Value(0)));
  // Looks into the unit's table directly, since a count of 0 alone would not prove that the
  // parameter's entry was removed.
  EXPECT_EQ(unit->qsl_functions.Find("$0"), nullptr);
}

TEST(Builtins, CallIfAndArraysDoNotFollowAliases) {
  Harness h;
  // Func stores the block under a generated name and makes 'a' an alias of it. Call looks for the
  // real name only, so the alias is not found although a() would work.
  EXPECT_EQ(Unwrapped(RunError(*h.in, "Func('a', 0, {1}); Call('a')")), "Calling [a] failed");
}

// ---- resolution --------------------------------------------------------------

TEST(Resolution, UnknownNamesAreLoggedAndRaisedWithTheLevelsFunctions) {
  Harness h;
  // The block {2} is taken out of the text and stored under a generated name. The listing
  // therefore shows QSL_Function_0 with its code, and the alias b does not appear.
  const QSLException e = Raised([&] { h.Run("Var('a', 1); Func('b', 0, {2}); nope"); });
  const std::string listing = "QSL_Function_0 -> \n2\n\na -> \n1\n\n";
  EXPECT_EQ(Unwrapped(e.MessageText()), "Could not resolve [nope]. QSL functions: \n" + listing);
  EXPECT_EQ(h.log, std::vector<std::string>{"Could not resolve [nope]. QSL functions: \n" + listing});
  // Statements keep the blank that follows the separator, so the quoted text begins with one.
  EXPECT_EQ(e.QSLCode(), Str(" nope"));
  EXPECT_EQ(Unwrapped(RunError(*h.in, "nope(1)")), "Could not resolve [nope]. QSL functions: \n");
}

TEST(Resolution, ABareNameOfAFunctionWithParametersFails) {
  Harness h;
  const auto unit = Unit("f");
  // Put straight into the unit's table with a parameter count of 2, under its plain name rather
  // than as an alias. A bare name can only be read when the count is 0 or -1.
  unit->qsl_functions.Add("f", std::make_shared<RuntimeFunction>(2, Unit("$0 + $1")));
  const QSLException e = Raised([&] { h.Run(unit); });
  EXPECT_EQ(Unwrapped(e.MessageText()),
            "The variable [f] does only exist as function [$0 + $1], but has the wrong amount of parameters (2, "
            "required: 0 or -1)");
  // Called, it runs without an argument count check.
  unit->SetCode(std::string("f(1, 2, 3)"));
  // Clearing Compiled makes the next run split the new text into statements. The function f stays
  // in the unit's table meanwhile. The call then gives 1 + 2 = 3 and the third argument goes
  // unused.
  unit->Compiled = false;
  EXPECT_TRUE(h.Run(unit).SameAs(Value(3)));
}

TEST(Resolution, InnerDefinitionsWinAndAliasesResolve) {
  Harness h;
  // The x inside f hides the outer one only while f runs: f() gives 2, the outer x is still 1, and
  // the joined text is "21".
  EXPECT_TRUE(h.Run("Var('x', 1); Func('f', 0, {Var('x', 2); x}); String(f(), x)").SameAs(Value("21")));
  // SetVar changes the nearest existing definition. As f has no x of its own, the outer one
  // becomes 5 and keeps it after f has returned.
  EXPECT_TRUE(h.Run("Var('x', 1); Func('f', 0, {SetVar('x', 5)}); f(); x").SameAs(Value(5)));
}

// A statement that is one name or one literal resolves as any name in an
// expression does: the function list before the scope, the nesting bound
// included.
TEST(Resolution, StatementsOfOneNameOrLiteral) {
  Harness h;
  h.in->AddFunction(QSLFunction("Pulse", 0, [](std::span<const Value>) { return Value(112); }));
  h.in->AddFunction(QSLFunction("Pair", 2, [](std::span<const Value>) { return Value(0); }));
  struct Case {
    const char* script;
    Value expected;
  };
  const Case cases[] = {
      {"Var('v', 7); v", Value(7)},
      {"'Text'", Value("Text")},
      {"true", Value(true)},
      {"2.5", Value(2.5)},
      {"null", Value()},
      {"Var('null', 3); null", Value(3)},
      // The host function wins over the variable of its name.
      {"Var('Pulse', 1); Pulse", Value(112)},
      {"Func('f', 0, {Var('w', 4); w}); f", Value(4)},
  };
  for (const Case& c : cases) EXPECT_TRUE(h.Run(c.script).SameAs(c.expected)) << c.script;
  // A function of the list with parameters is called, and fails on the count.
  EXPECT_EQ(Unwrapped(RunError(*h.in, "Pair")), "Wrong number of parameter (Required: 2, Provided: 0 ) for [Pair] in [Pair]");
  // A unit whose one statement names itself recurses until the bound.
  const std::string message = Unwrapped(RunError(*h.in, "Func('r', 0, {r}); r"));
  EXPECT_NE(message.find("nested too deeply"), std::string::npos) << message.substr(0, 200);
  // All the levels entered before the bound was hit must be left again, or the next run would
  // start in the scope of a failed one.
  EXPECT_EQ(h.in->Stack.Level, 0);
}

// ---- wrapping of failures -----------------------------------------------------

TEST(Wrapping, OncePerLevelWithTheStatementText) {
  Harness h;
  // The failure passes two levels, the block of If and the script itself, and each adds the prefix
  // once.
  const QSLException e = Raised([&] { h.Run("1; If(true, {2; Exception('boom'); 3}); 4"); });
  EXPECT_EQ(e.MessageText(), std::string(kCaught) + std::string(kCaught) + "boom");
  // The quoted statement is the one after blocks were taken out, so it shows the block's generated
  // name in place of its braces.
  EXPECT_EQ(e.QSLCode(), Str(" If(true, 'QSL_Function_0')"));
  const auto* inner = dynamic_cast<const QSLException*>(e.InnerException().get());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->QSLCode(), Str(" Exception('boom')"));
  const auto* innermost = dynamic_cast<const QSLException*>(inner->InnerException().get());
  ASSERT_NE(innermost, nullptr);
  EXPECT_EQ(innermost->MessageText(), "boom");
  // Only the wrappers quote a statement. The exception that Exception() raised stands innermost
  // and has an empty one.
  EXPECT_EQ(innermost->QSLCode(), Str(""));
  EXPECT_EQ(h.in->Stack.Level, 0);
  // Usable afterwards.
  EXPECT_TRUE(h.Run("1 + 1").SameAs(Value(2)));
}

// A running unit stays alive to its end when the run drops the last
// pointer to it: the caller's, a block's or a variable's.
TEST(Running, AUnitOutlivesThePointerItsRunDrops) {
  Harness h;
  auto unit = Unit("Drop(); Var('after', 2); after * 21");
  std::weak_ptr<QSLCode> watched = unit;
  // Takes away the caller's pointer in the middle of the run. The two statements after Drop()
  // still have to run in the unit's scope and give 2 * 21 = 42.
  h.in->AddFunction(QSLFunction("Drop", 0, [&](std::span<const Value>) {
    unit.reset();
    return Value();
  }));
  EXPECT_TRUE(h.in->Run(unit).SameAs(Value(42)));
  EXPECT_EQ(unit, nullptr);
  // The block replaces itself, then goes on with its own statements.
  EXPECT_TRUE(h.Run("Func('f', 0, {SetVar('QSL_Function_0', 1); Var('y', 5); y + 1}); f()").SameAs(Value(6)));
  // A variable read by running its text replaces itself.
  const auto reader = Unit("v");
  // Reading v runs its text, which first replaces v by 9 and then gives 'old'. The first read
  // therefore still answers 'old', and the second reads the new variable.
  reader->qsl_functions.Add("v", std::make_shared<RuntimeFunction>(0, Unit("SetVar('v', 9); 'old'")));
  EXPECT_TRUE(h.Run(reader).SameAs(Value("old")));
  EXPECT_TRUE(h.Run(reader).SameAs(Value(9)));
  // Held by the interpreter at most until another unit runs at its level.
  EXPECT_TRUE(h.Run("1").SameAs(Value(1)));
  EXPECT_TRUE(watched.expired());
}

// The failure quotes the statement that ran, also when the run replaced the
// unit's statements before it failed.
TEST(Wrapping, AStatementThatReplacesTheStatementsOfItsUnitIsQuotedAsItRan) {
  Harness h;
  const auto unit = Unit("1; Boom()");
  // By the time of the throw, position 1 of the unit's statements holds "3". Quoting by position
  // after the failure would name a statement that never ran, so the text must come from the tree
  // or copy being run.
  h.in->AddFunction(QSLFunction("Boom", 0, [&](std::span<const Value>) -> Value {
    unit->CompiledCode = {"2", "3"};
    throw std::runtime_error("boom");
  }));
  const QSLException e = Raised([&] { h.Run(unit); });
  EXPECT_EQ(e.MessageText(), std::string(kCaught) + "boom");
  EXPECT_EQ(e.QSLCode(), Str(" Boom()"));
  // The replacement itself is kept: the unit now consists of "2" and "3" and gives the last one.
  EXPECT_TRUE(h.Run(unit).SameAs(Value(3)));
}

TEST(Wrapping, TheStackIsRestoredAfterFailuresAtAnyDepth) {
  Harness h;
  const auto unit = Unit("Func('f', 0, {If(true, {nope})}); f()");
  for (int i = 0; i < 3; ++i) {
    EXPECT_THROW(h.Run(unit), QSLException);
    // The name nope stands in the block of If inside the block of f. However deep the failure
    // began, the level must be back at 0 before the same interpreter runs again.
    EXPECT_EQ(h.in->Stack.Level, 0);
  }
}

TEST(Wrapping, RecursionWithoutEndFailsWithAnError) {
  Harness h;
  // The called form of the endless recursion, beside the bare name tested under Resolution. It
  // must end in an ordinary script error and not exhaust the native stack.
  const std::string message = Unwrapped(RunError(*h.in, "Func('r', 0, {r()}); r()"));
  EXPECT_NE(message.find("nested too deeply"), std::string::npos) << message.substr(0, 200);
  EXPECT_EQ(h.in->Stack.Level, 0);
}

// ---- host functions ----------------------------------------------------------

TEST(HostFunctions, ReceiveEvaluatedArgumentsAndFailuresAreWrapped) {
  Harness h;
  std::vector<std::string> seen;
  // A count of -1 accepts any number of arguments. A block passed as an argument arrives as its
  // generated name and is not run: x is defined nowhere, so evaluating {x} would have failed.
  h.in->AddFunction(QSLFunction("Seen", -1, [&](std::span<const Value> args) {
    for (const Value& v : args) seen.push_back(v.IsNull() ? "null" : Text(v));
    return Value(static_cast<std::int32_t>(args.size()));
  }));
  // Reading a[0] relies on the declared count of 1, which is checked before the callback is
  // entered; a call with two arguments fails without reaching it.
  h.in->AddFunction(QSLFunction("Twice", 1, [](std::span<const Value> a) { return Value(a[0].AsInt32() * 2); }));
  h.in->AddFunction(QSLFunction("Bad", 0, [](std::span<const Value>) -> Value { throw std::runtime_error("bad"); }));
  EXPECT_TRUE(h.Run("Seen(1 + 1, 'a', Call(5), {x})").SameAs(Value(4)));
  EXPECT_EQ(seen, (std::vector<std::string>{"2", "a", "null", "QSL_Function_0"}));
  EXPECT_TRUE(h.Run("Twice(Twice(3))").SameAs(Value(12)));
  EXPECT_TRUE(h.in->ExtFunctionExisting("Twice"));
  EXPECT_TRUE(h.in->ExtFunctionExisting("If"));
  // Names are case-sensitive, so "twice" is not the registered "Twice".
  EXPECT_FALSE(h.in->ExtFunctionExisting("twice"));

  const QSLException e = Raised([&] { h.Run("1; Bad()"); });
  EXPECT_EQ(e.MessageText(), std::string(kCaught) + "bad");
  EXPECT_EQ(e.QSLCode(), Str(" Bad()"));
  ASSERT_TRUE(e.InnerException());
  EXPECT_EQ(e.InnerException()->MessageText(), "bad");
  EXPECT_EQ(Unwrapped(RunError(*h.in, "Twice(1, 2)")),
            "Wrong number of parameter (Required: 1, Provided: 2 ) for [Twice] in [Twice(1, 2)]");
}

TEST(HostFunctions, ADuplicateNameKeepsTheFirstAndWarns) {
  Harness h;
  h.in->AddFunction(QSLFunction("One", 0, [](std::span<const Value>) { return Value(1); }));
  // The second registration is refused with a warning and no exception, so One() still gives 1.
  // The same holds for builtins, including Print, which does not appear among the host functions.
  h.in->AddFunction(QSLFunction("One", 0, [](std::span<const Value>) { return Value(2); }));
  h.in->AddFunction(QSLFunction("If", 0, [](std::span<const Value>) { return Value(3); }));
  h.in->AddFunction(QSLFunction("Print", 0, [](std::span<const Value>) { return Value(4); }));
  EXPECT_EQ(h.log, (std::vector<std::string>{"Warning: The qsl function One already exists in this context!",
                                             "Warning: The qsl function If already exists in this context!",
                                             "Warning: The qsl function Print already exists in this context!"}));
  EXPECT_TRUE(h.Run("One()").SameAs(Value(1)));
  EXPECT_TRUE(h.Run("If(true, {5})").SameAs(Value(5)));
}

TEST(HostFunctions, AFunctionAddedDuringARunIsSeenByTheNextStatement) {
  Harness h;
  // Define runs inside a nested block and adds to the list while the unit is running. The
  // statement after it must look the name up in the grown list, not in the one the run began with.
  h.in->AddFunction(QSLFunction("Define", 0, [&](std::span<const Value>) {
    h.in->AddFunction(QSLFunction("Later", 0, [](std::span<const Value>) { return Value(9); }));
    return Value();
  }));
  EXPECT_TRUE(h.Run("If(true, {Define()}); Later()").SameAs(Value(9)));
}

TEST(HostFunctions, BuiltinsAreRegisteredInTheirOrder) {
  Interpreter in("T");
  std::vector<std::string> names;
  for (const QSLFunction& f : in.HostFunctions()) names.push_back(f.ID);
  // The order is compared as well as the names, so adding or moving a builtin means changing this
  // list. Print and String can be called from scripts but are not part of it.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "Func", "CheckParameter", "ParameterCount", "Parameter", "Exception", "Call", "If", "For", "Var",
                       "VarExisting", "VarIfNotExisting", "SetVar", "LB", "TAB", "Array", "Array_Add", "Array_Each",
                       "Array_Where", "Array_Any", "Array_First", "Array_Length", "Range", "Array_Get", "Interpreter",
                       "StringContains", "Interpreter_ID", "Interpreter_Do"}));
}

// ---- RunFunction, context, ToString --------------------------------------------

TEST(Running, RunFunctionRunsACopyWithExtraFunctions) {
  Harness h;
  const auto unit = Unit("Func('f', 0, {VarIfNotExisting('n', 0); SetVar('n', n + 1); n + k}); 0");
  // This run only defines f and leaves its block in the unit as QSL_Function_0. The block has not
  // been run yet, so n does not exist.
  h.Run(unit);
  h.in->AddFunction(QSLFunction("RunF", 0, [&](std::span<const Value>) {
    // The extra table gives the copy a function k answering 10, which the block's own code does
    // not define.
    QSLCode::FunctionTable extra;
    extra.Add("k", std::make_shared<RuntimeFunction>(0, Unit("10")));
    return h.in->RunFunction("QSL_Function_0", {}, &extra);
  }));
  // Only the text and the compiled statements are replaced; the block kept in the unit's table is
  // what RunF looks up by name. Each run sets n to 0, raises it to 1 and gives 1 + 10 = 11, joined
  // to "1111". Without the copy, the second would give 12.
  unit->SetCode(std::string("String(RunF(), RunF())"));
  unit->Compiled = false;
  unit->CompiledCode.clear();
  // Each run of a copy starts from the original: n is 1 both times.
  EXPECT_TRUE(h.Run(unit).SameAs(Value("1111")));
  EXPECT_EQ(Unwrapped(Raised([&] { h.in->RunFunction("none", {}); }).MessageText()),
            "The QSL function [none] does not exist in this context");
}

TEST(Running, AUnitKeepsItsParsedStatementsUntilTheirTextChanges) {
  Harness h;
  const auto unit = Unit("VarIfNotExisting('x', 1); SetVar('x', x + 1); x * 10");
  for (int expected : {20, 30, 40}) EXPECT_TRUE(h.Run(unit).SameAs(Value(expected))) << expected;
  ASSERT_EQ(unit->CompiledCode.size(), 3u);
  // The parsed statement is handed out by pointer, and asking again gives the same object as long
  // as the text at that position is unchanged.
  const auto kept = unit->StatementTree(2);
  EXPECT_EQ(kept->Text(), unit->CompiledCode[2]);
  EXPECT_EQ(unit->StatementTree(2).get(), kept.get());
  // A statement changed in place is parsed anew; a copy keeps the changed
  // statements too.
  unit->CompiledCode[2] = "x * 100";
  EXPECT_EQ(unit->StatementTree(2)->Text(), "x * 100");
  EXPECT_TRUE(h.Run(unit).SameAs(Value(500)));
  // The copy takes x = 5 along and raises its own to 6, giving 600. The original's x stays 5.
  EXPECT_TRUE(h.Run(unit->Copy()).SameAs(Value(600)));
  unit->CompiledCode.pop_back();
  // With the last statement gone, SetVar is the final one and gives the value it stored: 5 + 1 =
  // 6. A 7 would mean that the copy's run had changed the original.
  EXPECT_TRUE(h.Run(unit).SameAs(Value(6)));
}

TEST(Running, ParametersOfATextRun) {
  Harness h;
  const Value params[] = {Value(3), Value("x")};
  EXPECT_TRUE(h.in->Run("String($0, $1, ParameterCount())", params).SameAs(Value("3x2")));
}

TEST(Running, ContextOfTheStackMergesInnerOverOuter) {
  Harness h;
  Ptr<QSLCode> context;
  // Grab is called within the block of If, so two levels with an a are on the stack when the
  // context is taken. The pointer is held beyond the run and inspected afterwards.
  h.in->AddFunction(QSLFunction("Grab", 0, [&](std::span<const Value>) {
    context = h.in->Stack.GetContext();
    return Value();
  }));
  h.Run("Var('a', 1); Var('b', 2); Func('al', 0, 'b'); If(true, {Var('a', 3); Grab()})");
  ASSERT_TRUE(context);
  // Variables are stored as the text of their value, hence "3" and not a number. The inner a wins,
  // while b exists on the outer level only.
  EXPECT_EQ((*context->qsl_functions.Find("a"))->Code->Code(), Str("3"));
  EXPECT_EQ((*context->qsl_functions.Find("b"))->Code->Code(), Str("2"));
  EXPECT_EQ(*context->FuncNames.Find("al"), Str("b"));
  // A unit made from the interpreter holds the same function objects.
  h.in->AddFunction(QSLFunction("Make", 0, [&](std::span<const Value>) {
    // The count is 1, for a alone: host functions such as Grab and Make are not copied into the
    // unit's table.
    QSLCode made(*h.in);
    return Value(made.qsl_functions.Count());
  }));
  EXPECT_TRUE(h.Run("Var('a', 1); Make()").SameAs(Value(1)));
}

TEST(Running, ToStringGivesTheStatementsOfTheUnitRunLast) {
  Harness h;
  h.Run("1;  2");
  // The statements are joined without their separators, and the two blanks before the 2 belong to
  // the second statement.
  EXPECT_EQ(h.in->ToString(), "1  2");
}

// ---- time warning ----------------------------------------------------------------

TEST(TimeWarning, TopLevelRunsLongerThanTheMaximumAreLogged) {
  Harness h;
  // A clock that stands still except when Wait moves it, so the measured times are exact and the
  // test does not sleep.
  auto now = std::chrono::steady_clock::time_point{};
  h.in->SetClock([&] { return now; });
  h.in->AddFunction(QSLFunction("Wait", 1, [&](std::span<const Value> a) {
    now += std::chrono::milliseconds(a[0].AsInt32());
    return Value();
  }));
  // The limit must be exceeded, not reached: 15 is logged and 10 is not. In the third script the
  // waits add up to 6 + 6 = 12 and are logged once with the whole text, as the nested block is not
  // timed on its own.
  h.in->SetMaxTime(10);
  h.Run("Wait(15)");
  h.Run("Wait(10)");
  h.Run("Var('x', 1); If(true, {Wait(6)}); x; Wait(6)");
  EXPECT_EQ(h.log, (std::vector<std::string>{"QSL Interpreter time warning: 15 Code: Wait(15)",
                                             "QSL Interpreter time warning: 12 Code: Var('x', 1); If(true, {Wait(6)}); "
                                             "x; Wait(6)"}));
  h.log.clear();
  // A negative maximum turns the warning off.
  h.in->SetMaxTime(-1);
  h.Run("Wait(100)");
  EXPECT_TRUE(h.log.empty());
  // With a maximum of 0 this run would be due for a warning, but there is no log function to take
  // it; the run must pass all the same.
  h.in->SetMaxTime(0);
  h.in->Logging = nullptr;
  EXPECT_NO_THROW(h.Run("Wait(100)"));
}

// ---- references ----------------------------------------------------------------

TEST(References, ById) {
  auto a = std::make_shared<Interpreter>("A");
  auto b = std::make_shared<Interpreter>("B");
  a->AddInterpreterReference(b);
  EXPECT_EQ(a->GetInterpreterByID("B"), b);
  try {
    a->AddInterpreterReference(std::make_shared<Interpreter>("B"));
    FAIL();
  } catch (const QSLException&) {
    FAIL() << "a plain error is expected";
  } catch (const platform::InvalidOperationException& e) {
    EXPECT_EQ(e.MessageText(), "An QSL interpreter with the ID B already exists");
  }
  EXPECT_EQ(Raised([&] { a->GetInterpreterByID("X"); }).MessageText(), "I_ID [A] Unknown interpreter requested: X");
  // An interpreter is not among its own references, so its own id is unknown to it too.
  EXPECT_EQ(Raised([&] { a->GetInterpreterByID("A"); }).MessageText(), "I_ID [A] Unknown interpreter requested: A");
}

TEST(References, AreHeldWeakly) {
  auto a = std::make_shared<Interpreter>("A");
  {
    auto b = std::make_shared<Interpreter>("B");
    a->AddInterpreterReference(b);
    // The two refer to each other. With owning references this would be a cycle that keeps b alive
    // after the block ends.
    b->AddInterpreterReference(a);
  }
  EXPECT_EQ(Raised([&] { a->GetInterpreterByID("B"); }).MessageText(), "I_ID [A] Unknown interpreter requested: B");
  // A new interpreter of that id may take the place of the one that is gone.
  auto again = std::make_shared<Interpreter>("B");
  a->AddInterpreterReference(again);
  EXPECT_EQ(a->GetInterpreterByID("B"), again);
}

// Counts the blocks std::allocate_shared takes for an interpreter and its
// control block, which stay taken while any weak reference remains.
struct LiveBlocks {
  int count = 0;
};
// std::allocate_shared rebinds the allocator to a block type of its own. The converting
// constructor and the comparison across types serve that, and the pointer carried along keeps all
// the copies on one counter.
template <class T>
struct CountingAllocator {
  using value_type = T;
  LiveBlocks* live;
  explicit CountingAllocator(LiveBlocks* l) : live(l) {}
  template <class U>
  CountingAllocator(const CountingAllocator<U>& other) : live(other.live) {}
  T* allocate(std::size_t n) {
    // Counts allocations, not elements or bytes, so each interpreter made through
    // std::allocate_shared adds one.
    ++live->count;
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) {
    --live->count;
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const CountingAllocator<U>& other) const { return live == other.live; }
};

TEST(References, ToInterpretersThatAreGoneDoNotKeepTheirMemory) {
  // A global interpreter outlives thousands of patients' interpreters; each
  // one referenced and gone must not keep its memory for the whole session.
  auto global = std::make_shared<Interpreter>("G");
  LiveBlocks live;
  std::shared_ptr<Interpreter> keep;
  for (int i = 0; i < 2000; ++i) {
    // Object and control block share a single allocation here. A weak reference left in the global
    // interpreter would hold the whole block, even after the interpreter in it has been destroyed.
    auto patient = std::allocate_shared<Interpreter>(CountingAllocator<Interpreter>(&live), "P" + std::to_string(i));
    global->AddInterpreterReference(patient);
    if (i == 10) keep = patient;  // one stays alive throughout
  }
  // Entries of interpreters that are gone may be removed now and then rather than at once, so the
  // bound leaves room. If they were never removed, all 2000 blocks would still be counted.
  EXPECT_LT(live.count, 200);
  // Live ones still answer; gone ones answer as unknown.
  EXPECT_EQ(global->GetInterpreterByID("P10"), keep);
  EXPECT_EQ(Raised([&] { global->GetInterpreterByID("P11"); }).MessageText(),
            "I_ID [G] Unknown interpreter requested: P11");
  EXPECT_EQ(Raised([&] { global->GetInterpreterByID("P1999"); }).MessageText(),
            "I_ID [G] Unknown interpreter requested: P1999");
  // An id whose interpreter is gone may be taken again, one still alive not.
  auto again = std::make_shared<Interpreter>("P11");
  global->AddInterpreterReference(again);
  EXPECT_EQ(global->GetInterpreterByID("P11"), again);
  EXPECT_THROW(global->AddInterpreterReference(std::make_shared<Interpreter>("P10")),
               platform::InvalidOperationException);
}

}  // namespace

namespace {

TEST(Stack, OperationsOnTheScopes) {
  Interpreter in("T");
  Interpreter::QSLStack& s = in.GetStack();
  // Before the first Up there is no scope at all, so asking for the current one is an error.
  EXPECT_THROW(s.CurrentEntry(), QSLException);
  s.Up();
  s.AddFunctionName("a", "x");
  s.AddQSLFunction("x", std::make_shared<RuntimeFunction>(0, std::make_shared<QSLCode>(std::string("1"))));
  s.Up();
  EXPECT_EQ(s.Level, 2);
  // Lookups start at the current level and go outwards, so the alias and the function of level 1
  // are found from level 2.
  EXPECT_EQ(s.GetQSLFunctionName("a"), "x");
  // A missing alias is reported as an empty text and a missing function as a null pointer; neither
  // throws. The lookup by function name does not follow aliases, so "a" finds nothing.
  EXPECT_EQ(s.GetQSLFunctionName("b"), "");
  EXPECT_TRUE(s.GetQSLFunction("x"));
  EXPECT_FALSE(s.GetQSLFunction("a"));
  // Adding at the inner level shadows; setting replaces the innermost.
  s.AddQSLFunction("x", std::make_shared<RuntimeFunction>(0, std::make_shared<QSLCode>(std::string("2"))));
  EXPECT_EQ(s.GetQSLFunction("x")->Code->Code(), Str("2"));
  // The name is refused because the current level already has it. On a level without it, adding
  // the same name is allowed, as the step before shows.
  EXPECT_EQ(Raised([&] { s.AddQSLFunction("x", nullptr); }).MessageText(),
            "The QSL function [x] already exist in this context");
  EXPECT_EQ(Raised([&] { s.SetExistingQSLFunction("y", nullptr); }).MessageText(),
            "The QSL function [y] does not exist in this context");
  // The alias of the outer level is no alias of this one.
  EXPECT_NO_THROW(s.AddFunctionName("a", "z"));
  EXPECT_EQ(s.GetQSLFunctionName("a"), "z");
  // Leaving the level drops its alias and its function together, and the outer definitions show
  // again unchanged.
  s.Down();
  EXPECT_EQ(s.GetQSLFunctionName("a"), "x");
  EXPECT_EQ(s.GetQSLFunction("x")->Code->Code(), Str("1"));
  // On its own level the alias is already taken, so adding it again fails, although the same call
  // one level deeper was accepted.
  EXPECT_THROW(s.AddFunctionName("a", "z"), platform::ArgumentException);
  s.Down();
  EXPECT_EQ(s.Level, 0);
  // With no level left, a lookup gives null instead of throwing, unlike CurrentEntry.
  EXPECT_FALSE(s.GetQSLFunction("x"));
}

}  // namespace
