/*
 * Checks the decimal number type through its text form, so that the number of places is compared
 * along with the value. Tables feed Parse, ToString and the arithmetic, where Op turns the status
 * of an operation into text; the last tests cover comparison and the conversions to and from
 * doubles, singles and 64-bit integers. A value has at most 28 places and its digits must fit 96
 * bits, and most of the edge cases sit at those two limits.
 */
#include "scripting/qsl/Decimal.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qsl {
namespace {

// Runs one operation on two texts and gives the printed result or the name of the failure. Only
// the first character of op counts, and anything but + - * / means remainder. Both texts must
// parse, since the results are dereferenced unchecked.
std::string Op(const char* op, const char* a, const char* b) {
  Decimal x = *Decimal::Parse(a), y = *Decimal::Parse(b), out;
  Decimal::Status s;
  switch (op[0]) {
    case '+': s = Decimal::Add(x, y, out); break;
    case '-': s = Decimal::Subtract(x, y, out); break;
    case '*': s = Decimal::Multiply(x, y, out); break;
    case '/': s = Decimal::Divide(x, y, out); break;
    default: s = Decimal::Remainder(x, y, out); break;
  }
  // The status is looked at first, so out is printed only after a success.
  if (s == Decimal::Status::Overflow) return "overflow";
  if (s == Decimal::Status::DivideByZero) return "divide by zero";
  return out.ToString();
}

TEST(DecimalTest, ParsesAndPrintsWithItsScale) {
  struct Case {
    const char* text;
    const char* printed;
  };
  // Rounding at 28 places: in ...6785 the dropped 5 is exactly half and the 8 before it is even,
  // so it stays; in ...6795 the 9 is odd and becomes 80; in ...67851 the rest is above half, so 8
  // becomes 9.
  const Case cases[] = {
      {"0", "0"},         {"7", "7"},         {" -3.50 ", "-3.50"},
      {"+.5", "0.5"},     {"5.", "5"},        {"-0", "0"},
      {"-0.00", "0.00"},  {"0001.10", "1.10"}, {"79228162514264337593543950335", "79228162514264337593543950335"},
      // 28 places at most, rounded halves to even.
      {"0.12345678901234567890123456785", "0.1234567890123456789012345678"},
      {"0.12345678901234567890123456795", "0.1234567890123456789012345680"},
      {"0.123456789012345678901234567851", "0.1234567890123456789012345679"},
      // 29 significant digits fit only with fewer places.
      {"7.9228162514264337593543950335", "7.9228162514264337593543950335"},
      {"79228162514264337593543950.3355", "79228162514264337593543950.34"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto d = Decimal::Parse(c.text);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->ToString(), c.printed);
  }
  // The 29-digit number is 2^96, one more than the largest value. Exponents, grouping commas, hex
  // and inner blanks are refused, while blanks around a number are accepted above.
  for (const char* bad : {"", " ", "-", ".", "1e5", "1,5", "1.2.3", "abc", "79228162514264337593543950336", "0x10",
                          "1 2", "--1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Decimal::Parse(bad).has_value());
  }
}

TEST(DecimalTest, ArithmeticKeepsExactValuesAndScales) {
  struct Case {
    const char* op;
    const char* a;
    const char* b;
    const char* result;
  };
  // A sum keeps the larger number of places (1 - 1.00 is 0.00) and a product adds them (3.5 * 2 is
  // 7.0). A quotient starts from the difference, so 3.00 / 1.5 is 2.0, and takes more places only
  // as needed, as 1 / 4 does. The tiny product 0.5 * 10^-28 is a half at the last place and goes
  // to the even 0.
  const Case cases[] = {
      {"+", "4", "3", "7"},
      {"+", "1.5", "2.25", "3.75"},
      {"+", "0.1", "0.2", "0.3"},
      {"-", "1", "1.00", "0.00"},
      {"-", "-2.5", "2.5", "-5.0"},
      {"*", "3.5", "2", "7.0"},
      {"*", "0.1", "0.1", "0.01"},
      {"*", "-1.5", "-1.5", "2.25"},
      {"/", "7", "2", "3.5"},
      {"/", "1", "4", "0.25"},
      {"/", "1.00", "1", "1.00"},
      {"/", "3.00", "1.5", "2.0"},
      {"/", "10", "0.5", "20"},
      {"/", "1", "3", "0.3333333333333333333333333333"},
      {"/", "2", "3", "0.6666666666666666666666666667"},
      {"/", "-1", "8", "-0.125"},
      {"/", "1", "0", "divide by zero"},
      {"%", "7", "2", "1"},
      {"%", "-7", "2", "-1"},
      {"%", "7.5", "2", "1.5"},
      {"%", "1", "0", "divide by zero"},
      {"+", "79228162514264337593543950335", "1", "overflow"},
      {"*", "79228162514264337593543950335", "2", "overflow"},
      {"/", "79228162514264337593543950335", "0.1", "overflow"},
      // A product beyond 96 bits with places left is rounded instead.
      {"*", "0.0000000000000000000000000001", "0.5", "0.0000000000000000000000000000"},
      {"*", "1.0000000000000000000000000001", "1.0000000000000000000000000001", "1.0000000000000000000000000002"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.op + " " + c.b);
    EXPECT_EQ(Op(c.op, c.a, c.b), c.result);
  }
}

TEST(DecimalTest, ComparesByValueNotScale) {
  EXPECT_EQ(Decimal::Compare(*Decimal::Parse("1.0"), *Decimal::Parse("1")), 0);
  EXPECT_EQ(Decimal::Compare(*Decimal::Parse("-0.00"), *Decimal::Parse("0")), 0);
  EXPECT_EQ(Decimal::Compare(*Decimal::Parse("-1"), *Decimal::Parse("0.5")), -1);
  EXPECT_EQ(Decimal::Compare(*Decimal::Parse("-1"), *Decimal::Parse("-2")), 1);
  // The operands differ only in the 28th place, so a comparison by way of doubles would call them
  // equal.
  EXPECT_EQ(Decimal::Compare(*Decimal::Parse("0.30"), *Decimal::Parse("0.3000000000000000000000000001")), -1);
}

TEST(DecimalTest, ConvertsToAndFromBinaryNumbers) {
  EXPECT_EQ(Decimal::FromDouble(0.1)->ToString(), "0.1");
  // A double is taken with 15 significant digits, which also turns the inexact binary 0.1 back
  // into 0.1.
  EXPECT_EQ(Decimal::FromDouble(1.0 / 3)->ToString(), "0.333333333333333");
  EXPECT_EQ(Decimal::FromDouble(100.0)->ToString(), "100");
  EXPECT_EQ(Decimal::FromDouble(-2.5e-3)->ToString(), "-0.0025");
  EXPECT_EQ(Decimal::FromSingle(38.4f)->ToString(), "38.4");
  // Too large or not a number gives no value, whereas 1e-40 is below the last place and becomes 0.
  EXPECT_FALSE(Decimal::FromDouble(1e30).has_value());
  EXPECT_FALSE(Decimal::FromDouble(NAN).has_value());
  EXPECT_EQ(Decimal::FromDouble(1e-40)->ToString(), "0");
  EXPECT_DOUBLE_EQ(Decimal::Parse("2.5")->ToDouble(), 2.5);
  EXPECT_EQ(Decimal::Parse("0.1")->ToDouble(), 0.1);
  // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; other values go to the
  // nearest.
  EXPECT_EQ(Decimal::Parse("2.5")->ToInt64(), 2);
  EXPECT_EQ(Decimal::Parse("3.5")->ToInt64(), 4);
  EXPECT_EQ(Decimal::Parse("-2.51")->ToInt64(), -3);
  // 2^63 is one above the largest 64-bit integer and gives no value, but its negative still fits.
  EXPECT_FALSE(Decimal::Parse("9223372036854775808")->ToInt64().has_value());
  EXPECT_EQ(Decimal::Parse("-9223372036854775808")->ToInt64(), INT64_MIN);
  EXPECT_EQ(Decimal::FromInt64(INT64_MIN).ToString(), "-9223372036854775808");
}

}  // namespace
}  // namespace qsl
