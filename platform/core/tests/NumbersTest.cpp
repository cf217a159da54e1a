/*
 * Checks the conversion between numbers and text, in the XML Schema form and in a general form, as
 * well as rounding and the conversion of floating-point values to integers. The parsers return a
 * value together with a status, so bad text shows in ok() or status and not as an exception.
 */
#include "platform/core/Numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

using namespace platform::num;

namespace {

template <class F>
bool SameBits(F a, F b) {
  // Comparing with == would treat -0.0 and 0.0 as equal, so a lost minus sign would pass
  // unnoticed.
  return std::memcmp(&a, &b, sizeof(F)) == 0;
}

TEST(NumbersTest, FloatXmlTextRoundTripsExactly) {
  // The values include both ends of the range, the smallest subnormal 1.4e-45f, both zeros, and
  // 16777216 (2 to the 24th), above which a float can no longer hold every integer.
  const float cases[] = {0.1f,  1e-7f,  FLT_MAX, -FLT_MAX, FLT_MIN, 1.4e-45f, -0.0f, 0.0f,
                         3.25f, 1e8f,   16777216.0f, 123456.7f, -2.5e-12f};
  for (float v : cases) {
    SCOPED_TRACE(FormatXml(v));
    auto back = ParseXmlFloat(FormatXml(v));
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(SameBits(v, back.value));
  }
}

TEST(NumbersTest, DoubleXmlTextRoundTripsExactly) {
  // 0.1 + 0.2 needs 17 significant digits, 0.30000000000000004, so a writer that stopped at 15
  // would read back as a different value.
  const double cases[] = {0.1, 0.1 + 0.2, 1e-7, DBL_MAX, DBL_MIN, 4.9e-324, -0.0, 1e15, 123456789012345.0,
                          -9.223372036854776e18};
  for (double v : cases) {
    SCOPED_TRACE(FormatXml(v));
    auto back = ParseXmlDouble(FormatXml(v));
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(SameBits(v, back.value));
  }
}

TEST(NumbersTest, SpecialValuesInXmlAndGeneralText) {
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(FormatXml(inf), "INF");
  EXPECT_EQ(FormatXml(-inf), "-INF");
  EXPECT_EQ(FormatXml(std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_EQ(FormatGeneral(static_cast<double>(inf)), "Infinity");
  EXPECT_EQ(FormatGeneral(-static_cast<double>(inf)), "-Infinity");
  // NaN is unequal even to itself, so it is tested with isnan and not by comparison.
  EXPECT_TRUE(std::isnan(ParseXmlFloat("NaN").value));
  EXPECT_EQ(ParseXmlDouble(" INF ").value, std::numeric_limits<double>::infinity());
  EXPECT_EQ(ParseXmlDouble("-INF").value, -std::numeric_limits<double>::infinity());
  // Other spellings of the special values are not XML Schema numbers.
  EXPECT_FALSE(ParseXmlDouble("inf").ok());
  EXPECT_FALSE(ParseXmlDouble("nan").ok());
  EXPECT_FALSE(ParseXmlDouble("Infinity").ok());
}

TEST(NumbersTest, GeneralTextLayout) {
  // Plain digits serve up to 1e14 and down to 0.0001. At 1e15 and 1e-5 the exponent form takes
  // over, with a sign and at least two exponent digits, as in 1E-05. The digits are the fewest
  // that read back as the same value.
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},           {-0.0, "-0"},       {0.1, "0.1"},        {1.5, "1.5"},
      {-60, "-60"},       {100, "100"},       {1e14, "100000000000000"},
      {1e15, "1E+15"},    {1.5e20, "1.5E+20"}, {0.0001, "0.0001"}, {1e-5, "1E-05"},
      {0.30000000000000004, "0.30000000000000004"}, {1.7976931348623157e308, "1.7976931348623157E+308"},
      {37.25, "37.25"},   {-2.5e-7, "-2.5E-07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatGeneral(c.value), c.text);
  }
  // A float is written with its own precision. Widened to double first, 0.1f would come out as
  // 0.10000000149011612.
  EXPECT_EQ(FormatGeneral(0.1f), "0.1");
  EXPECT_EQ(FormatGeneral(1e-7f), "1E-07");
  EXPECT_EQ(FormatGeneral(FLT_MAX), "3.4028235E+38");
  EXPECT_EQ(FormatGeneral(16777216.0f), "16777216");
  EXPECT_EQ(FormatGeneral(38.5f), "38.5");
}

TEST(NumbersTest, XmlSchemaNumberForms) {
  // A number out of range is no error: 1e400 becomes infinity and 1e-400 becomes zero. The last
  // text starts with a no-break space, which is not XML white space and is not trimmed. Its
  // literal is split because the hex escape would otherwise take in the digit 1.
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1E+15", true, 1e15}, {" 42 ", true, 42},   {"+5", true, 5},      {"-5", true, -5},
      {".5", true, 0.5},     {"5.", true, 5},      {"1e3", true, 1000},  {"\t\r\n7\n", true, 7},
      {"1.5E-2", true, 0.015}, {"1e400", true, std::numeric_limits<double>::infinity()},
      {"-1e400", true, -std::numeric_limits<double>::infinity()}, {"1e-400", true, 0.0},
      {"", false, 0},        {" ", false, 0},      {"+", false, 0},      {".", false, 0},
      {"1e", false, 0},      {"1,5", false, 0},    {"0x10", false, 0},   {"1 2", false, 0},
      {"++1", false, 0},     {"1e+", false, 0},    {"\xC2\xA0" "1", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = ParseXmlDouble(c.text);
    EXPECT_EQ(r.ok(), c.ok);
    // A refused text has no value to compare.
    if (c.ok && r.ok()) {
      EXPECT_EQ(r.value, c.value);
    }
  }
  // The float form rounds the text once, straight to single precision.
  EXPECT_EQ(ParseXmlFloat("0.1").value, 0.1f);
  // 1e39 fits a double but lies above FLT_MAX, about 3.4e38, so the float form gives infinity.
  EXPECT_EQ(ParseXmlFloat("1e39").value, std::numeric_limits<float>::infinity());
}

TEST(NumbersTest, IntegerTexts) {
  // Format means that the text is not an integer, Overflow that it is one but does not fit:
  // 2147483647 is accepted and 2147483648 overflows. A space inside the number, as in "- 1", is a
  // Format error.
  struct Case {
    const char* text;
    ParseStatus status;
    long long value;
  } cases[] = {
      {"42", ParseStatus::Ok, 42},           {" 42 ", ParseStatus::Ok, 42},
      {"+5", ParseStatus::Ok, 5},            {"-0", ParseStatus::Ok, 0},
      {"\t-17\n", ParseStatus::Ok, -17},     {"2147483647", ParseStatus::Ok, 2147483647},
      {"-2147483648", ParseStatus::Ok, -2147483648LL},
      {"2147483648", ParseStatus::Overflow, 0}, {"-2147483649", ParseStatus::Overflow, 0},
      {"99999999999999999999", ParseStatus::Overflow, 0},
      {"", ParseStatus::Format, 0},          {"+", ParseStatus::Format, 0},
      {"1.0", ParseStatus::Format, 0},       {"1 2", ParseStatus::Format, 0},
      {"x", ParseStatus::Format, 0},         {"- 1", ParseStatus::Format, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = ParseInt32(c.text);
    EXPECT_EQ(r.status, c.status);
    if (c.status == ParseStatus::Ok) {
      EXPECT_EQ(r.value, c.value);
    }
  }
  // The minimum has no positive counterpart in 64 bits, so the digits cannot simply be read as a
  // positive number and negated.
  EXPECT_EQ(ParseInt64("-9223372036854775808").value, std::numeric_limits<long long>::min());
  EXPECT_EQ(ParseUInt16("65535").value, 65535);
  EXPECT_EQ(ParseUInt16("65536").status, ParseStatus::Overflow);
  // "-1" is a well-formed integer below the range, hence Overflow and not Format, while "-0" is
  // zero and fits.
  EXPECT_EQ(ParseUInt16("-1").status, ParseStatus::Overflow);
  EXPECT_EQ(ParseUInt16("-0").status, ParseStatus::Ok);
}

TEST(NumbersTest, BooleanTexts) {
  EXPECT_TRUE(ParseXmlBool("true").value);
  EXPECT_TRUE(ParseXmlBool(" 1 ").value);
  EXPECT_FALSE(ParseXmlBool("0").value);
  EXPECT_TRUE(ParseXmlBool("false").ok());
  // XML Schema writes booleans as true, false, 1 or 0, and case matters.
  EXPECT_FALSE(ParseXmlBool("True").ok());
  EXPECT_FALSE(ParseXmlBool("yes").ok());
}

TEST(NumbersTest, RoundsHalvesToEven) {
  // An exact half goes to the even neighbour: 0.125 gives 0.12 and 0.375 gives 0.38. The double
  // nearest to 1.005 lies slightly below it, so it is no half and gives 1.0. Digits out of range
  // are limited: -1 acts like 0, and 20 gives 15 decimals.
  struct Case {
    double value;
    int digits;
    double expected;
  } cases[] = {
      {0.5, 0, 0},      {1.5, 0, 2},      {2.5, 0, 2},       {-2.5, 0, -2},
      {0.125, 2, 0.12}, {0.375, 2, 0.38}, {0.0625, 3, 0.062},  {1.005, 2, 1.0},
      {7.0, 3, 7.0},    {1e17, 2, 1e17},  {2.5, -1, 2},      {0.1234567890123456789, 20, 0.123456789012346},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " @" << c.digits);
    // This comparison tolerates a few units in the last place, as decimal results are seldom exact
    // in binary.
    EXPECT_DOUBLE_EQ(RoundHalfEven(c.value, c.digits), c.expected);
  }
  EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""), 2)));
}

