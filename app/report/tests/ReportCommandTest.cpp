#include "app/report/ReportCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/core/FileRead.h"
#include "platform/testing/TempFolder.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::string text;
  EXPECT_FALSE(platform::ReadWholeFile(path, text)) << path;
  return text;
}

const std::string kSession = "game/evaluation/tests/golden/shift.xml";

TEST(ReportCommandTest, PrintsTheReportsOfASavedSession) {
  struct Row {
    std::vector<std::string> args;
    std::string expected;
  };
  const Row rows[] = {
      {{kSession}, ReadFile("game/evaluation/tests/golden/shift.txt")},
      {{kSession, "--csv"}, ReadFile("game/evaluation/tests/golden/shift.csv")},
      {{"--csv", kSession}, ReadFile("game/evaluation/tests/golden/shift.csv")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args.back());
    std::ostringstream out, err;
    EXPECT_EQ(report::Run(row.args, out, err), 0);
    EXPECT_EQ(out.str(), row.expected);
    EXPECT_EQ(err.str(), "");
  }
}

TEST(ReportCommandTest, WrongCallsAndBadFiles) {
  const platform::testing::TempFolder dir("report");
  dir.Write("broken.xml", "<Session>\n  <Cases>\n    <Case><Name>A</Case>\n");
  dir.Write("other.xml", "<CaseData />\n");
  const std::string broken = dir.Path("broken.xml");
  const std::string other = dir.Path("other.xml");
  struct Row {
    std::vector<std::string> args;
    int code;
    std::string errorStart;
  };
  const Row rows[] = {
      {{}, 2, "usage: notaufnahme report"},
      {{"--csv"}, 2, "usage: notaufnahme report"},
      {{kSession, "--text"}, 2, "usage: notaufnahme report"},
      {{kSession, kSession}, 2, "usage: notaufnahme report"},
      {{"fehlt.xml"}, 1, "notaufnahme: fehlt.xml: the file cannot be read\n"},
      // A folder read as no bytes before, and failed as a broken document.
      {{dir.Path()}, 1, "notaufnahme: " + dir.Path() + ": the file cannot be read\n"},
      {{broken}, 1, "notaufnahme: " + broken + ": There is an error in XML document (3, "},
      {{other}, 1, "notaufnahme: " + other + ": There is an error in XML document (1, "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.errorStart);
    std::ostringstream out, err;
    EXPECT_EQ(report::Run(row.args, out, err), row.code);
    EXPECT_EQ(out.str(), "");
    const std::string error = err.str();
    EXPECT_EQ(error.rfind(row.errorStart, 0), 0u) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1);
  }
}

}  // namespace
