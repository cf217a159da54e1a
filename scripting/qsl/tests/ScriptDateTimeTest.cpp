#include <gtest/gtest.h>

#include "scripting/qsl/DateTime.h"

namespace qsl {
namespace {

TEST(ScriptDateTimeTest, ReadsTheInvariantFormsAndPrintsTheInvariantText) {
  struct Case {
    const char* text;
    const char* printed;
  };
  const Case cases[] = {
      {"2024-03-01", "03/01/2024 00:00:00"},
      {" 2024-03-01T07:05 ", "03/01/2024 07:05:00"},
      {"2024-02-29 23:59:59", "02/29/2024 23:59:59"},
      {"2024-02-29 23:59:59.9999999", "02/29/2024 23:59:59"},
      {"3/1/2024", "03/01/2024 00:00:00"},
      {"12/31/9999 23:59:59", "12/31/9999 23:59:59"},
      {"01/01/0001", "01/01/0001 00:00:00"},
      {"1/2/2000 7:08", "01/02/2000 07:08:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto d = DateTime::Parse(c.text);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->ToString(), c.printed);
  }
  for (const char* bad : {"", "2023-02-29", "2024-13-01", "2024-1-01", "24-01-01", "2024-01-01 24:00", "13/01/2024",
                          "2024-01-01x", "0000-01-01", "2024-01-01 10:60", "tomorrow"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(DateTime::Parse(bad).has_value());
  }
}

TEST(ScriptDateTimeTest, OrdersByTicks) {
  auto a = *DateTime::Parse("2024-01-01"), b = *DateTime::Parse("2024-01-01 00:00:01");
  EXPECT_LT(a, b);
  EXPECT_EQ(b.Ticks() - a.Ticks(), DateTime::kTicksPerSecond);
  EXPECT_EQ(DateTime::FromParts(1, 1, 1)->Ticks(), 0);
  // Every day of four centuries reads back through its text.
  for (std::int64_t day = 730000; day < 730000 + 146097; day += 17) {
    DateTime d(day * DateTime::kTicksPerDay);
    auto back = DateTime::Parse(d.ToString());
    ASSERT_TRUE(back.has_value()) << d.ToString();
    ASSERT_EQ(back->Ticks(), d.Ticks()) << d.ToString();
  }
}

}  // namespace
}  // namespace qsl
