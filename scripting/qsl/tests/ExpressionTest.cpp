/*
 * Checks how expression texts are parsed, resolved and evaluated. Tables of text and result cover
 * operators, conversions and error messages; other tests drive an Expression directly, with hooks
 * and added functions as an interpreter would, or with a patient's values in case mode. The two
 * modes resolve names by different rules. Parsed trees come from a process-wide statement cache
 * and the random builtins draw from a shared generator, so both are reset between tests; the last
 * tests cover nesting depth, cache limits and use from several threads.
 */
#include "scripting/qsl/Expression.h"

#include "scripting/qsl/Builtins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Random.h"
#include "platform/testing/TestSupport.h"
#include "scripting/qsl/Nesting.h"
#include "scripting/qsl/StatementCache.h"
#include "scripting/qsl/tests/QslTestSupport.h"

namespace qsl {
namespace {

using testing::Dec;
using testing::Describe;
using testing::Eval;
using testing::EvalError;
using testing::MapCaseValues;
using testing::Same;

// Every test draws from the same seeded generator and starts with an empty
// statement cache.
static bool reg = (platform::testing::AddResetHook([] {
                     // Registered while statics are initialized, before any test runs; the comma
                     // expression only gives the bool something to hold.
                     Expression::ResetRandom();
                     // Tests that check exact hit and miss counts rely on this, since statements
                     // of earlier tests would otherwise be counted too.
                     StatementCache::Instance().Reset();
                   }),
                   true);

// The Part's edge cases, and more, as a table of text and value.
TEST(ExpressionTest, EvaluatesTheLanguage) {
  struct Case {
    const char* text;
    Value value;
  };
  // For + the left operand decides: '3' + 4 joins texts, while 4 + '3' reads the text as a
  // decimal. Division of ints is done in doubles, so 7 / 2 is 3.5 and 7 / 0 is infinity, but int
  // addition stays in 32 bits and wraps. In -2147483648 the minus applies to 2147483648, which is
  // already too large for an int, so the result is a long.
  const Case cases[] = {
      {"7 / 2", Value(3.5)},
      {"7 % 2", Value(1)},
      {"7 / 0", Value(HUGE_VAL)},
      {"'3' + 4", Value("34")},
      {"4 + '3'", Value(Dec("7"))},
      {"1 == '1'", Value(true)},
      {"1 == true", Value(true)},
      {"'abc' < 'abd'", Value(true)},
      {"true ? 1 : 2", Value(1)},
      {"false ? 1 : 2", Value(2)},
      {"1 ? 'yes' : 'no'", Value("yes")},
      {"true ? 1 : (false ? 2 : 3)", Value(1)},
      {"!(!true)", Value(true)},
      {"-(-2)", Value(2)},
      {"~0", Value(-1)},
      {"1 << 3", Value(8)},
      {"1 + 2 * 3", Value(7)},
      {"(1 + 2) * 3", Value(9)},
      {"10 - 4 - 3", Value(3)},
      {"2 * 3 % 4", Value(2)},
      {"not false and true", Value(true)},
      {"false or 0", Value(false)},
      {"1 && 'TRUE'", Value(true)},
      {"null_free == 1 || true", Value(true)},
      {"-2147483648", Value(std::int64_t{-2147483648})},
      {"2147483647 + 1", Value(INT32_MIN)},
      {"-2.5 * 2", Value(-5.0)},
      {"#2024-03-01# < #2024-03-02#", Value(true)},
      {"'Temp: ' + 38.5", Value("Temp: 38.5")},
      {"'x' + (1 == 1)", Value("xTrue")},
      {"String(1, 'a', true, 2.5, null_free)", Value("1aTrue2.51")},
      {"String()", Value("")},
      {"rnd(1, 1)", Value(1.0f)},
      {"SelectRandom(2, 'x')", Value("x")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Value v;
    // The parameter null_free is bound to 1, which is why String(1, 'a', true, 2.5, null_free)
    // ends in 2.51: the texts 2.5 and 1 side by side.
    ASSERT_NO_THROW(v = Eval(c.text, {{"null_free", Value(1)}}));
    EXPECT_TRUE(Same(c.value, v));
  }
}

TEST(ExpressionTest, FailuresAndTheirMessages) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Positions count from 1, and a missing operand is reported one past the end, so a single blank
  // gives position 2. In "a ? b : c ? d : e" the second question mark is character 11:
  // conditionals don't chain without parentheses. SelectRandom takes pairs of weight and value, so
  // an odd count or none fails, and the index in its messages counts single arguments from 0.
  // Unlike 7 / 0, 5 % 0 is computed on ints and fails.
  const Case cases[] = {
      {"'a' - 1", "The input string 'a' was not in a correct format."},
      {"-1 & 1", "Value was either too large or too small for an unsigned 16-bit integer (0 to 65535)."},
      {"true + 1", "Operator '+' can't be applied to operands of types 'bool' and 'int'"},
      {"'7' % '2'", "Operator '%' can't be applied to operands of types 'decimal' and 'decimal'"},
      {"5 % 0", "Attempted to divide by zero."},
      {"'maybe' && true", "String 'maybe' was not recognized as a valid Boolean."},
      {"a ? b : c ? d : e", "Syntax error at position 11: unexpected '?' after the expression"},
      {"!!true", "Syntax error at position 2: two unary operators in a row; write the inner one in parentheses"},
      {"", "Syntax error at position 1: the expression ends where an operand is expected"},
      {" ", "Syntax error at position 2: the expression ends where an operand is expected"},
      {R"('\q')", "Unvalid escape sequence: \\q"},
      {"SelectRandom(1)", "SelectRandom: Wrong paramter count!"},
      {"SelectRandom()", "SelectRandom: Wrong paramter count!"},
      {"SelectRandom(1, 'a', 2)", "SelectRandom: Wrong paramter count!"},
      {"SelectRandom('w', 'a')", "SelectRandom: Paramter with index 0 must be of type float/double/int"},
      {"SelectRandom(1, 'a', #2024-01-01#, 'b')", "SelectRandom: Paramter with index 2 must be of type float/double/int"},
      {"SelectRandom(0, 'a', -1, 'b')", "SelectRandom: No value has a weight above 0!"},
      {"SelectRandom(1e300, 'a', 1e300, 'b')", "SelectRandom: The weights are too large!"},
      {"rnd(1)", "Wrong number of parameter (Required: 2, Provided: 1 ) for [rnd] in [rnd(1)]"},
      {"rnd", "Wrong number of parameter (Required: 2, Provided: 0 ) for [rnd] in [rnd]"},
      {"Random('x', 1)", "The input string 'x' was not in a correct format."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EvalError(c.text), c.message);
  }
}

TEST(ExpressionTest, ErrorsAreQSLExceptionsWithAnEmptyScriptText) {
  Expression e("5 % 0");
  try {
    e.Evaluate(nullptr, nullptr, nullptr);
    FAIL();
  } catch (const QSLException& ex) {
    EXPECT_EQ(ex.QSLCode(), std::string());
  }
  // The Expression stays usable after a failure.
  e.SetExpr("5 % 2");
  EXPECT_TRUE(Same(Value(1), e.Evaluate(nullptr, nullptr, nullptr)));
}

// false && X never evaluates X; every operand that is evaluated, is
// evaluated once, left before right.
TEST(ExpressionTest, ShortCircuitAndExactlyOnce) {
  // Both hooks write the names they are asked for here, so the trace shows which operands were
  // read, how often and in what order. N is null, T and F are the two truth values, and any other
  // name is 1.
  std::vector<std::string> trace;
  auto run = [&](std::string_view text) {
    trace.clear();
    Expression e(text);
    return e.Evaluate(
        [&](std::string_view name) -> Value {
          trace.emplace_back(name);
          if (name == "N") return Value();  // a null operand
          if (name == "T") return Value(true);
          if (name == "F") return Value(false);
          return Value(1);
        },
        [&](std::string_view name, const CallArguments&) -> Value {
          trace.push_back(std::string(name) + "()");
          return Value(true);
        },
        nullptr);
  };
  auto joined = [&] {
    std::string s;
    for (const auto& t : trace) s += t + " ";
    return s;
  };
  // The call hook would answer Undefined() with true and record it, so the empty trace proves that
  // the right side was not touched.
  EXPECT_TRUE(Same(Value(false), run("false && Undefined()")));
  EXPECT_EQ(joined(), "");
  EXPECT_TRUE(Same(Value(true), run("true || Undefined()")));
  EXPECT_EQ(joined(), "");
  EXPECT_TRUE(Same(Value(false), run("F and Undefined()")));
  EXPECT_EQ(joined(), "F ");
  EXPECT_TRUE(Same(Value(true), run("F or Undefined()")));
  EXPECT_EQ(joined(), "F Undefined() ");
  EXPECT_TRUE(Same(Value(1), run("T ? a : b")));
  EXPECT_EQ(joined(), "T a ");
  EXPECT_TRUE(Same(Value(1), run("F ? a : b")));
  EXPECT_EQ(joined(), "F b ");
  // A null operand is still evaluated only once.
  EXPECT_TRUE(Same(Value("x"), run("'x' + N")));
  EXPECT_EQ(joined(), "N ");
  // Null counts as false here, so the right operand is skipped.
  EXPECT_TRUE(Same(Value(false), run("N && a")));
  EXPECT_EQ(joined(), "N ");
  // A comparison needs both sides: a is read before the null makes it fail.
  EXPECT_THROW(run("N == a"), QSLException);
  EXPECT_EQ(joined(), "N a ");
  EXPECT_TRUE(Same(Value(3), run("a + b + c")));
  EXPECT_EQ(joined(), "a b c ");
  EXPECT_TRUE(Same(Value(true), run("!F")));
  EXPECT_EQ(joined(), "F ");
}

TEST(ExpressionTest, FunctionArgumentsAreEvaluatedOnceFromLeftToRight) {
  Expression e;
  std::vector<Value> seen;
  // A parameter count of -1 accepts any number of arguments. The values are copied because a span
  // does not own what it points to.
  e.AddFunction(QSLFunction("Collect", -1, [&](std::span<const Value> args) {
    seen.assign(args.begin(), args.end());
    return Value(static_cast<std::int32_t>(args.size()));
  }));
  std::string order;
  // The inner Collect runs while the outer arguments are being evaluated and fills seen with c
  // alone; the outer call then overwrites it, so the checks below see the outer four.
  e.SetExpr("Collect(a, null_value, 'x' + b, Collect(c))");
  Value v = e.Evaluate(
      [&](std::string_view name) -> Value {
        order += name;
        return name == "null_value" ? Value() : Value(std::string(name));
      },
      nullptr, nullptr);
  EXPECT_TRUE(Same(Value(4), v));
  EXPECT_EQ(order, "anull_valuebc");
  // Stops the test before the indexing below could run past the end.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_TRUE(Same(Value("a"), seen[0]));
  EXPECT_TRUE(seen[1].IsNull());
  EXPECT_TRUE(Same(Value("xb"), seen[2]));
  EXPECT_TRUE(Same(Value(1), seen[3]));
  // Nine or more arguments leave the stack buffer.
  e.SetExpr("Collect(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)");
  EXPECT_TRUE(Same(Value(10), e.Evaluate(nullptr, nullptr, nullptr)));
  EXPECT_TRUE(Same(Value(10), seen[9]));
}

// ---- Name resolution in interpreter mode ------------------------------------

struct Recorder {
  // One entry for each hook call, in order. Names that a listed function answers leave no entry,
  // which is how the tests tell the two routes apart.
  std::vector<std::string> calls;
  Value Parameter(std::string_view n) {
    calls.push_back("param " + std::string(n));
    return Value("p:" + std::string(n));
  }
  // Reports only how many arguments came, without evaluating them.
  Value Function(std::string_view n, const CallArguments& args) {
    calls.push_back("func " + std::string(n) + "/" + std::to_string(args.Count()));
    return Value("f:" + std::string(n));
  }
  // Logs itself before it evaluates its arguments, so the entries of hooks called for an argument
  // follow its own.
  Value Object(std::string_view n, const CallArguments& args) {
    calls.push_back("obj " + std::string(n) + "/" + std::to_string(args.Count()));
    // Object hooks get the arguments unevaluated and evaluate them themselves.
    std::string s = "o:" + std::string(n);
    for (size_t i = 0; i < args.Count(); ++i) s += "," + ToText(args.Evaluate(i));
    return Value(s);
  }
};

// Evaluates text with the recorder behind each hook; a false flag passes nullptr instead and so
// takes that step out of the name resolution. The same Expression is used again and again, since
// SetExpr keeps the functions added to it.
Value EvalWith(Expression& e, Recorder& r, std::string_view text, bool param = true, bool func = true,
               bool obj = true) {
  e.SetExpr(text);
  // Named locals, so the callables live until Evaluate has returned.
  auto p = [&](std::string_view n) { return r.Parameter(n); };
  auto f = [&](std::string_view n, const CallArguments& a) { return r.Function(n, a); };
  auto o = [&](std::string_view n, const CallArguments& a) { return r.Object(n, a); };
  return e.Evaluate(param ? Expression::ParameterHook(p) : nullptr, func ? Expression::CallHook(f) : nullptr,
                    obj ? Expression::CallHook(o) : nullptr);
}

// An ordinary function rather than a lambda: it is passed by name and, below, through a hook built
// from its address.
Value PlainParameter(std::string_view name) { return Value("plain:" + std::string(name)); }

TEST(ExpressionTest, HooksMayBePlainFunctions) {
  Expression e("x");
  EXPECT_TRUE(Same(Value("plain:x"), e.Evaluate(PlainParameter, nullptr, nullptr)));
  Expression::ParameterHook hook = &PlainParameter;
  EXPECT_TRUE(Same(Value("plain:x"), e.Evaluate(hook, nullptr, nullptr)));
}

TEST(ExpressionTest, BareNamesResolveInOrder) {
  Expression e;
  e.AddFunction(QSLFunction("Zero", 0, [](std::span<const Value>) { return Value(0); }));
  e.AddFunction(QSLFunction("@Own", 0, [](std::span<const Value>) { return Value("own"); }));
  Recorder r;
  // 1. "@" names go to the object hook with no arguments.
  EXPECT_TRUE(Same(Value("o:@Own"), EvalWith(e, r, "@Own")));
  // Without an object hook an "@" name is looked up like any other.
  EXPECT_TRUE(Same(Value("own"), EvalWith(e, r, "@Own", true, true, false)));
  // No listed function has this name either, so it falls through to the parameter hook.
  EXPECT_TRUE(Same(Value("p:@Other"), EvalWith(e, r, "@Other", true, true, false)));
  // 2. A function of the list is called without arguments.
  EXPECT_TRUE(Same(Value(0), EvalWith(e, r, "Zero")));
  // 3. The parameter hook.
  EXPECT_TRUE(Same(Value("p:x"), EvalWith(e, r, "x")));
  // Zero, and @Own without an object hook, were answered from the function list and so are missing
  // here.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"obj @Own/0", "param @Other", "param x"}));
  // 4. Nothing resolves it.
  try {
    // The call and object hooks are set but are not asked for a bare name without "@".
    EvalWith(e, r, "x + 1", false, true, true);
    FAIL();
  } catch (const QSLException&) {
    FAIL() << "a KovantException of the base kind is expected";
  } catch (const KovantException& ex) {
    EXPECT_EQ(ex.MessageText(), "Could not resolve variable [x]");
  }
  // A builtin that needs arguments fails the count check when named bare.
  EXPECT_EQ(EvalError("1 + rnd"), "Wrong number of parameter (Required: 2, Provided: 0 ) for [rnd] in [1 + rnd]");
  // One that takes any number is called with none.
  EXPECT_EQ(EvalError("SelectRandom"), "SelectRandom: Wrong paramter count!");
}

TEST(ExpressionTest, CallsResolveInOrder) {
  Expression e;
  e.AddFunction(QSLFunction("Twice", 1, [](std::span<const Value> a) { return Multiply(a[0], 2); }));
  Recorder r;
  // The hook evaluates both arguments itself: list goes to the parameter hook and 1 + 2 gives 3.
  EXPECT_TRUE(Same(Value("o:@Length,p:list,3"), EvalWith(e, r, "@Length(list, 1 + 2)")));
  EXPECT_TRUE(Same(Value(8), EvalWith(e, r, "Twice(4)")));
  EXPECT_TRUE(Same(Value("f:Host"), EvalWith(e, r, "Host(1, 2)")));
  // Twice(4) is missing because the function list comes before the call hook.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"obj @Length/2", "param list", "func Host/2"}));
  try {
    // Having an object hook does not help: without "@" the name is not offered to it.
    EvalWith(e, r, "Host()", true, false, true);
    FAIL();
  } catch (const QSLException&) {
    FAIL() << "a KovantException of the base kind is expected";
  } catch (const KovantException& ex) {
    EXPECT_EQ(ex.MessageText(), "Could not resolve function [Host]");
  }
}

TEST(ExpressionTest, EvaluateFunctionChecksNameAndCount) {
  // The count is checked before the function runs, so the handler may index a[0] without a test of
  // its own.
  Expression e("Twice(1, 2)");
  e.AddFunction(QSLFunction("Twice", 1, [](std::span<const Value> a) { return Multiply(a[0], 2); }));
  try {
    e.Evaluate(nullptr, nullptr, nullptr);
    FAIL();
  } catch (const QSLException& ex) {
    EXPECT_EQ(ex.MessageText(), "Wrong number of parameter (Required: 1, Provided: 2 ) for [Twice] in [Twice(1, 2)]");
  }
  e.SetExpr("twice(1)");
  try {
    e.Evaluate(nullptr, nullptr, nullptr);
    FAIL();
  } catch (const KovantException& ex) {
    EXPECT_EQ(ex.MessageText(), "Could not resolve function [twice]") << "names are case-sensitive";
  }
  e.SetExpr("Missing(1) + 1");
  try {
    // Called directly, an unknown name raises a QSLException that quotes the Expression's current
    // text, unlike the plain KovantException for a failed lookup during evaluation.
    e.EvaluateFunction("Missing", CallArguments());
    FAIL();
  } catch (const QSLException& ex) {
    EXPECT_EQ(ex.MessageText(), "Unknow QScript command: Missing in: Missing(1) + 1");
  }
}

TEST(ExpressionTest, AddFunctionKeepsTheFirstWhenLogging) {
  Expression e;
  std::vector<std::string> log;
  // Setting Logging changes what a duplicate does: it is refused with a warning, and the first
  // function stays.
  e.Logging = [&](const std::string& s) { log.push_back(s); };
  e.AddFunction(QSLFunction("F", 0, [](std::span<const Value>) { return Value(1); }));
  e.AddFunction(QSLFunction("F", 0, [](std::span<const Value>) { return Value(2); }));
  EXPECT_EQ(log, (std::vector<std::string>{"Warning: The qsl function F already exists in this context!"}));
  // Six builtins and one F.
  ASSERT_EQ(e.Functions().size(), 7u);
  e.SetExpr("F()");
  EXPECT_TRUE(Same(Value(1), e.Evaluate(nullptr, nullptr, nullptr)));

  // Without Logging the second is appended, and the name can no longer be
  // called.
  Expression quiet("G()");
  quiet.AddFunction(QSLFunction("G", 0, [](std::span<const Value>) { return Value(1); }));
  quiet.AddFunction(QSLFunction("G", 0, [](std::span<const Value>) { return Value(2); }));
  // Six builtins and both G functions: the duplicate is accepted here, and the failure comes only
  // when the name is called.
  EXPECT_EQ(quiet.Functions().size(), 8u);
  try {
    quiet.Evaluate(nullptr, nullptr, nullptr);
    FAIL();
  } catch (const QSLException& ex) {
    EXPECT_EQ(ex.MessageText(), "Ambiguous QScript command: G is registered more than once in: G()");
  }
}

// The name table grows as functions are added: every function stays
// callable by its name and a name registered twice stays ambiguous.
TEST(ExpressionTest, FunctionsStayFoundAsTheTableGrows) {
  Expression e;
  // The duplicate pair goes in first, so the mark that G is ambiguous has to survive all the
  // growth that follows.
  e.AddFunction(QSLFunction("G", 0, [](std::span<const Value>) { return Value(1); }));
  e.AddFunction(QSLFunction("G", 0, [](std::span<const Value>) { return Value(2); }));
  for (int i = 0; i < 60; ++i)
    e.AddFunction(QSLFunction("F" + std::to_string(i), 0, [i](std::span<const Value>) { return Value(i); }));
  for (int i = 0; i < 60; ++i) {
    e.SetExpr("F" + std::to_string(i) + "()");
    EXPECT_TRUE(Same(Value(i), e.Evaluate(nullptr, nullptr, nullptr))) << i;
  }
  e.SetExpr("G()");
  try {
    e.Evaluate(nullptr, nullptr, nullptr);
    FAIL();
  } catch (const QSLException& ex) {
    EXPECT_EQ(ex.MessageText(), "Ambiguous QScript command: G is registered more than once in: G()");
  }
  // The loop ended with F59, so this name must still be unknown in the full table.
  e.SetExpr("F60()");
  EXPECT_THROW(e.Evaluate(nullptr, nullptr, nullptr), KovantException);
}

TEST(ExpressionTest, BuiltinsAreRegisteredInOrder) {
  Expression e;
  std::vector<std::string> names;
  for (const auto& f : e.Functions()) names.push_back(f.ID + "/" + std::to_string(f.Parameter));
  // Each entry is the name and its parameter count, -1 for any number. rnd and Rnd are separate
  // entries because names are case-sensitive. The list sizes checked in the tests on adding
  // functions include these six.
  EXPECT_EQ(names, (std::vector<std::string>{"Print/-1", "String/-1", "rnd/2", "Rnd/2", "Random/2", "SelectRandom/-1"}));
}

TEST(ExpressionTest, PrintNeedsLogging) {
  Expression e("Print('x', 1, true)");
  std::vector<std::string> log;
  // Without Logging the result is an empty text; with it, Print returns the same joined text that
  // it logs.
  EXPECT_TRUE(Same(Value(""), e.Evaluate(nullptr, nullptr, nullptr)));
  e.Logging = [&](const std::string& s) { log.push_back(s); };
  EXPECT_TRUE(Same(Value("x1True"), e.Evaluate(nullptr, nullptr, nullptr)));
  e.SetExpr("Print");
  // Named bare, Print is called with no arguments and logs an empty line.
  EXPECT_TRUE(Same(Value(""), e.Evaluate(nullptr, nullptr, nullptr)));
  EXPECT_EQ(log, (std::vector<std::string>{"x1True", ""}));
  // With Logging unset the arguments are still evaluated (once), but nothing
  // is printed.
  e.Logging = nullptr;
  int reads = 0;
  e.SetExpr("Print(a)");
  EXPECT_TRUE(Same(Value(""), e.Evaluate(
                                  [&](std::string_view) {
                                    ++reads;
                                    return Value(1);
                                  },
                                  nullptr, nullptr)));
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(log.size(), 2u);
}

// ---- Random builtins ------------------------------------------------------------

TEST(ExpressionTest, RandomStaysInsideItsRange) {
  Expression e("rnd(0, 1)");
  for (int i = 0; i < 2000; ++i) {
    const Value v = e.Evaluate(nullptr, nullptr, nullptr);
    ASSERT_EQ(v.Kind(), ValueKind::Single);
    ASSERT_GE(v.AsSingle(), 0.0f);
    ASSERT_LT(v.AsSingle(), 1.0f);
  }
  for (const char* name : {"Rnd", "Random"}) {
    // Singles near 37 are 2^-18 apart, much coarser than near 0, so rounding up to the bound is
    // more likely with this range.
    e.SetExpr(std::string(name) + "(36.5, 37.5)");
    for (int i = 0; i < 200; ++i) {
      const float v = e.Evaluate(nullptr, nullptr, nullptr).AsSingle();
      ASSERT_GE(v, 36.5f);
      ASSERT_LT(v, 37.5f);
    }
  }
  // With equal bounds the bound itself comes back, although the upper bound is otherwise excluded.
  // The text '2' is converted first.
  e.SetExpr("rnd('2', 2)");
  EXPECT_TRUE(Same(Value(2.0f), e.Evaluate(nullptr, nullptr, nullptr)));
}

// The draws closest to 1 round to 1 in single precision, and a sum can round
// up to the bound; the result is held below the upper bound.
TEST(ExpressionTest, RandomNeverReachesTheUpperBound) {
  // 1 - 2^-40 is exact in a double, but a single has only 24 significant bits and rounds it to 1.
  const double almostOne = 1.0 - 0x1.0p-40;  // 1.0f as a single
  ASSERT_EQ(static_cast<float>(almostOne), 1.0f);
  EXPECT_EQ(RandomBetween(0, 1, almostOne), std::nextafter(1.0f, 0.0f));
  // 1 + (1 - 2^-24) lies halfway between the last single below 2 and 2.
  EXPECT_EQ(RandomBetween(1, 2, 1.0 - 0x1.0p-24), std::nextafter(2.0f, 0.0f));
  EXPECT_EQ(RandomBetween(1, 2, almostOne), std::nextafter(2.0f, 0.0f));
  // With reversed bounds the draw runs down from 2 towards 1, so it is held just above 1 instead
  // of just below.
  EXPECT_EQ(RandomBetween(2, 1, almostOne), std::nextafter(1.0f, 2.0f));
  EXPECT_EQ(RandomBetween(1, 2, 0.0), 1.0f);
  // Equal bounds leave no room to step back, so the hold must not apply here.
  EXPECT_EQ(RandomBetween(1, 1, almostOne), 1.0f);
  EXPECT_EQ(RandomBetween(0, 10, 0.25), 2.5f);
}

TEST(ExpressionTest, SelectRandomScaleFollowsTheSmallestWeight) {
  struct Case {
    double smallest, scale;
  };
  // For weights from 0.0001 up, the scale lifts the smallest one above 1 and to 10 at most: 0.5 *
  // 10 is 5, 0.1 * 100 is 10. An exact power of ten takes the larger step, so 1 gives 10. Smaller
  // weights, zero, negatives and NaN fall back to 1.
  const Case cases[] = {{2, 1},     {1, 10},     {1.5, 1},    {0.5, 10},      {0.1, 100},   {0.01, 1000},
                        {0.001, 10000}, {0.0001, 100000}, {0.00001, 1}, {0, 1}, {-3, 1}, {NAN, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.smallest);
    EXPECT_EQ(SelectRandomScale(c.smallest), c.scale);
  }
}

// Each draw r = k / size picks the k-th entry of the pool the counts describe.
TEST(ExpressionTest, SelectRandomPicksLikeThePool) {
  struct Case {
    std::vector<double> weights;
    std::vector<int> pool;  // the pair of each pool entry, in order
  };
  // With 0.15 and 0.5 the scale is 10, and the counts are 1.5, taken as 2, and 5. 0.00001 gets
  // scale 1 and still one entry, so a tiny weight can win; weights of 0 or less get none, but
  // their pairs keep their index.
  const Case cases[] = {
      {{1, 3}, {}},  // 10 x 0 then 30 x 1, filled below
      {{2, 3}, {0, 0, 1, 1, 1}},
      {{0.15, 0.5}, {0, 0, 1, 1, 1, 1, 1}},
      {{0, 2, -1, 2}, {1, 1, 3, 3}},
      {{0.00001, 1}, {0, 1}},
  };
  for (const auto& c : cases) {
    std::vector<int> pool = c.pool;
    // The empty pool stands for the weights 1 and 3 at scale 10.
    if (pool.empty()) {
      pool.assign(10, 0);
      pool.insert(pool.end(), 30, 1);
    }
    SCOPED_TRACE(pool.size());
    for (size_t k = 0; k < pool.size(); ++k) {
      // Aims at the middle of entry k, away from the borders where rounding could pick a
      // neighbour: with 5 entries, k = 2 gives 0.5.
      const double r = (static_cast<double>(k) + 0.5) / static_cast<double>(pool.size());
      EXPECT_EQ(SelectRandomPick(c.weights, r), static_cast<size_t>(pool[k])) << k;
    }
    // The largest draw below 1 must still land on the last entry and not past it.
    EXPECT_EQ(SelectRandomPick(c.weights, std::nextafter(1.0, 0.0)), static_cast<size_t>(pool.back()));
  }
  const std::vector<double> none = {0, -1}, huge = {1e300, 1};
  // Failures come back as numbers no pair can have: for two weights, 2 when none is above 0 and 3
  // when they are too large. A caller must check for both before using the result as an index.
  EXPECT_EQ(SelectRandomPick(none, 0.5), 2u);
  EXPECT_EQ(SelectRandomPick(huge, 0.5), 3u);
}

TEST(ExpressionTest, SelectRandomScalesAndDrawsByCounts) {
  // (1, 'a', 3, 'b'): scale 10, 10 entries of 'a' and 30 of 'b', so 'a' a
  // quarter of the time.
  Expression e("SelectRandom(1, 'a', 3, 'b')");
  std::map<std::string, int> seen;
  for (int i = 0; i < 4000; ++i) seen[ToText(e.Evaluate(nullptr, nullptr, nullptr))]++;
  EXPECT_EQ(seen.size(), 2u);
  // About 1000 of 4000 draws are expected, with a standard deviation near 27, so the margin is
  // more than four deviations.
  EXPECT_NEAR(seen["a"], 1000, 120);
  // Draws follow the generator: the same seed gives the same picks.
  Expression::ResetRandom(5);
  std::vector<std::string> first;
  for (int i = 0; i < 20; ++i) first.push_back(ToText(e.Evaluate(nullptr, nullptr, nullptr)));
  Expression::ResetRandom(5);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(first[i], ToText(e.Evaluate(nullptr, nullptr, nullptr)));

  // Huge weights no longer build a pool of millions of entries; weights of
  // 0 or less never win.
  e.SetExpr("SelectRandom(1000000000, 'big', 0, 'never', -1, 'never', 1, 'small')");
  for (int i = 0; i < 200; ++i) EXPECT_NE(ToText(e.Evaluate(nullptr, nullptr, nullptr)), "never");
  // Values of any kind, null included; weights may be texts of numbers.
  e.SetExpr("SelectRandom('2', null_value)");
  EXPECT_TRUE(e.Evaluate([](std::string_view) { return Value(); }, nullptr, nullptr).IsNull());
}

TEST(ExpressionTest, FloatConvertsThroughDouble) {
  EXPECT_EQ(Expression::FLOAT(Value(2)), 2.0f);
  EXPECT_EQ(Expression::FLOAT(Value(0.1)), 0.1f);
  EXPECT_EQ(Expression::FLOAT(Value("2.5")), 2.5f);
  EXPECT_EQ(Expression::FLOAT(Value(true)), 1.0f);
  EXPECT_EQ(Expression::FLOAT(Value(Dec("1.25"))), 1.25f);
  // A number too large for a single becomes infinity rather than an error; null and texts that are
  // no number throw.
  EXPECT_EQ(Expression::FLOAT(Value(1e300)), INFINITY);
  EXPECT_THROW(Expression::FLOAT(Value()), QSLException);
  EXPECT_THROW(Expression::FLOAT(Value("x")), QSLException);
}

// ---- Case mode ----------------------------------------------------------------------

TEST(ExpressionTest, CaseModeReadsPatientValues) {
  MapCaseValues patient;
  // The names @Odd and Print clash on purpose with the object prefix and a builtin.
  patient.values = {{"Temperature", Value(38.4f)}, {"Gender", Value("m\xC3\xA4nnlich")}, {"@Odd", Value(1.0f)},
                    {"Print", Value(5.0f)}};
  struct Case {
    const char* text;
    Value value;
  };
  // In case mode a patient's value comes before a builtin of the same name, so Print + 1 is 6, the
  // reverse of the order with hooks. Temperature == 38.4 holds although 38.4f widened to a double
  // is about 38.4000015. A missing value reads as null, which && takes as false.
  const Case cases[] = {
      {"Temperature > 38", Value(true)},
      {"38 == Temperature", Value(false)},
      {"Temperature == 38.4", Value(true)},
      {"Temperature >= 38.4 && Temperature <= 38.4", Value(true)},
      {"Gender == 'm\xC3\xA4nnlich'", Value(true)},
      {"@Odd == 1", Value(true)},
      {"Print + 1", Value(6.0f)},
      {"String('T=', Temperature)", Value("T=38.4")},
      {"Missing", Value()},
      {"Missing && true", Value(false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Expression e(c.text);
    EXPECT_TRUE(Same(c.value, e.Evaluate(patient)));
  }
  // A missing value compares null and fails.
  Expression missing("Missing > 1");
  EXPECT_THROW(missing.Evaluate(patient), QSLException);
  // With Logging set a missing name fails at once.
  missing.Logging = [](const std::string&) {};
  try {
    missing.Evaluate(patient);
    FAIL();
  } catch (const QSLException& ex) {
    EXPECT_EQ(ex.MessageText(), "Could not evalute parameter: Missing");
    EXPECT_EQ(ex.QSLCode(), std::string());
  }
  // Only the builtins can be called.
  Expression call("Host(1)");
  try {
    call.Evaluate(patient);
    FAIL();
  } catch (const QSLException& ex) {
    EXPECT_EQ(ex.MessageText(), "Unknow QScript command: Host in: Host(1)");
  }
  // The value can be read as @Odd, but a name with arguments is not looked up among the patient's
  // values.
  Expression at("@Odd(1)");
  EXPECT_THROW(at.Evaluate(patient), QSLException);
}

// ---- Nesting, cache and threads --------------------------------------------------------

TEST(ExpressionTest, NestedEvaluationsFailInsteadOfOverflowingTheStack) {
  // A host function that evaluates its own statement again: unbounded
  // recursion through the host.
  Expression e("Again() + 1");
  int depth = 0;
  // FromInvoker takes a handler that gets the call's arguments unevaluated, here none.
  e.AddFunction(QSLFunction::FromInvoker("Again", 0, [&](const CallArguments&) {
    ++depth;
    Expression inner("Again() + 1");
    // Each level has a new Expression with a function list of its own, so Again is copied in from
    // e. The handler refers to e and depth, which must outlive the whole recursion.
    inner.AddFunction(*std::find_if(e.Functions().begin(), e.Functions().end(),
                                    [](const QSLFunction& f) { return f.ID == "Again"; }));
    return inner.Evaluate(nullptr, nullptr, nullptr);
  }));
  try {
    e.Evaluate(nullptr, nullptr, nullptr);
    FAIL();
  } catch (const QSLException& ex) {
    EXPECT_EQ(ex.MessageText(), "The evaluation is nested too deeply (more than 2048 levels)");
  }
  // depth counts host calls, not nesting levels. The range shows that the recursion really went
  // deep and was stopped before it made as many calls as there are levels.
  EXPECT_GT(depth, 100);
  EXPECT_LT(depth, Nesting::kLimit);
  // Every level must be given back while the exception unwinds; otherwise later evaluations would
  // start with less room.
  EXPECT_EQ(Nesting::Current(), 0);
}

TEST(ExpressionTest, StatementsAreParsedOncePerText) {
  auto& cache = StatementCache::Instance();
  Expression a("1 + 2"), b("1 + 2");
  // The pointers are compared, so this checks that both share one tree and not merely equal ones.
  EXPECT_EQ(a.Tree().get(), b.Tree().get());
  auto stats = cache.GetStats();
  // The constructors do the lookups: a misses and parses, b hits. Reading Tree() adds nothing to
  // the counts.
  EXPECT_EQ(stats.misses, 1u);
  EXPECT_EQ(stats.hits, 1u);
  // Replaces only b's tree; the shared one stays as it is for a.
  b.SetExpr("1 + 3");
  EXPECT_NE(a.Tree().get(), b.Tree().get());
  EXPECT_EQ(a.Code(), "1 + 2");
  EXPECT_EQ(b.Code(), "1 + 3");
}

TEST(ExpressionTest, SetTreeTakesAParsedStatementWithoutTheCache) {
  auto& cache = StatementCache::Instance();
  Expression e;
  const auto tree = SyntaxTree::Parse("x * 2");
  e.SetTree(tree);
  EXPECT_EQ(e.Tree().get(), tree.get());
  EXPECT_EQ(e.Code(), "x * 2");
  EXPECT_TRUE(Same(Value(6), e.Evaluate([](std::string_view) { return Value(3); }, nullptr, nullptr)));
  // The tree went straight into the Expression, so its text must not turn up in the cache.
  EXPECT_EQ(cache.Find("x * 2"), nullptr);
  // A tree of a syntax error fails when evaluated, as SetExpr of its text.
  e.SetTree(SyntaxTree::Parse("1 +"));
  EXPECT_THROW((void)e.Evaluate(nullptr, nullptr, nullptr), QSLException);
  EXPECT_THROW(e.SetTree(nullptr), platform::ArgumentNullException);
  // The refused null left the former tree in place.
  EXPECT_EQ(e.Code(), "1 +");
  // A hook that sets another tree while the walk runs leaves the walk's
  // tree in place.
  Expression outer;
  outer.SetTree(SyntaxTree::Parse("y + 1"));
  const Value v = outer.Evaluate(
      [&](std::string_view) {
        // The running walk has to keep its own hold on the tree, since this call drops the one the
        // Expression had.
        outer.SetTree(SyntaxTree::Parse("'other'"));
        return Value(1);
      },
      nullptr, nullptr);
  // 1 + 1 from the old tree; the new text shows only in Code() and in later evaluations.
  EXPECT_TRUE(Same(Value(2), v));
  EXPECT_EQ(outer.Code(), "'other'");
}

TEST(ExpressionTest, TheCacheStaysBounded) {
  auto& cache = StatementCache::Instance();
  // At most 64 entries and 1 MiB.
  cache.SetLimits(64, 1u << 20);
  // Cached before the loop and not looked up again, so it is among the entries pushed out.
  Expression kept("'kept' + 1");
  for (int i = 0; i < 1000; ++i) {
    Expression e("x + " + std::to_string(i));
    ASSERT_TRUE(Same(Value(i + 1), e.Evaluate([](std::string_view) { return Value(1); }, nullptr, nullptr)));
  }
  auto stats = cache.GetStats();
  EXPECT_LE(stats.entries, 64u);
  // 1001 different texts went in and at most 64 remain, so at least 937 were evicted.
  EXPECT_GE(stats.evictions, 1000u - 64u);
  // An evicted tree lives on in the Expression that holds it.
  EXPECT_TRUE(Same(Value("kept1"), kept.Evaluate(nullptr, nullptr, nullptr)));
  EXPECT_EQ(cache.Find("'kept' + 1"), nullptr);
  // The byte bound holds too; a tree larger than a quarter of it is not kept.
  cache.SetLimits(1000, 64u << 10);
  // A quarter of 64 KiB is 16384 bytes, so 20000 characters alone are over it.
  Expression big("'" + std::string(20000, 'x') + "'");
  EXPECT_EQ(cache.Find(big.Code()), nullptr);
  EXPECT_LE(cache.GetStats().bytes, 64u << 10);
  // Being refused by the cache does not matter to the Expression, which holds the tree itself.
  EXPECT_EQ(ToText(big.Evaluate(nullptr, nullptr, nullptr)).size(), 20000u);
  // A syntax error is cached with its text.
  Expression bad("1 +");
  EXPECT_NE(cache.Find("1 +"), nullptr);
  // The entry holds the failed parse, so the same bad text need not be parsed again.
  EXPECT_FALSE(cache.Find("1 +")->Ok());
}

TEST(ExpressionTest, SharedTreesEvaluateOnManyThreads) {
  // Far fewer entries than the texts in use, so eviction goes on all the time.
  StatementCache::Instance().SetLimits(16, 1u << 20);
  std::vector<std::thread> threads;
  // One counter for each thread, sized before any thread starts, so no lock is needed and no
  // element moves.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &failures] {
      MapCaseValues patient;
      patient.values = {{"HR", Value(static_cast<float>(60 + t))}};
      for (int i = 0; i < 400; ++i) {
        // A few shared texts and some of the thread's own, so that the
        // cache evicts while other threads read.
        Expression e(i % 2 ? std::string("String('t', HR) + 'x'") : "HR + " + std::to_string(t * 1000 + i));
        const Value v = e.Evaluate(patient);
        const bool ok = i % 2 ? ToText(v) == "t" + std::to_string(60 + t) + "x"
                              : v.AsSingle() == static_cast<float>(60 + t + t * 1000 + i);
        if (!ok) ++failures[static_cast<size_t>(t)];
      }
    });
  }
  // All threads must have ended before their counters are read.
  for (auto& th : threads) th.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
}  // namespace qsl
