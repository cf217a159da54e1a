/*
 * Pins how VersionData parses three-part version texts, prints, compares, hashes and checks
 * compatibility. Parse failures are checked down to the message and the inner cause, since the two
 * kinds of failure differ in both. Comparison and hashing go by the three numbers and not by the
 * object, which lets shared pointers to separate records serve as keys of one table entry.
 */
#include "casedata/base/VersionData.h"

#include <gtest/gtest.h>

#include <unordered_map>

#include "platform/core/Exception.h"

namespace {

TEST(VersionDataTest, ParseTable) {
  struct Case {
    const char* text;
    bool ok;
    int v1, v2, v3;
    const char* message;  // for failures
  } cases[] = {
      {"0.2.3", true, 0, 2, 3, nullptr},
      {" 1 . +2 .-3 ", true, 1, 2, -3, nullptr},
      {"10.20.30", true, 10, 20, 30, nullptr},
      {"2147483647.0.-2147483648", true, 2147483647, 0, -2147483647 - 1, nullptr},
      {"1.2", false, 0, 0, 0, "Could not parse an integer in [1.2]"},
      {"1", false, 0, 0, 0, "Could not parse an integer in [1]"},
      {"", false, 0, 0, 0, "Could not parse an integer in []"},
      {"1..3", false, 0, 0, 0, "Could not parse an integer in [1..3]"},
      {"a.b.c", false, 0, 0, 0, "Could not parse an integer in [a.b.c]"},
      {"1.2.x", false, 0, 0, 0, "Could not parse an integer in [1.2.x]"},
      {"1.2.2147483648", false, 0, 0, 0, "Could not parse an integer in [1.2.2147483648]"},
      {"1.2.3.4", false, 0, 0, 0, "Wrong version format: [1.2.3.4]"},
      {"...", false, 0, 0, 0, "Wrong version format: [...]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.ok) {
      VersionData v(c.text);
      EXPECT_EQ(v.v1(), c.v1);
      EXPECT_EQ(v.v2(), c.v2);
      EXPECT_EQ(v.v3(), c.v3);
      continue;
    }
    try {
      VersionData v(c.text);
      ADD_FAILURE() << "parsed";
    } catch (const platform::FormatException& e) {
      EXPECT_EQ(e.MessageText(), c.message);
      // A failed integer carries its cause; the part-count error has none.
      EXPECT_EQ(e.InnerException() != nullptr, std::string(c.message).rfind("Could not", 0) == 0);
    }
  }
}

// 99999999999 is beyond the int range; the caller sees a FormatException, and the overflow stays
// reachable as its inner exception.
TEST(VersionDataTest, OverflowCauseIsKeptAsInner) {
  try {
    VersionData v("1.99999999999.0");
    FAIL();
  } catch (const platform::FormatException& e) {
    ASSERT_NE(e.InnerException(), nullptr);
    EXPECT_NE(dynamic_cast<const platform::OverflowException*>(e.InnerException().get()), nullptr);
  }
}

TEST(VersionDataTest, TextAndCurrentVersion) {
  EXPECT_EQ(VersionData("0.2.3").ToString(), "0.2.3");
  EXPECT_EQ(VersionData().ToString(), "0.0.0");
  EXPECT_EQ(VersionData(-1, 20, 300).ToString(), "-1.20.300");
  auto a = VersionData::CurrentVersion();
  auto b = VersionData::CurrentVersion();
  EXPECT_NE(a.get(), b.get());  // a new record at every read
  EXPECT_EQ(a->ToString(), "0.2.3");
  // Changing one returned record must not show in the next read, which still starts with 0.
  a->Setv1(9);
  EXPECT_EQ(VersionData::CurrentVersion()->v1(), 0);
}

TEST(VersionDataTest, EqualityAndNull) {
  auto a = std::make_shared<VersionData>("0.2.3");
  auto b = std::make_shared<VersionData>("0.2.3");
  Ptr<VersionData> none;
  EXPECT_TRUE(VersionData::Equal(a, b));
  EXPECT_TRUE(a->Equals(b.get()));
  EXPECT_FALSE(a->Equals(nullptr));
  EXPECT_FALSE(VersionData::Equal(a, none));
  EXPECT_FALSE(VersionData::Equal(none, a));
  EXPECT_TRUE(VersionData::Equal(none, none));
  EXPECT_TRUE(VersionData::Equal(a, a));
  EXPECT_TRUE(*a == *b);
  EXPECT_FALSE(VersionData(1, 2, 3) == VersionData(3, 2, 1));
}

// The expected values are those of a wrapping sum of the parts: 2147483647 + 1 + 0 gives the
// smallest int, and the smallest int - 1 gives 2147483647. Order does not matter to a sum, so
// 1.2.3 and 3.2.1 collide.
TEST(VersionDataTest, HashWrapsAndKeysTables) {
  EXPECT_EQ(VersionData(1, 2, 3).GetHashCode(), VersionData(3, 2, 1).GetHashCode());
  EXPECT_EQ(VersionData(2147483647, 1, 0).GetHashCode(), -2147483647 - 1);
  EXPECT_EQ(VersionData(-2147483647 - 1, -1, 0).GetHashCode(), 2147483647);

  // Without the two functors the map would hash and compare the pointers, and the lookup with a
  // newly made "0.2.3" would miss the entry stored under another record.
  std::unordered_map<Ptr<VersionData>, std::string, VersionDataHash, VersionDataEqual> table;
  table[VersionData::CurrentVersion()] = "catalogue";
  table[std::make_shared<VersionData>(3, 2, 1)] = "other";
  EXPECT_EQ(table.at(std::make_shared<VersionData>("0.2.3")), "catalogue");
  EXPECT_EQ(table.count(std::make_shared<VersionData>(1, 2, 3)), 0u);  // same hash, unequal
  EXPECT_EQ(table.size(), 2u);
}

// In both cases the first number decides: 0.2.3 accepts 0.9.0 despite the different second part,
// while 1.0.0 refuses 0.2.3.
TEST(VersionDataTest, Compatible) {
  EXPECT_TRUE(VersionData("0.2.3").Compatible(std::make_shared<VersionData>("0.9.0")));
  EXPECT_FALSE(VersionData("1.0.0").Compatible(std::make_shared<VersionData>("0.2.3")));
  // A null argument is an argument error, not a crash.
  try {
    VersionData("0.2.3").Compatible(Ptr<VersionData>());
    FAIL();
  } catch (const platform::ArgumentNullException& e) {
    EXPECT_EQ(e.ParamName(), "other");
  }
}

}  // namespace
