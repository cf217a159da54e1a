// The function lists of interpreters: which of a host function, a builtin,
// a script's function and a variable of one name a statement reaches, in
// every order of definition, and that interpreters and stack levels that
// share a list still see only their own functions.

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "scripting/qsl/tests/InterpreterTestSupport.h"

namespace {

using qsl::Value;
using qsl::testing::Harness;
using qsl::testing::Text;
using qsl::testing::Unit;
using qsl::testing::Unwrapped;

// The value of the unit's last statement as text, or "error: " + the
// unwrapped message of its failure.
std::string Outcome(Harness& h, const std::string& script) {
  try {
    return Text(h.Run(Unit(script)));
  } catch (const platform::Exception& e) {
    return "error: " + Unwrapped(e.MessageText());
  }
}

// One name defined as several kinds. `hostFirst` registers the host
// function "X" (answering 'host') before the script runs; the script may
// call "Reg()", which registers it during the run instead. "Builtin" names
// are registered as host functions too, which leaves the builtin in place.
struct ShadowCase {
  const char* name;
  std::vector<std::string> hostBefore;  // names registered as host functions first
  std::string script;
  std::string expected;
  std::vector<std::string> log;
};

const std::string kWarnX = "Warning: The qsl function X already exists in this context!";

const ShadowCase kShadowCases[] = {
    {"host alone, bare", {"X"}, "X", "host", {}},
    {"host alone, call", {"X"}, "X()", "host", {}},
    {"host alone, Call", {"X"}, "Call('X')", "error: Calling [X] failed", {}},
    {"host alone, VarExisting", {"X"}, "VarExisting('X')", "False", {}},
    {"variable alone", {}, "Var('X','var');X", "var", {}},
    {"host then variable, bare", {"X"}, "Var('X','var');X", "host", {}},
    {"host then variable, call", {"X"}, "Var('X','var');X()", "host", {}},
    {"host then variable, Call", {"X"}, "Var('X','var');Call('X')", "var", {}},
    {"variable then host, bare", {}, "Var('X','var');Reg();X", "host", {}},
    {"variable then host, Call", {}, "Var('X','var');Reg();Call('X')", "var", {}},
    {"variable then host, VarExisting", {}, "Var('X','var');Reg();VarExisting('X')", "True", {}},
    {"host twice", {"X", "X"}, "X()", "host", {kWarnX}},
    {"host during the run twice", {"X"}, "Reg();X()", "host", {kWarnX}},
    {"user function alone", {}, "Func('X',0,{'user'});X()", "user", {}},
    {"host then user function, call", {"X"}, "Func('X',0,{'user'});X()", "host", {}},
    {"host then user function, bare", {"X"}, "Func('X',0,{'user'});X", "host", {}},
    {"user function then host", {}, "Func('X',0,{'user'});Reg();X()", "host", {}},
    {"user function, then a variable of its name", {}, "Func('X',0,{'user'});Var('X','var');X",
     "user", {}},
    {"variable, then a user function of its name", {}, "Var('X','var');Func('X',0,{'user'});X", "user", {}},
    {"block named by a variable", {}, "Var('X',{'block'});Call(X)", "block", {}},
    {"variable of a builtin's name, bare", {}, "Var('LB','v');LB", "\n", {}},
    {"variable of a builtin's name, Call", {}, "Var('LB','v');Call('LB')", "v", {}},
    {"variable of an evaluator builtin's name", {}, "Var('String','v');String", "", {}},
    {"user function of a builtin's name", {}, "Func('TAB',0,{'user'});TAB()", "\t", {}},
    {"host of a builtin's name", {"LB"}, "LB()", "\n",
     {"Warning: The qsl function LB already exists in this context!"}},
    {"host of an evaluator builtin's name", {"Print"}, "Print('p')", "p",
     {"Warning: The qsl function Print already exists in this context!", "p"}},
    {"nested block sees the host", {}, "If(true,{Reg()});If(true,{If(true,{X()})})", "host", {}},
    {"nested block, variable of the outer level", {}, "Var('X','outer');If(true,{X})", "outer", {}},
    {"nested block, inner variable wins", {}, "Var('X','outer');If(true,{Var('X','inner');X})", "inner", {}},
    {"nested block, host over both", {"X"}, "Var('X','outer');If(true,{Var('X','inner');X})", "host", {}},
    {"unknown name", {}, "Y", "error: Could not resolve [Y]. QSL functions: \n", {"Could not resolve [Y]. QSL functions: \n"}},
};

class Shadowing : public ::testing::TestWithParam<ShadowCase> {};

TEST_P(Shadowing, TheNameReachesWhatItReachedBefore) {
  const ShadowCase& c = GetParam();
  Harness h;
  const auto add = [&](const std::string& name) {
    h.in->AddFunction(QSLFunction(name, -1, [](std::span<const Value>) { return Value("host"); }));
  };
  h.in->AddFunction(QSLFunction("Reg", 0, [&](std::span<const Value>) {
    add("X");
    return Value();
  }));
  for (const std::string& name : c.hostBefore) add(name);
  EXPECT_EQ(Outcome(h, c.script), c.expected);
  EXPECT_EQ(h.log, c.log);
  // A second interpreter of the same vocabulary but no host "X" is not
  // touched by the first one's list.
  Harness other;
  EXPECT_EQ(Outcome(other, "VarIfNotExisting('X','own');X"), "own");
}

INSTANTIATE_TEST_SUITE_P(Names, Shadowing, ::testing::ValuesIn(kShadowCases),
                         [](const ::testing::TestParamInfo<ShadowCase>& param) {
                           std::string name;
                           for (const char* p = param.param.name; *p; ++p)
                             name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                           return name;
                         });

// One function made once and registered in several interpreters answers
// for the interpreter that calls it, on every way a statement reaches it.
TEST(CallerContext, ASharedFunctionServesTheInterpreterThatCallsIt) {
  static const QSLFunction who = QSLFunction::FromCaller("Who", 0, [](void* caller, std::span<const Value>) {
    return Value(static_cast<Interpreter*>(caller)->Interpreter_ID());
  });
  Harness a("A"), b("B");
  a.in->AddFunction(who);
  b.in->AddFunction(who);
  const char* const scripts[] = {"Who()", "String(Who(), '')", "If(true, {If(true, {Who()})})",
                                 "Var('f', {Who()}); Call(f)"};
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    for (int run = 0; run < 2; ++run) {  // the second run takes the bound statements
      EXPECT_EQ(Outcome(a, script), "A");
      EXPECT_EQ(Outcome(b, script), "B");
    }
  }
  EXPECT_TRUE(a.in->ExtFunctionExisting("Who"));
  EXPECT_FALSE(a.in->ExtFunctionExisting("Print"));
}

}  // namespace
