/*
 * Checks the XML text of date-times by parsing a text and writing it back, and lists texts that
 * the parser must refuse. A refusal shows as an empty optional.
 */
#include "platform/core/DateTime.h"

#include <gtest/gtest.h>

using platform::DateTime;
using platform::DateTimeKind;

TEST(DateTimeTest, XmlTextRoundTrips) {
  struct Case {
    const char* text;
    const char* written;
  };
  // The two texts differ where writing normalises: outer spaces go, .120 becomes .12, and a bare
  // date gains midnight. Seven fraction digits are kept; an eighth is rounded, so .99999999
  // carries into the next second.
  const Case cases[] = {
      {"0001-01-01T00:00:00", "0001-01-01T00:00:00"},
      {"2024-02-29T23:59:59.1234567Z", "2024-02-29T23:59:59.1234567Z"},
      {" 2020-05-06T07:08:09.5+02:00 ", "2020-05-06T07:08:09.5+02:00"},
      {"2020-05-06T07:08:09.120-05:30", "2020-05-06T07:08:09.12-05:30"},
      {"2020-05-06", "2020-05-06T00:00:00"},
      {"9999-12-31T23:59:59.9999999", "9999-12-31T23:59:59.9999999"},
      {"2020-01-01T00:00:00.99999999", "2020-01-01T00:00:01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto d = DateTime::ParseXml(c.text);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->ToXml(), c.written);
  }
  EXPECT_EQ(DateTime{}.ToXml(), "0001-01-01T00:00:00");
  EXPECT_EQ(DateTime::ParseXml("2020-01-01T00:00:00Z")->kind, DateTimeKind::Utc);
}

// The last text would round up past the year 9999, so the carry has nowhere to go.
TEST(DateTimeTest, BadTextsAreRefused) {
  for (const char* t : {"", "2021-02-29T00:00:00", "2020-13-01", "2020-01-01T24:00:00", "2020-1-01", "x",
                        "2020-01-01T00:00:00.", "2020-01-01T00:00:00+25:00", "2020-01-01T00:00:00Zjunk",
                        "9999-12-31T23:59:59.99999999"}) {
    SCOPED_TRACE(t);
    EXPECT_FALSE(DateTime::ParseXml(t).has_value());
  }
}
