// Evaluating a statement whose tree is already held allocates nothing when
// its values are numbers and booleans: this program counts every call of the
// global operator new while such evaluations run.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include "scripting/qsl/Expression.h"
#include "scripting/qsl/Interpreter.h"

#include "scripting/qsl/tests/alloc/CountingNew.h"

namespace {

using qsl::Value;

class Patient : public qsl::ICaseValues {
public:
  std::map<std::string, Value, std::less<>> values{
      {"Temperature", Value(38.6f)}, {"HeartRate", Value(112.0f)}, {"SpO2", Value(93.0f)}, {"Systolic", Value(95.0f)}};
  bool TryGetValue(std::string_view id, Value& out) const override {
    auto it = values.find(id);
    if (it == values.end()) return false;
    out = it->second;
    return true;
  }
};

long AllocationsOf(int times, const std::function<void()>& f) {
  f();  // warm: parse, first lookups
  const long before = qsl::testing::AllocationCount();
  for (int i = 0; i < times; ++i) f();
  return qsl::testing::AllocationCount() - before;
}

TEST(AllocationTest, CachedStatementsOfNumbersAndBooleansAllocateNothing) {
  Patient patient;
  const char* caseTexts[] = {
      "Temperature > 38.5 && HeartRate < 120 && SpO2 >= 90 && Systolic > 90",
      "(HeartRate * 2 + Systolic - 10) / 3 % 7",
      "Temperature >= 38 ? rnd(1, 2) : SelectRandom(1, 2, 3, 4)",
      "!(SpO2 < 90) || ~3 & 7 << 1 == 0",
      "-Systolic + 2147483647 * 2",
  };
  for (const char* text : caseTexts) {
    SCOPED_TRACE(text);
    Expression e(text);
    EXPECT_EQ(AllocationsOf(1000, [&] { (void)e.Evaluate(patient); }), 0);
  }

  // Interpreter mode with a host function and a parameter hook.
  Expression e("Max(HeartRate, 100) + Limit * 2 > 10 && Max(1, 2) == 2");
  e.AddFunction(QSLFunction("Max", 2, [](std::span<const Value> a) {
    return qsl::Compare(qsl::BinaryOp::Greater, a[0], a[1]) ? a[0] : a[1];
  }));
  auto parameters = [&](std::string_view name) -> Value {
    Value v;
    return patient.TryGetValue(name, v) ? v : Value(3);
  };
  EXPECT_EQ(AllocationsOf(1000, [&] { (void)e.Evaluate(parameters, nullptr, nullptr); }), 0);

  // Setting a text seen before is a cache hit without allocation too.
  Expression again("Temperature > 38.5");
  EXPECT_EQ(AllocationsOf(1000,
                          [&] {
                            again.SetExpr("Temperature > 38.5");
                            (void)again.Evaluate(patient);
                          }),
            0);
}

// The same after more warm runs: a unit keeps its statement trees from its
// second run on, an interpreter the form of a template from its second
// expansion on.
long AllocationsOfWarmed(int times, const std::function<void()>& f) {
  for (int i = 0; i < 4; ++i) f();
  return AllocationsOf(times, f);
}

// Whole scripts: what a case runs every game second, a variable read, a
// host call with numbers, and setting variables to numbers and truth
// values allocate nothing once the units ran; a text template allocates its
// result text only.
TEST(AllocationTest, ScriptRunsOfNumbersAndBooleansAllocateNothing) {
  Interpreter in("KOVANT");
  in.AddFunction(QSLFunction("Host", 2, [](std::span<const Value> a) { return qsl::Add(a[0], a[1]); }));
  in.AddFunction(QSLFunction("Temp", 0, [](std::span<const Value>) { return Value(38.5); }));
  auto variables = std::make_shared<QSLCode>(std::string("y"));
  variables->qsl_functions.Add("y", std::make_shared<RuntimeFunction>(0, std::make_shared<QSLCode>(std::string("5"))));
  const char* scripts[] = {
      "VarIfNotExisting('c', 1000000);If(c == 0, {true}, {SetVar('c', c - 1); false;});",
      "VarIfNotExisting('n', 0.5);SetVar('n', n * 2 + 1);n",
      "VarIfNotExisting('b', true);SetVar('b', !b);b",
      "VarIfNotExisting('s', 'Text');SetVar('s', s);s",
      "Host(1, 2) + Host(2.5, Temp())",
  };
  for (const char* text : scripts) {
    SCOPED_TRACE(text);
    auto unit = std::make_shared<QSLCode>(std::string(text));
    EXPECT_EQ(AllocationsOfWarmed(1000, [&] { (void)in.Run(unit); }), 0);
  }
  EXPECT_EQ(AllocationsOfWarmed(1000, [&] { (void)in.Run(variables); }), 0);

  // A result text too long for the string's own room is one allocation.
  const Str text = std::string("Temperatur: {Temp()} Grad, Puls {Host(100, 12)} pro Minute");
  EXPECT_EQ(AllocationsOfWarmed(1000, [&] { (void)in.ParseString(text, false); }), 1000);
}

}  // namespace
