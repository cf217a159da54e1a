/*
 * Checks how a file, line, column and cause are joined into one line of text, with the parts that
 * are not known left out.
 */
#include "platform/core/AuthorError.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* file;
  int line;
  int column;
  const char* cause;
  const char* expected;
};

TEST(AuthorErrorTest, PositionIsShownOnlyWhereKnown) {
  const Case cases[] = {
      {"GameData/MedicalData.xml", 44, 14, "Name cannot begin with '<'.",
       "GameData/MedicalData.xml:44:14: Name cannot begin with '<'."},
      {"Options.qsl", 3, 0, "Syntax error", "Options.qsl:3: Syntax error"},
      {"CaseList.xml", 0, 7, "no case", "CaseList.xml: no case"},
      {"", 2, 5, "bad", "2:5: bad"},
      {"", 0, 0, "bad", "bad"},
      {"CaseFiles/a.kxc!case.dat", 1, 1, "x", "CaseFiles/a.kxc!case.dat:1:1: x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(platform::FormatAuthorError(c.file, c.line, c.column, c.cause), c.expected);
  }
}

}  // namespace