TEST(NumbersTest, FloatToIntIsDefinedForEveryInput) {
  const double inf = std::numeric_limits<double>::infinity();
  // A plain C++ cast is undefined for NaN and for values out of range, so these have fixed
  // results: NaN gives 0, and values too large or small give the nearest limit. Others are cut
  // towards zero, so -2.9 gives -2.
  struct Case {
    double value;
    int expected;
  } cases[] = {
      {0.0, 0},        {2.9, 2},     {-2.9, -2},   {std::nan(""), 0},
      {inf, INT32_MAX}, {-inf, INT32_MIN}, {3e9, INT32_MAX}, {-3e9, INT32_MIN},
      {2147483647.9, INT32_MAX}, {-2147483648.9, INT32_MIN}, {2147483648.0, INT32_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FloatToInt32(c.value), c.expected);
  }
  EXPECT_EQ(FloatToInt64(1e300), INT64_MAX);
  EXPECT_EQ(FloatToInt64(-1e300), INT64_MIN);
  // This is 2 to the 63rd, one more than INT64_MAX. A double cannot hold INT64_MAX and rounds it
  // up to this very value, so a check for "greater than INT64_MAX" would let it through to the
  // cast.
  EXPECT_EQ(FloatToInt64(9.2233720368547758e18), INT64_MAX);
  EXPECT_EQ(FloatToInt64(-123.7), -123);
}

}  // namespace
