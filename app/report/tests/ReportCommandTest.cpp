/*
 * Checks the report command through report::Run alone, with string streams in place of the
 * console. One table compares successful output with stored golden files, the other pairs wrong
 * calls and bad files with their exit code and first error line. Both tables also check that the
 * stream not in use stays empty.
 */
#include "app/report/ReportCommand.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/FileRead.h"
#include "platform/testing/TempFolder.h"

namespace {

// ReadWholeFile returns true on failure, hence EXPECT_FALSE. The check is not fatal: the test goes
// on with whatever text was read.
std::string ReadFile(const std::string& path) {
  std::string text;
  EXPECT_FALSE(platform::ReadWholeFile(path, text)) << path;
  return text;
}

// Relative, like the golden files' paths, so the tests depend on the working directory they are
// started in.
const std::string kSession = "game/evaluation/tests/golden/shift.xml";

TEST(ReportCommandTest, PrintsTheReportsOfASavedSession) {
  struct Row {
    std::vector<std::string> args;
    std::string expected;
  };
  // The last two rows differ only in argument order, which must not change the output.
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
  // The expected position 3:20 follows from this text: on the third line four blanks, <Case>,
  // <Name> and A fill columns 1 to 17, the "</" takes 18 and 19, and the mismatched name starts at
  // 20.
  dir.Write("broken.xml", "<Session>\n  <Cases>\n    <Case><Name>A</Case>\n");
  dir.Write("other.xml", "<CaseData />\n");
  const std::string broken = dir.Path("broken.xml");
  const std::string other = dir.Path("other.xml");
  struct Row {
    std::vector<std::string> args;
    int code;
    std::string error;  // the first line
  };
  const Row rows[] = {
      // A wrong call names what is wrong, then the usage follows.
      {{}, 2, "notaufnahme: the session file is missing"},
      {{"--csv"}, 2, "notaufnahme: the session file is missing"},
      {{kSession, "--text"}, 2, "notaufnahme: --text: unknown option"},
      {{kSession, "--csv", "--csv"}, 2, "notaufnahme: --csv: given twice"},
      {{kSession, kSession}, 2, "notaufnahme: " + kSession + ": unexpected argument"},
      {{"fehlt.xml"}, 1, "notaufnahme: fehlt.xml: the file cannot be read"},
      // A folder read as no bytes before, and failed as a broken document.
      {{dir.Path()}, 1, "notaufnahme: " + dir.Path() + ": the file cannot be read"},
      // A document that does not read: the file, the position, the cause.
      {{broken}, 1, "notaufnahme: " + broken + ":3:20: The end tag </Case> does not match the start tag <Name>."},
      {{other}, 1, "notaufnahme: " + other + ":1:2: <CaseData xmlns=''> was not expected."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.error);
    std::ostringstream out, err;
    EXPECT_EQ(report::Run(row.args, out, err), row.code);
    EXPECT_EQ(out.str(), "");
    const std::string usage = "usage: notaufnahme report <session.xml> [--csv]\n";
    // Only code 2 is followed by the usage; a bad file gives exactly one line.
    EXPECT_EQ(err.str(), row.error + "\n" + (row.code == 2 ? usage : ""));
  }
}

}  // namespace
