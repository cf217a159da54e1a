#include "app/report/ReportCommand.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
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
  const auto dir = std::filesystem::temp_directory_path() / ("na-report-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string broken = (dir / "broken.xml").string();
  std::ofstream(broken) << "<Session>\n  <Cases>\n    <Case><Name>A</Case>\n";
  const std::string other = (dir / "other.xml").string();
  std::ofstream(other) << "<CaseData />\n";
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
      {{dir.string()}, 1, "notaufnahme: " + dir.string() + ": the file cannot be read\n"},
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
  std::filesystem::remove_all(dir);
}

}  // namespace
