/*
 * Checks the operators of the script language at the level of single calls, without running a
 * script. Most tests walk a table of cases: Attempt runs the operation and turns its outcome into
 * a value or an error message, which is then compared with the table. The arithmetic kinds are
 * covered by crossing the operands in kOperands with the grids in kMatrices, so the order of those
 * two tables has to agree. One test compares the inline paths with the general routines, and the
 * rest pin down conversions, text order, bit operations and the narrowing to single. The tests
 * share constant tables only and can run in any order.
 */
#include "scripting/qsl/Operators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "scripting/qsl/tests/QslTestSupport.h"

namespace qsl {
namespace {

using testing::Dec;
using testing::Describe;
using testing::Same;

// The text must be one that Parse accepts, since its result is dereferenced at once. A date
// without a time means midnight.
Value Date(const char* text) { return Value(*DateTime::Parse(text)); }

// The outcome of one operation: its value, or the message of its error.
struct Outcome {
  // Tells which of the other two fields counts: after a failure value keeps its default, and after
  // a success message is empty.
  bool failed = false;
  Value value;
  std::string message;
};

// Takes a function and not a value, so that the operation runs inside the try block. Just
// QSLException is caught; another exception ends the test. As message is empty after a success,
// the tests that look at the message alone also fail when the expected error does not come.
Outcome Attempt(const std::function<Value()>& f) {
  Outcome o;
  try {
    o.value = f();
  } catch (const QSLException& e) {
    o.failed = true;
    o.message = e.MessageText();
    EXPECT_EQ(e.QSLCode(), std::string()) << "operator errors carry an empty script text";
  }
  return o;
}

// ---- Conversion to boolean -------------------------------------------------

TEST(OperatorsTest, ToBooleanFollowsTheRules) {
  struct Case {
    Value v;
    bool expected;
  };
  // Numbers are true unless they equal zero, which makes NaN true and the decimal 0.00 false. Of
  // texts, the words true and false are accepted in any mix of cases and with blanks around them.
  const Case cases[] = {
      {Value(), false},           {Value(true), true},          {Value(false), false},
      {Value(0), false},          {Value(1), true},             {Value(-1), true},
      {Value(std::int64_t{0}), false}, {Value(std::int64_t{5}), true}, {Value(0.0f), false},
      {Value(0.5f), true},        {Value(0.0), false},          {Value(NAN), true},
      {Value(Dec("0.00")), false}, {Value(Dec("0.1")), true},   {Value("true"), true},
      {Value("TRUE"), true},      {Value(" False "), false},    {Value("fAlSe"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Describe(c.v));
    EXPECT_EQ(ToBoolean(c.v), c.expected);
  }
  EXPECT_EQ(Attempt([] { return Value(ToBoolean(Value("yes"))); }).message,
            "String 'yes' was not recognized as a valid Boolean.");
  // An empty text is an error and not false, unlike null, which converts to false.
  EXPECT_EQ(Attempt([] { return Value(ToBoolean(Value(""))); }).message, "String '' was not recognized as a valid Boolean.");
  EXPECT_TRUE(Attempt([] { return Value(ToBoolean(Date("2024-01-01"))); }).failed);
}

// ---- Text forms ------------------------------------------------------------

TEST(OperatorsTest, TextFormsAreInvariant) {
  struct Case {
    Value v;
    const char* text;
  };
  // Numbers use a point and no grouping, whatever the locale. A single is written with the
  // shortest digits that identify it, so 38.4f does not show the digits of its double; a decimal
  // keeps its trailing zero, and 1e15 already switches to an exponent. Null becomes the empty
  // text, which is why 'x' + null is "x" further down.
  const Case cases[] = {
      {Value(), ""},
      {Value(true), "True"},
      {Value(false), "False"},
      {Value(-7), "-7"},
      {Value(std::int64_t{4294967296}), "4294967296"},
      {Value(2.5f), "2.5"},
      {Value(38.4f), "38.4"},
      {Value(0.1), "0.1"},
      {Value(1.0 / 3), "0.3333333333333333"},
      {Value(1e15), "1E+15"},
      {Value(INFINITY), "Infinity"},
      {Value(NAN), "NaN"},
      {Value(Dec("7.0")), "7.0"},
      {Value(Dec("-0.25")), "-0.25"},
      {Value("a'b"), "a'b"},
      {Date("2024-03-01 07:05:09"), "03/01/2024 07:05:09"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ToText(c.v), c.text);
  }
}

// ---- Arithmetic: the kind matrix ------------------------------------------

// One operand of each kind that takes part in arithmetic, plus a text that
// reads as a number.
struct Operand {
  // Used for the trace of a failing case only; the expected type words come from the kind of the
  // value.
  const char* name;
  Value value;
};

// The position in this list is the row and the column number in the matrices, so an entry cannot
// be moved or added without changing every grid. The numeric operands are all different from zero,
// which keeps "/" and "%" from failing for a reason other than the kinds.
const Operand kOperands[] = {
    {"int", Value(6)},
    {"long", Value(std::int64_t{6})},
    {"float", Value(1.5f)},
    {"double", Value(1.5)},
    {"decimal", Value(Dec("1.5"))},
    {"text", Value("3")},
    {"bool", Value(true)},
    {"null", Value()},
    {"date", Date("2024-01-01")},
};

// Expected result kinds, rows = left operand, columns = right operand, in
// the order of kOperands; "!" is the operator error with the type words,
// "x" is concatenation (text on the left of "+").
struct Matrix {
  // Serves twice: OpFromText picks the operation by it, and the expected error message quotes it.
  const char* op;
  const char* rows[9];
};

// Decimals mix with integers and texts but not with float or double. The grids differ in a few
// places: "+" with a text on the left joins texts, while a text on the right is read as a decimal;
// "/" of two integers gives a double; and "%" refuses a decimal on the right, and with it a text,
// though decimal % int works. So 'text' % 'text' is an error where 'text' / 'text' is not.
const Matrix kMatrices[] = {
    {"+",
     {
         // int    long    float   double  decimal text    bool null date
         "int     long    float   double  decimal decimal !    !    !",
         "long    long    float   double  decimal decimal !    !    !",
         "float   float   float   double  !       !       !    !    !",
         "double  double  double  double  !       !       !    !    !",
         "decimal decimal !       !       decimal decimal !    !    !",
         "x       x       x       x       x       x       x    x    x",
         "!       !       !       !       !       !       !    !    !",
         "!       !       !       !       !       !       !    !    !",
         "!       !       !       !       !       !       !    !    !",
     }},
    {"-",
     {
         "int     long    float   double  decimal decimal !    !    !",
         "long    long    float   double  decimal decimal !    !    !",
         "float   float   float   double  !       !       !    !    !",
         "double  double  double  double  !       !       !    !    !",
         "decimal decimal !       !       decimal decimal !    !    !",
         "decimal decimal !       !       decimal decimal !    !    !",
         "!       !       !       !       !       !       !    !    !",
         "!       !       !       !       !       !       !    !    !",
         "!       !       !       !       !       !       !    !    !",
     }},
    {"*",
     {
         "int     long    float   double  decimal decimal !    !    !",
         "long    long    float   double  decimal decimal !    !    !",
         "float   float   float   double  !       !       !    !    !",
         "double  double  double  double  !       !       !    !    !",
         "decimal decimal !       !       decimal decimal !    !    !",
         "decimal decimal !       !       decimal decimal !    !    !",
         "!       !       !       !       !       !       !    !    !",
         "!       !       !       !       !       !       !    !    !",
         "!       !       !       !       !       !       !    !    !",
     }},
    {"/",
     {
         "double  double  float   double  decimal decimal !    !    !",
         "double  double  float   double  decimal decimal !    !    !",
         "float   float   float   double  !       !       !    !    !",
         "double  double  double  double  !       !       !    !    !",
         "decimal decimal !       !       decimal decimal !    !    !",
         "decimal decimal !       !       decimal decimal !    !    !",
         "!       !       !       !       !       !       !    !    !",
         "!       !       !       !       !       !       !    !    !",
         "!       !       !       !       !       !       !    !    !",
     }},
    {"%",
     {
         "int     long    float   double  decimal decimal !    !    !",
         "long    long    float   double  decimal decimal !    !    !",
         "float   float   float   double  !       !       !    !    !",
         "double  double  double  double  !       !       !    !    !",
         "decimal decimal !       !       !       !       !    !    !",
         "decimal decimal !       !       !       !       !    !    !",
         "!       !       !       !       !       !       !    !    !",
         "!       !       !       !       !       !       !    !    !",
         "!       !       !       !       !       !       !    !    !",
     }},
};

// Splits a row at its blanks. Runs of blanks, which align the columns, give no empty words because
// cur is pushed only when it holds something. The closing zero is handled like a blank before the
// loop ends, or the last column would be lost: "int  !" gives "int" and "!".
std::vector<std::string> Words(const char* row) {
  std::vector<std::string> out;
  std::string cur;
  for (const char* p = row;; ++p) {
    if (*p == ' ' || *p == '\0') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
      if (*p == '\0') break;
    } else {
      cur.push_back(*p);
    }
  }
  return out;
}

// Decides by the first character, and whatever is not one of the four named signs counts as
// remainder. A new operator in kMatrices needs a case here, or it would be tested as "%".
BinaryOp OpFromText(const char* op) {
  switch (op[0]) {
    case '+': return BinaryOp::Add;
    case '-': return BinaryOp::Subtract;
    case '*': return BinaryOp::Multiply;
    case '/': return BinaryOp::Divide;
    default: return BinaryOp::Remainder;
  }
}

// The type word of an operand as the operator sees it: a text operand is read
// as a decimal first.
const char* SeenAs(const Value& v) { return v.IsText() ? "decimal" : TypeWord(v.Kind()); }

TEST(OperatorsTest, ArithmeticWidensAndRejectsByTheKindMatrix) {
  for (const auto& m : kMatrices) {
    for (size_t i = 0; i < 9; ++i) {
      const auto cells = Words(m.rows[i]);
      // Stops before the inner loop reads a cell that is not there, should a row have lost a
      // column.
      ASSERT_EQ(cells.size(), 9u);
      for (size_t j = 0; j < 9; ++j) {
        const Operand& a = kOperands[i];
        const Operand& b = kOperands[j];
        SCOPED_TRACE(std::string(a.name) + " " + m.op + " " + b.name);
        const Outcome o = Attempt([&] { return Apply(OpFromText(m.op), a.value, b.value); });
        const std::string& want = cells[j];
        if (want == "!") {
          ASSERT_TRUE(o.failed);
          // The message names a text operand as 'decimal', because it was read as a number before
          // the kinds were compared: "3" - true reports 'decimal' and 'bool'.
          EXPECT_EQ(o.message, std::string("Operator '") + m.op + "' can't be applied to operands of types '" +
                                   SeenAs(a.value) + "' and '" + SeenAs(b.value) + "'");
        } else if (want == "x") {
          ASSERT_FALSE(o.failed) << o.message;
          // The left operand in such a cell is the text "3", so the result is "3" plus the text
          // form of the right one: "3True" for the boolean and plain "3" for null.
          EXPECT_TRUE(Same(Value("3" + ToText(b.value)), o.value));
        } else {
          ASSERT_FALSE(o.failed) << o.message;
          // Looks at the kind of the result only; the numbers are checked in ArithmeticValues.
          EXPECT_STREQ(TypeWord(o.value.Kind()), want.c_str());
        }
      }
    }
  }
}

// The inline paths the evaluator takes first agree with the general rules.
TEST(OperatorsTest, FastPathsAgreeWithTheGeneralRules) {
  // Picked for the places where a shortcut could go astray: INT32_MAX overflows, 0 is a divisor
  // that fails for integers but not for reals, and -0.0f, NaN and infinity have rules of their
  // own. The long, the text, the boolean and the decimal bring in mixed kinds and errors.
  const Value values[] = {Value(6),    Value(-7),        Value(INT32_MAX), Value(1.5f), Value(-0.0f),
                          Value(2.5),  Value(NAN),       Value(HUGE_VAL),  Value(0),    Value(std::int64_t{3}),
                          Value("4"),  Value(true),      Value(Dec("1.5"))};
  const BinaryOp ops[] = {BinaryOp::Add, BinaryOp::Subtract, BinaryOp::Multiply, BinaryOp::Divide, BinaryOp::Remainder};
  const BinaryOp comparisons[] = {BinaryOp::Equal, BinaryOp::NotEqual, BinaryOp::Less,
                                  BinaryOp::LessEqual, BinaryOp::Greater, BinaryOp::GreaterEqual};
  int fast = 0;
  for (const Value& a : values) {
    for (const Value& b : values) {
      SCOPED_TRACE(Describe(a) + " , " + Describe(b));
      for (BinaryOp op : ops) {
        const Outcome inlined = Attempt([&] { return ApplyArithmetic(op, a, b); });
        const Outcome general = Attempt([&] { return Apply(op, a, b); });
        EXPECT_EQ(inlined.failed, general.failed) << OperatorText(op);
        EXPECT_EQ(inlined.message, general.message) << OperatorText(op);
        if (!inlined.failed && !general.failed) {
          // Counts the arithmetic results that were compared as values, whichever path produced
          // them.
          ++fast;
          EXPECT_TRUE(Same(general.value, inlined.value)) << OperatorText(op);
        }
      }
      for (BinaryOp op : comparisons) {
        const Outcome inlined = Attempt([&] { return Value(Compare(op, a, b)); });
        // Calls the general comparison directly, past the choice that Compare makes. For
        // comparisons the two sides must agree on whether they fail and on the result; the
        // messages are not compared.
        const Outcome general = Attempt([&] { return Value(detail::CompareGeneral(op, a, b)); });
        EXPECT_EQ(inlined.failed, general.failed) << OperatorText(op);
        if (!inlined.failed && !general.failed) {
          EXPECT_TRUE(Same(general.value, inlined.value)) << OperatorText(op);
        }
      }
    }
  }
  // Guards the test itself: if nearly all pairs failed on both sides, the checks above would pass
  // without having compared a value.
  EXPECT_GT(fast, 100);
}

TEST(OperatorsTest, ArithmeticValues) {
  struct Case {
    const char* what;
    std::function<Value()> f;
    Value expected;
  };
  const std::int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  // Integers wrap as two's complement: max int * 2 is 4294967294, which is -2 in 32 bits. The
  // remainder takes the sign of the left operand, so -7 % 2 is -1. The smallest integer % -1 must
  // be 0 and needs care, since the plain C++ expression is undefined for it. A decimal product
  // keeps its digits: 3.5 * 2 is 7.0. In '3' + 4 the text comes first and the result is "34", but
  // 4 + '3' adds and gives 7.
  const Case cases[] = {
      {"7 / 2", [] { return Divide(7, 2); }, Value(3.5)},
      {"7 % 2", [] { return Remainder(7, 2); }, Value(1)},
      {"-7 % 2", [] { return Remainder(-7, 2); }, Value(-1)},
      {"7 / 0", [] { return Divide(7, 0); }, Value(HUGE_VAL)},
      {"-7 / 0", [] { return Divide(-7, 0); }, Value(-HUGE_VAL)},
      {"'3' + 4", [] { return Add("3", 4); }, Value("34")},
      {"4 + '3'", [] { return Add(4, "3"); }, Value(Dec("7"))},
      {"'3.5' * 2", [] { return Multiply("3.5", 2); }, Value(Dec("7.0"))},
      {"7 / '2'", [] { return Divide(7, "2"); }, Value(Dec("3.5"))},
      {"'7' % 2", [] { return Remainder("7", 2); }, Value(Dec("1"))},
      {"' 2 ' - 0.5 as text", [] { return Subtract(" 2 ", "0.5"); }, Value(Dec("1.5"))},
      {"max int + 1 wraps", [=] { return Add(kMax, 1); }, Value(kMin)},
      {"max int * 2 wraps", [=] { return Multiply(kMax, 2); }, Value(-2)},
      {"min int - 1 wraps", [=] { return Subtract(kMin, 1); }, Value(kMax)},
      {"min int % -1", [=] { return Remainder(kMin, -1); }, Value(0)},
      {"min long % -1", [] { return Remainder(Value(INT64_MIN), Value(std::int64_t{-1})); }, Value(std::int64_t{0})},
      {"max long + 1 wraps", [] { return Add(Value(INT64_MAX), 1); }, Value(INT64_MIN)},
      {"min int - 0 as negate", [=] { return Negate(kMin); }, Value(kMin)},
      {"1 + 2.5f", [] { return Add(1, 2.5f); }, Value(3.5f)},
      {"0.1f + 0.2f stays single", [] { return Add(0.1f, 0.2f); }, Value(0.1f + 0.2f)},
      {"2.5f + 2.5", [] { return Add(2.5f, 2.5); }, Value(5.0)},
      {"5.5 % 2", [] { return Remainder(5.5, 2); }, Value(1.5)},
      {"5.5f % 2", [] { return Remainder(5.5f, 2); }, Value(1.5f)},
      {"1.5m + 1", [] { return Add(Dec("1.5"), 1); }, Value(Dec("2.5"))},
      {"long + decimal", [] { return Add(Value(std::int64_t{1} << 40), Dec("0.5")); }, Value(Dec("1099511627776.5"))},
      {"'a' + true", [] { return Add("a", true); }, Value("aTrue")},
      {"'x' + 2.5", [] { return Add("x", 2.5); }, Value("x2.5")},
      {"'x' + null", [] { return Add("x", Value()); }, Value("x")},
      {"'x' + 7.0m", [] { return Add("x", Dec("7.0")); }, Value("x7.0")},
      {"-'3'", [] { return Negate("3"); }, Value(Dec("-3"))},
      {"-2.5f", [] { return Negate(2.5f); }, Value(-2.5f)},
      {"-(7L)", [] { return Negate(Value(std::int64_t{7})); }, Value(std::int64_t{-7})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = Attempt(c.f);
    ASSERT_FALSE(o.failed) << o.message;
    EXPECT_TRUE(Same(c.expected, o.value));
  }
  // Integer division goes through doubles, so 0 / 0 is NaN and no error. A remainder by the real
  // number 0.0 is NaN as well, whereas 5 % 0 with integers fails, as the next test shows.
  EXPECT_TRUE(std::isnan(Divide(0, 0).AsDouble()));
  EXPECT_TRUE(std::isnan(Remainder(5, 0.0).AsDouble()));
}

TEST(OperatorsTest, ArithmeticErrors) {
  struct Case {
    const char* what;
    std::function<Value()> f;
    const char* message;
  };
  // Negation reports an 'int' on the left that the script never wrote, the message that
  // subtracting from an integer would give. Two texts in '7' % '2' are first read as decimals and
  // then refused as a pair. Zero as a divisor fails for integer remainders and for decimals. The
  // large number is 2^96 - 1, the greatest decimal, so ten times that cannot be held.
  const Case cases[] = {
      {"'a' - 1", [] { return Subtract("a", 1); }, "The input string 'a' was not in a correct format."},
      {"1 + 'a'", [] { return Add(1, "a"); }, "The input string 'a' was not in a correct format."},
      {"'7' % '2'", [] { return Remainder("7", "2"); },
       "Operator '%' can't be applied to operands of types 'decimal' and 'decimal'"},
      {"-true", [] { return Negate(true); }, "Operator '-' can't be applied to operands of types 'int' and 'bool'"},
      {"1.5m + 2.5", [] { return Add(Dec("1.5"), 2.5); },
       "Operator '+' can't be applied to operands of types 'decimal' and 'double'"},
      {"2.5f * 1.5m", [] { return Multiply(2.5f, Dec("1.5")); },
       "Operator '*' can't be applied to operands of types 'float' and 'decimal'"},
      {"null + 1", [] { return Add(Value(), 1); }, "Operator '+' can't be applied to operands of types 'null' and 'int'"},
      {"5 % 0", [] { return Remainder(5, 0); }, "Attempted to divide by zero."},
      {"5L % 0", [] { return Remainder(Value(std::int64_t{5}), 0); }, "Attempted to divide by zero."},
      {"1.5m / 0", [] { return Divide(Dec("1.5"), 0); }, "Attempted to divide by zero."},
      {"'1' % 0", [] { return Remainder("1", 0); }, "Attempted to divide by zero."},
      {"decimal overflow", [] { return Multiply(Dec("79228162514264337593543950335"), 10); },
       "Value was either too large or too small for a Decimal."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case is wrapped in a function, so the error arises here inside Attempt and not while
    // the table is built.
    const Outcome o = Attempt(c.f);
    ASSERT_TRUE(o.failed) << Describe(o.value);
    EXPECT_EQ(o.message, c.message);
  }
}

// ---- Comparisons --------------------------------------------------------------

TEST(OperatorsTest, ComparisonsChooseOneType) {
  struct Case {
    const char* what;
    BinaryOp op;
    Value a, b;
    bool expected;
  };
  // The pair of kinds decides how both sides are read, and the result depends on it. 5 == '5.0' is
  // false because "5" and "5.0" are compared as texts, but the long 5 reads the text '5' as a
  // number. With a boolean on either side both become booleans, so 2 == true holds. NaN equals
  // itself and lies below -Infinity, unlike in C++, which gives the comparisons one total order.
  const Case cases[] = {
      {"5 == '5' compares texts", BinaryOp::Equal, Value(5), Value("5"), true},
      {"5 == '5.0' compares texts", BinaryOp::Equal, Value(5), Value("5.0"), false},
      {"1 == true compares booleans", BinaryOp::Equal, Value(1), Value(true), true},
      {"2 == true compares booleans", BinaryOp::Equal, Value(2), Value(true), true},
      {"'TRUE' == true", BinaryOp::Equal, Value("TRUE"), Value(true), true},
      {"2 < 2.5 compares doubles", BinaryOp::Less, Value(2), Value(2.5), true},
      {"5L == '5' compares longs", BinaryOp::Equal, Value(std::int64_t{5}), Value("5"), true},
      {"long against int", BinaryOp::Less, Value(std::int64_t{-1}), Value(0), true},
      {"decimal against int", BinaryOp::Equal, Value(Dec("7.0")), Value(7), true},
      {"decimal against double", BinaryOp::Equal, Value(Dec("1.5")), Value(1.5), true},
      {"decimal against text compares texts", BinaryOp::Equal, Value(Dec("7.0")), Value("7.0"), true},
      {"single against text compares texts", BinaryOp::Equal, Value(38.4f), Value("38.4"), true},
      {"single against decimal", BinaryOp::Equal, Value(38.4f), Value(Dec("38.4")), true},
      {"'abc' < 'abd'", BinaryOp::Less, Value("abc"), Value("abd"), true},
      {"texts equal only when identical", BinaryOp::Equal, Value("abc"), Value("ABC"), false},
      {"text inequality", BinaryOp::NotEqual, Value("abc"), Value("abc "), true},
      {"true > false", BinaryOp::Greater, Value(true), Value(false), true},
      {"dates", BinaryOp::Less, Date("2024-01-01"), Date("2024-01-02"), true},
      {"date against its text compares texts", BinaryOp::Equal, Date("2024-03-01"), Value("03/01/2024 00:00:00"), true},
      {"NaN equals NaN in the total order", BinaryOp::Equal, Value(NAN), Value(NAN), true},
      {"NaN lies below every number", BinaryOp::Less, Value(NAN), Value(-INFINITY), true},
      {"int >= int", BinaryOp::GreaterEqual, Value(3), Value(3), true},
      {"int <= int", BinaryOp::LessEqual, Value(4), Value(3), false},
      {"<> is not equal", BinaryOp::NotEqual, Value(4), Value(3), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = Attempt([&] { return Value(Compare(c.op, c.a, c.b)); });
    ASSERT_FALSE(o.failed) << o.message;
    EXPECT_EQ(o.value.AsBool(), c.expected);
  }
}

// Integers against reals compare by value as doubles, integers against
// decimals as decimals, singles against doubles as singles.
TEST(OperatorsTest, MixedNumbersCompareByValue) {
  struct Case {
    const char* what;
    BinaryOp op;
    Value a, b;
    bool expected;
  };
  // Each row would come out differently, or could, if the wrong side were converted. Cutting 38.4
  // down to an integer would make it equal to 38. 16777217 has no exact single and would round to
  // 16777216, so the two are compared as doubles and differ. In contrast, the single 38.4f and the
  // double 38.4 are compared as singles, because as doubles they are not the same number.
  const Case cases[] = {
      {"38 == 38.4 as single", BinaryOp::Equal, Value(38), Value(38.4f), false},
      {"38.4 as single == 38", BinaryOp::Equal, Value(38.4f), Value(38), false},
      {"38 < 38.4 as single", BinaryOp::Less, Value(38), Value(38.4f), true},
      {"38.5 as single > 38", BinaryOp::Greater, Value(38.5f), Value(38), true},
      {"38L == 38.4", BinaryOp::Equal, Value(std::int64_t{38}), Value(38.4), false},
      {"38L < 38.4", BinaryOp::Less, Value(std::int64_t{38}), Value(38.4), true},
      {"2^24 + 1 against its single", BinaryOp::Equal, Value(16777217), Value(16777216.0f), false},
      {"7L == 7.4m", BinaryOp::Equal, Value(std::int64_t{7}), Value(Dec("7.4")), false},
      {"7.4m > 7L", BinaryOp::Greater, Value(Dec("7.4")), Value(std::int64_t{7}), true},
      {"38.4 as single == 38.4", BinaryOp::Equal, Value(38.4f), Value(38.4), true},
      {"38.4 as single <= 38.4", BinaryOp::LessEqual, Value(38.4f), Value(38.4), true},
      {"38.4 as single > 38.4 is false", BinaryOp::Greater, Value(38.4f), Value(38.4), false},
      {"38.4 < 38.5 as single", BinaryOp::Less, Value(38.4), Value(38.5f), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Compare(c.op, c.a, c.b), c.expected);
  }
}

TEST(OperatorsTest, ComparisonErrors) {
  // Null takes part in no comparison, not even with another null, so Equal cannot be used to test
  // for it.
  EXPECT_EQ(Attempt([] { return Value(Compare(BinaryOp::Equal, Value(), 1)); }).message,
            "Operator '==' can't be applied to operands of types 'null' and 'int'");
  EXPECT_EQ(Attempt([] { return Value(Compare(BinaryOp::Less, 1.5f, Value())); }).message,
            "Operator '<' can't be applied to operands of types 'float' and 'null'");
  EXPECT_TRUE(Attempt([] { return Value(Compare(BinaryOp::Equal, Value(), Value())); }).failed);
  // The kind on the left decides how the text is read, and with it which message appears: a long
  // and a double expect a number, a boolean expects true or false.
  EXPECT_EQ(Attempt([] { return Value(Compare(BinaryOp::Equal, Value(std::int64_t{5}), "x")); }).message,
            "The input string 'x' was not in a correct format.");
  EXPECT_EQ(Attempt([] { return Value(Compare(BinaryOp::Equal, 2.5, "x")); }).message,
            "The input string 'x' was not in a correct format.");
  EXPECT_EQ(Attempt([] { return Value(Compare(BinaryOp::Equal, true, "x")); }).message,
            "String 'x' was not recognized as a valid Boolean.");
  // A date and an integer have no common type. The right operand is cast to the type of the left
  // one, so swapping the operands swaps the two types in the message.
  EXPECT_EQ(Attempt([] { return Value(Compare(BinaryOp::Equal, Date("2024-01-01"), 1)); }).message,
            "Invalid cast from 'int' to 'DateTime'.");
  EXPECT_EQ(Attempt([] { return Value(Compare(BinaryOp::Equal, 1, Date("2024-01-01"))); }).message,
            "Invalid cast from 'DateTime' to 'int'.");
}

TEST(OperatorsTest, TextsOrderByTheInvariantCollation) {
  // Each text sorts before the next: blanks and punctuation, digits, then
  // letters by letter first, accent next and case last (lower case first).
  const char* ordered[] = {"",   " ",  "!",  "-",   "0",   "10", "9",  "a",  "A", "ab", "aB", "Ab",
                           "AB", "abc", "b", "B", "m\xC3\xA4nnlich", "mannlicher", "z", "Z"};
  // Counts the elements by size, which works because ordered is an array here and not a pointer.
  const size_t n = sizeof ordered / sizeof *ordered;
  // Compares neighbours only, in both directions, so a new text must be put at its exact place.
  // "10" comes before "9" because digits are compared one by one and not as a number. The text
  // with the umlaut comes before "mannlicher", since the letters decide first and it is the
  // shorter one; "aB" comes before "Ab" because the first difference in case counts.
  for (size_t i = 0; i + 1 < n; ++i) {
    SCOPED_TRACE(std::string(ordered[i]) + " < " + ordered[i + 1]);
    EXPECT_LT(CompareText(ordered[i], ordered[i + 1]), 0);
    EXPECT_GT(CompareText(ordered[i + 1], ordered[i]), 0);
  }
  // The sharp s sorts as "ss".
  EXPECT_LT(CompareText("sr", "\xC3\x9F"), 0);
  EXPECT_LT(CompareText("\xC3\x9F", "st"), 0);
  // The umlaut belongs between "a" and "b", not after "z", where an order by bytes would put it.
  EXPECT_LT(CompareText("a", "\xC3\xA4"), 0);
  EXPECT_LT(CompareText("\xC3\xA4", "b"), 0);
  EXPECT_EQ(CompareText("same", "same"), 0);
}

// ---- Bitwise --------------------------------------------------------------------

TEST(OperatorsTest, BitwiseWorksOnUnsigned16BitValues) {
  struct Case {
    const char* what;
    std::function<Value()> f;
    std::int32_t expected;
  };
  // The operands are converted to the range 0 to 65535, but the result is a signed 32-bit integer:
  // ~65535 is -65536, and 1 << 31 is the smallest integer. A shift by 40 uses 40 & 31 = 8, hence
  // 256. Reals are rounded, with halves going to the even neighbour: 2.5 becomes 2 and 3.5 becomes
  // 4. True counts as 1, so true | 2 is 3.
  const Case cases[] = {
      {"~0", [] { return BitNot(0); }, -1},
      {"~65535", [] { return BitNot(65535); }, -65536},
      {"1 << 3", [] { return ShiftLeft(1, 3); }, 8},
      {"1 << 31", [] { return ShiftLeft(1, 31); }, INT32_MIN},
      {"1 << 40 uses the low five bits", [] { return ShiftLeft(1, 40); }, 256},
      {"256 >> 4", [] { return ShiftRight(256, 4); }, 16},
      {"12 & 10", [] { return BitAnd(12, 10); }, 8},
      {"12 | 3", [] { return BitOr(12, 3); }, 15},
      {"12 ^ 10", [] { return BitXor(12, 10); }, 6},
      {"2.5 & 3 rounds to even", [] { return BitAnd(2.5, 3); }, 2},
      {"3.5 & 7 rounds to even", [] { return BitAnd(3.5f, 7); }, 4},
      {"true | 2", [] { return BitOr(true, 2); }, 3},
      {"'5' & 7", [] { return BitAnd("5", 7); }, 5},
      {"2m & 3", [] { return BitAnd(Dec("2"), 3); }, 2},
      {"65535L & 255", [] { return BitAnd(Value(std::int64_t{65535}), 255); }, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = Attempt(c.f);
    ASSERT_FALSE(o.failed) << o.message;
    EXPECT_TRUE(Same(Value(c.expected), o.value));
  }
  // The range is checked after rounding, so -0.6 becomes -1 and fails like -1 itself. The text
  // "70000" is a good number but too large. Null, NaN, dates and texts that are no number have no
  // 16-bit value at all.
  const std::function<Value()> failing[] = {
      [] { return BitAnd(-1, 1); },   [] { return BitAnd(65536, 1); }, [] { return BitOr(1, -0.6); },
      [] { return BitNot(Value()); }, [] { return BitXor("x", 1); },   [] { return ShiftLeft(Date("2024-01-01"), 1); },
      [] { return BitAnd(NAN, 1); },  [] { return BitAnd("70000", 1); },
  };
  for (size_t i = 0; i < sizeof failing / sizeof *failing; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Attempt(failing[i]).failed);
  }
  EXPECT_EQ(Attempt([] { return BitAnd(-1, 1); }).message,
            "Value was either too large or too small for an unsigned 16-bit integer (0 to 65535).");
}

TEST(OperatorsTest, DoubleToSingleIsDefinedForEveryDouble) {
  // In C++ the conversion of a double beyond the range of float is undefined, so the function has
  // to decide these cases itself, and it gives infinity with the sign of the input.
  EXPECT_EQ(DoubleToSingle(1e300), INFINITY);
  EXPECT_EQ(DoubleToSingle(-1e300), -INFINITY);
  EXPECT_EQ(DoubleToSingle(3.4028234663852886e38), 3.4028234663852886e38f);
  // Slightly above the largest single but nearer to it than to 2^128, so it rounds down and stays
  // finite.
  EXPECT_EQ(DoubleToSingle(3.40282356e38), 3.4028234663852886e38f);
  // Halfway between the largest single and 2^128. A tie goes to the even neighbour, which here is
  // the upper one, so this is the first double that becomes infinity.
  EXPECT_EQ(DoubleToSingle(3.4028235677973366e38), INFINITY);
  EXPECT_EQ(DoubleToSingle(0.1), 0.1f);
  EXPECT_TRUE(std::isnan(DoubleToSingle(NAN)));
}

}  // namespace
}  // namespace qsl
