// The command-line runner: scripts and expressions from -e, a file or
// standard input, type words, failures.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/core/Paths.h"
#include "platform/testing/TempFolder.h"
#include "scripting/qsl/CommandLine.h"

namespace {

// Status and both output streams of one run, held apart so that a test can tell a script's value
// from its log lines and errors.
struct Result {
  int status;
  std::string out, err;
};

// The arguments are views, so the strings behind them must live until the call returns; literals
// and the named strings used here do. Without input, standard input reads as empty.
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
  // Without --type the value stands alone, with no type word before it.
  EXPECT_EQ(RunQsl({"-e", "true ? 1 : 2"}).out, "1\n");
}

TEST(CommandLine, ReadsFilesAndStandardInput) {
  const std::string path = ::testing::TempDir() + "qsl_runner_script.qsl";
  {
    // The inner scope closes the stream, which flushes the text to disk before the runner opens
    // the file.
    std::ofstream f(path);
    f << "Var('a', 2); // a comment\nPrint('hi');\na * 3";
  }
  const Result fromFile = RunQsl({path});
  EXPECT_EQ(fromFile.status, 0);
  // Only the last statement's value, 2 * 3, reaches standard output; what Print writes goes to
  // standard error.
  EXPECT_EQ(fromFile.out, "6\n");
  EXPECT_EQ(fromFile.err, "hi\n");
  std::remove(path.c_str());
  EXPECT_EQ(RunQsl({}, "1 + 1").out, "2\n");
  // LB adds one line feed to the value and the runner ends its output with another, hence two.
  EXPECT_EQ(RunQsl({"--type"}, "'a' + LB").out, "string a\n\n");
}

TEST(CommandLine, FailuresGoToStandardErrorWithStatusOne) {
  const Result r = RunQsl({"-e", "1; nope"});
  EXPECT_EQ(r.status, 1);
  // The statement "1" succeeded, yet nothing is printed: a value comes out only when the whole
  // script has run.
  EXPECT_EQ(r.out, "");
  // The name the interpreter logs as unresolved is said once, by the error.
  EXPECT_EQ(r.err, "-e:1: Could not resolve [nope]. QSL functions: \n");
  EXPECT_EQ(RunQsl({"-e", "!!true"}).status, 1);
  EXPECT_EQ(RunQsl({"/no/such/file.qsl"}).status, 1);
  // A folder is no script: reported, not thrown from the read.
  const Result folder = RunQsl({::testing::TempDir()});
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err, "qsl: cannot read " + ::testing::TempDir() + "\n");
  // Status 2 marks a wrong command line, here an unknown option and -e without a script; a script
  // that fails or can't be read gives 1.
  EXPECT_EQ(RunQsl({"-x"}).status, 2);
  EXPECT_EQ(RunQsl({"-e"}).status, 2);
}

TEST(CommandLine, AFailureNamesTheScriptAndTheLineOfItsStatement) {
  const platform::testing::TempFolder dir("qsl_runner");
  dir.Write("script.qsl", "Var('a', 1);\nPrint('vorher');\n\nIf(a == 1, {\n  Print('im Block');\n  1 + + 2\n})");
  struct Row {
    std::vector<std::string_view> args;
    std::string input;
    std::string err;
  };
  // The first row holds a view of this string, so it must outlive the table.
  const std::string file = dir.Path("script.qsl");
  const Row rows[] = {
      // The lines the script printed, then the error once.
      {{file}, "",
       "vorher\nim Block\n" + file + ":6: Syntax error at position 7: expected an operand but found '+'\n"},
      {{"-e", "Var('a', 1);\nVar('a', 2)"}, "", "-e:2: The QSL function [a] already exist in this context\n"},
      {{}, "Print('x');\nnope", "x\n<stdin>:2: Could not resolve [nope]. QSL functions: \n"},
      // A line the script logs itself that reads like the failure is kept.
      {{"-e", "Print('Could not resolve [y]. QSL functions: ');\nExit()"}, "",
       "Could not resolve [y]. QSL functions: \n-e:2: Could not resolve [Exit]. QSL functions: \n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.err);
    const Result r = RunQsl(row.args, row.input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, row.err);
  }
}

TEST(CommandLine, AScriptOfTheContentFolderIsNamedFromThere) {
  // A broken script inside the content folder.
  const platform::testing::TempFolder dir("qsl_runner_content");
  dir.Write("Options.qsl", "Var('a', 1);\nVar(;");
  // The setting is process-wide, so it is unset again before the checks and later tests don't
  // inherit it.
  platform::Paths::SetContentFolder(dir.Path());
  const Result r = RunQsl({dir.Path("Options.qsl")});
  platform::Paths::SetContentFolder(std::nullopt);
  EXPECT_EQ(r.status, 1);
  // rfind from position 0 compares the start only: the path is cut to the part below the content
  // folder, and the rest of the message is left open.
  EXPECT_EQ(r.err.rfind("Options.qsl:2: ", 0), 0u) << r.err;
}

}  // namespace
