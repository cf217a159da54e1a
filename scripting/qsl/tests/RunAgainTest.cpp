// A unit that runs again keeps its statements' trees and their names bound
// to the function list, and makes a statement that is one call of a
// builtin or host function without walking its tree. Whatever path a run
// takes, it gives what the first run gave: the value, or the failure with
// its message, its statement and its inner error.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "scripting/qsl/tests/InterpreterTestSupport.h"

namespace {

using namespace qsl::testing;
using qsl::Value;

// An interpreter with a few host functions.
std::shared_ptr<Interpreter> Host() {
  auto in = std::make_shared<Interpreter>("T");
  in->AddFunction(QSLFunction("Twice", 1, [](std::span<const Value> a) { return qsl::Multiply(a[0], Value(2)); }));
  in->AddFunction(QSLFunction("Bad", 0, [](std::span<const Value>) -> Value { throw std::runtime_error("bad"); }));
  in->AddFunction(QSLFunction("Join", -1, [](std::span<const Value> a) {
    std::string out;
    for (const Value& v : a) out += (out.empty() ? "" : "|") + qsl::ToText(v);
    return Value(out);
  }));
  return in;
}

// The value as text, or the failure: its message, its statement and the
// message of its inner error.
std::string Outcome(Interpreter& in, const Ptr<QSLCode>& unit) {
  try {
    return Text(in.Run(unit));
  } catch (const QSLException& e) {
    std::string out = "failed: " + e.MessageText() + " @ " + e.QSLCode().value_or("-");
    if (e.InnerException()) out += " <- " + e.InnerException()->MessageText();
    return out;
  }
}

struct Case {
  std::string script;
  std::string outcome;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.script; }

class RunAgain : public ::testing::TestWithParam<Case> {};

TEST_P(RunAgain, GivesWhatTheFirstRunGave) {
  const auto in = Host();
  const auto unit = Unit(GetParam().script);
  // From the third run on, the statements are kept and bound.
  for (int run = 1; run <= 4; ++run) EXPECT_EQ(Outcome(*in, unit), GetParam().outcome) << "run " << run;
}

const std::string kWrap = "failed: QSL interpreter caught an exception:\n";

INSTANTIATE_TEST_SUITE_P(
    Statements, RunAgain,
    ::testing::Values(
        Case{"Twice(Twice(3))", "12"},
        // Literals only, handed on as the tree holds them.
        Case{"Join(1, 'b', true)", "1|b|True"},
        // Evaluated and literal arguments, left to right.
        Case{"Join(1 + 1, 'a', Call(5), null)", "2|a||"},
        // More arguments than the evaluator keeps on its stack.
        Case{"Join(1, 2, 3, 4, 5, 6, 7, 8, 9)", "1|2|3|4|5|6|7|8|9"},
        Case{"If(1 == 1, {'yes'}, {'no'})", "yes"},
        Case{"LB()", "\n"},
        // Statements of one literal or one name of the scope.
        Case{"1; 'text'", "text"},
        Case{"VarIfNotExisting('v', 4); v", "4"},
        Case{"null", ""},
        Case{"missing", kWrap +
                            "Could not resolve [missing]. QSL functions: \n @ missing <- Could not resolve "
                            "[missing]. QSL functions: \n"},
        // The count is checked before anything is evaluated.
        Case{"Twice(1, Bad())", kWrap +
                                    "Wrong number of parameter (Required: 1, Provided: 2 ) for [Twice] in "
                                    "[Twice(1, Bad())] @ Twice(1, Bad()) <- Wrong number of parameter "
                                    "(Required: 1, Provided: 2 ) for [Twice] in [Twice(1, Bad())]"},
        // A failing argument: the function is not called, the argument
        // evaluated before it is dropped.
        Case{"Join('x' + 'y', Bad())", kWrap + "bad @ Join('x' + 'y', Bad()) <- bad"},
        // A call inside an argument quotes the statement.
        Case{"Join(rnd(1), 2)", kWrap +
                                    "Wrong number of parameter (Required: 2, Provided: 1 ) for [rnd] in "
                                    "[Join(rnd(1), 2)] @ Join(rnd(1), 2) <- Wrong number of parameter "
                                    "(Required: 2, Provided: 1 ) for [rnd] in [Join(rnd(1), 2)]"}));

// An argument that gives the evaluator a function: the arguments after it
// find that function, not the unit's variable of that name.
TEST(RunAgainChanges, AnArgumentThatAddsAFunctionIsSeenByTheArgumentsAfterIt) {
  const auto in = Host();
  int calls = 0;
  in->AddFunction(QSLFunction::FromInvoker("GrowAtThird", 0, [&calls](const qsl::CallArguments& args) {
    if (++calls == 3) args.Owner()->AddFunction(QSLFunction("w", 0, [](std::span<const Value>) { return Value(7); }));
    return Value(0);
  }));
  const auto unit = Unit("VarIfNotExisting('w', 1); Join(w, GrowAtThird(), w)");
  EXPECT_EQ(Outcome(*in, unit), "1|0|1");
  EXPECT_EQ(Outcome(*in, unit), "1|0|1");
  EXPECT_EQ(Outcome(*in, unit), "1|0|7");
  EXPECT_EQ(Outcome(*in, unit), "7|0|7");
}

// An argument that gives the evaluator so many functions that its list is
// laid out anew: the call made after the arguments is still the one the
// statement named, a host function as well as a builtin.
TEST(RunAgainChanges, AnArgumentThatGrowsTheListLeavesTheCallItsFunction) {
  const auto in = Host();
  int calls = 0;
  in->AddFunction(QSLFunction::FromInvoker("GrowAtThird", 0, [&calls](const qsl::CallArguments& args) {
    if (++calls == 3 || calls == 7)
      for (int i = 0; i < 64; ++i)
        args.Owner()->AddFunction(QSLFunction("g" + std::to_string(calls) + "_" + std::to_string(i), 0,
                                              [](std::span<const Value>) { return Value(0); }));
    return Value(2);
  }));
  const auto host = Unit("Join(GrowAtThird(), 'x')");
  const auto builtin = Unit("If(GrowAtThird() == 2, {'yes'}, {'no'})");
  for (int run = 1; run <= 4; ++run) EXPECT_EQ(Outcome(*in, host), "2|x") << "run " << run;
  for (int run = 1; run <= 4; ++run) EXPECT_EQ(Outcome(*in, builtin), "yes") << "run " << run;
}

// A remembered name gives what its slot holds at the read: another
// function put into the slot, or another unit given to the function in it,
// is read as such, though neither changes the scope's tables. The functions
// and units replaced are held on, so that a read of them would give their
// old value rather than fail.
TEST(RunAgainChanges, AReadSeesTheFunctionAndUnitInTheSlotNow) {
  const auto in = Host();
  Interpreter* self = in.get();
  Ptr<RuntimeFunction> held;
  std::vector<Ptr<QSLCode>> replaced;
  // While the function is held, SetVar puts a new variable into its slot.
  in->AddFunction(QSLFunction("Hold", 0, [self, &held](std::span<const Value>) {
    held = self->Stack.GetQSLFunction("a");
    return Value("h");
  }));
  in->AddFunction(QSLFunction("Recode", 0, [self, &replaced](std::span<const Value>) {
    const Ptr<RuntimeFunction> f = self->Stack.GetQSLFunction("a");
    replaced.push_back(f->Code);
    f->Code = Unit("8");
    return Value("r");
  }));
  const auto unit =
      Unit("VarIfNotExisting('a', 1); SetVar('a', 1); Join(a, a, Hold(), SetVar('a', 2), a, Recode(), a, Call('a'))");
  for (int run = 1; run <= 4; ++run) EXPECT_EQ(Outcome(*in, unit), "1|1|h|2|2|r|8|8") << "run " << run;
}

}  // namespace
