// The command-line runner: scripts and expressions from -e, a file or
// standard input, type words, failures.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "scripting/qsl/CommandLine.h"

namespace {

struct Result {
  int status;
  std::string out, err;
};

Result RunQsl(std::vector<std::string_view> args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = qsl::RunCommandLine(args, in, out, err);
  return {status, out.str(), err.str()};
}

TEST(CommandLine, PrintsTheValueOfTheLastStatementWithItsType) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"7 / 2", "double 3.5\n"},
      {"7 % 2", "int 1\n"},
      {"'3' + 4", "string 34\n"},
      {"4 + '3'", "decimal 7\n"},
      {"3000000000", "long 3000000000\n"},
      {"rnd(1, 1)", "float 1\n"},
      {"1 == true", "bool True\n"},
      {"Call(5)", "null \n"},
      {"#2020-01-02#", "date 01/02/2020 00:00:00\n"},
      {"VarIfNotExisting('x', 1); SetVar('x', x + 1); x", "int 2\n"},
      {"Array_Length(Range(3))", "int 3\n"},
  };
  for (const auto& [script, expected] : cases) {
    SCOPED_TRACE(script);
    const Result r = RunQsl({"--type", "-e", script});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
  }
  EXPECT_EQ(RunQsl({"-e", "true ? 1 : 2"}).out, "1\n");
}

TEST(CommandLine, ReadsFilesAndStandardInput) {
  const std::string path = ::testing::TempDir() + "qsl_runner_script.qsl";
  {
    std::ofstream f(path);
    f << "Var('a', 2); // a comment\nPrint('hi');\na * 3";
  }
  const Result fromFile = RunQsl({path});
  EXPECT_EQ(fromFile.status, 0);
  EXPECT_EQ(fromFile.out, "6\n");
  EXPECT_EQ(fromFile.err, "hi\n");
  std::remove(path.c_str());
  EXPECT_EQ(RunQsl({}, "1 + 1").out, "2\n");
  EXPECT_EQ(RunQsl({"--type"}, "'a' + LB").out, "string a\n\n");
}

TEST(CommandLine, FailuresGoToStandardErrorWithStatusOne) {
  const Result r = RunQsl({"-e", "1; nope"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The interpreter's log line, then the error.
  EXPECT_EQ(r.err,
            "Could not resolve [nope]. QSL functions: \n\n"
            "QSL interpreter caught an exception:\nCould not resolve [nope]. QSL functions: \n\n");
  EXPECT_EQ(RunQsl({"-e", "!!true"}).status, 1);
  EXPECT_EQ(RunQsl({"/no/such/file.qsl"}).status, 1);
  // A folder is no script: reported, not thrown from the read.
  const Result folder = RunQsl({::testing::TempDir()});
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err, "qsl: cannot read " + ::testing::TempDir() + "\n");
  EXPECT_EQ(RunQsl({"-x"}).status, 2);
  EXPECT_EQ(RunQsl({"-e"}).status, 2);
}

}  // namespace
