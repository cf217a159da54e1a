// Where a failed run stopped: the statements the interpreter records on a
// failure's way out, the line of a script they lead to, the places the
// cutter and the splitter keep, and the failure's own message.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripting/qsl/BlockCutter.h"
#include "scripting/qsl/RunFailure.h"
#include "scripting/qsl/StatementSplitter.h"
#include "scripting/qsl/tests/InterpreterTestSupport.h"

namespace {

using qsl::testing::Harness;

// The line FailedStatementLine names after the script's run failed; -1
// when the run did not fail.
int LineOfFailure(Interpreter& in, const std::string& script) {
  try {
    in.Run(script);
  } catch (const std::exception&) {
    return qsl::FailedStatementLine(in, script);
  }
  return -1;
}

TEST(RunFailure, NamesTheLineOfTheInnermostStatementThatFailed) {
  struct Row {
    const char* what;
    std::string script;
    int line;
  };
  const Row rows[] = {
      {"one line", "nope", 1},
      {"after statements that ran", "Var('a', 1);\nVar('b', 2);\n1 + + 2", 3},
      {"a statement over lines", "Var('a',\n 1);\nVar('b',\n\n nope)", 3},
      {"blank lines and blanks before it", "Var('a', 1);\n\n   \n   nope", 4},
      {"comments with separators and lines", "// a; b\n/* c;\n d; */ Var('a', 1); /* e */\n// f\nnope", 5},
      {"a literal with separators and lines", "Var('a', 'x;\ny;\nz');\nnope", 4},
      {"the second of two equal statements", "Var('a', 1);\nVar('a', 1)", 2},
      {"inside a block", "Var('a', 1);\nIf(true, {\n  Var('x', 2);\n  nope\n})", 4},
      {"inside a nested block of a loop", "For('i', 0, 2, {\n  If(i == 1, {\n\n    nope\n  })\n})", 4},
      {"a function defined above its call", "Func('f', 0, {\n  Print('f');\n  nope\n});\nPrint('x');\nf()", 3},
      {"a block like one of a statement before", "If(false,\n{Exception('x')});\nIf(true,\n{Exception('x')})", 4},
      {"a block after a literal with backslashes", "Var('s', 'a\\\\b\\\\c');\nIf(true, {\n  nope\n})", 3},
      {"a block after a comment with a brace", "// {\nIf(true, {\n\n  nope })", 4},
      {"a syntax error in a block", "Call({\n  1;\n  2 + * 3\n})", 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Harness h;
    EXPECT_EQ(LineOfFailure(*h.in, row.script), row.line) << row.script;
  }
}

TEST(RunFailure, NamesNoLineForAnotherTextOrARunThatWentThrough) {
  Harness h;
  EXPECT_EQ(qsl::FailedStatementLine(*h.in, "nope"), 0) << "no failure yet";
  EXPECT_EQ(LineOfFailure(*h.in, "1;\nnope"), 2);
  EXPECT_EQ(qsl::FailedStatementLine(*h.in, "1;\nnope;\n"), 0) << "another text";
  EXPECT_EQ(LineOfFailure(*h.in, "1"), -1);
}

TEST(RunFailure, RecordsTheStatementsAFailureLeavesInnermostFirst) {
  Harness h;
  EXPECT_THROW(h.Run("1;\nIf(true, { 2; nope })"), QSLException);
  const std::vector<Interpreter::FailedStatement> failed = h.in->FailedStatements();
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_EQ(failed[0].index, 1u);
  EXPECT_EQ(failed[0].text, " nope ");
  EXPECT_EQ(failed[1].index, 1u);
  EXPECT_EQ(failed[1].text.rfind("If(true, 'QSL_Function_", 0), 0u) << failed[1].text;
  ASSERT_TRUE(failed[1].unit && failed[1].unit->Code());
  EXPECT_EQ(*failed[1].unit->Code(), "1;\nIf(true, { 2; nope })");

  // The next failure starts the list anew.
  EXPECT_THROW(h.Run("nope2"), QSLException);
  ASSERT_EQ(h.in->FailedStatements().size(), 1u);
  EXPECT_EQ(h.in->FailedStatements()[0].text, "nope2");
}

TEST(RunFailure, AFailureAHostFunctionReplacedStartsAtTheStatementThatCalledIt) {
  Harness h;
  // The host function runs a script that fails, and fails with an error of
  // its own: the script's statements are not where the run stopped.
  h.in->AddFunction(QSLFunction("Wrapper", 0, [&](std::span<const qsl::Value>) -> qsl::Value {
    try {
      h.in->Run(std::string_view("nope"));
    } catch (const std::exception&) {
    }
    throw QSLException(std::string("Wrapper failed"), std::string());
  }));
  const std::string script = "1;\nIf(true, {\n  Wrapper()\n})";
  EXPECT_EQ(LineOfFailure(*h.in, script), 3);
  ASSERT_EQ(h.in->FailedStatements().size(), 2u);
  EXPECT_EQ(h.in->FailedStatements()[0].text, "  Wrapper()");
}

TEST(RunFailure, TheMessageIsTheInterpretersOwnWithoutTheWrapping) {
  Harness h;
  const auto message = [&](const std::string& script) {
    try {
      h.Run(script);
    } catch (const std::exception& e) {
      return qsl::FailureMessage(e);
    }
    return std::string("(no failure)");
  };
  EXPECT_EQ(message("1 + + 2"), "Syntax error at position 5: expected an operand but found '+'");
  EXPECT_EQ(message("If(true, { Call({ Exception('tief') }) })"), "tief");
  // A listing's blank lines at the end belong to no line.
  EXPECT_EQ(message("nope"), "Could not resolve [nope]. QSL functions: ");
  EXPECT_EQ(qsl::FailureMessage(std::runtime_error("plain")), "plain");
}

TEST(RunFailure, TheCutterAndTheSplitterSayWhereTheirPiecesCameFrom) {
  // Every statement begins at its first character other than a blank; the
  // cut text maps back to the source across a comment, a block and a
  // doubled backslash.
  const std::string source = "Var('a', 'x\\y\\z');  /* x\n */ If(true, {\n 1 });\n  Print(a) // end";
  qsl::CutPlaces places;
  int n = 0;
  const qsl::CutResult cut = qsl::CutBlocks(source, [&] { return std::to_string(n++); }, &places);
  std::vector<std::size_t> starts;
  const std::vector<std::string> statements = qsl::SplitStatements(cut.text, ';', &starts);
  ASSERT_EQ(statements.size(), 3u);
  ASSERT_EQ(starts.size(), 3u);
  const std::vector<std::string> expected = {"Var('a', 'x\\\\y\\\\z')", "If(true, 'QSL_Function_0')", "Print(a) "};
  for (std::size_t i = 0; i < statements.size(); ++i) {
    SCOPED_TRACE(statements[i]);
    std::string s = statements[i];
    qsl::RemoveLineBreaksAndTabs(s);
    EXPECT_EQ(s.substr(s.find_first_not_of(' ')), expected[i]);
    EXPECT_NE(cut.text[starts[i]], ' ');
    const std::size_t at = places.SourceOffset(starts[i]);
    EXPECT_EQ(source.compare(at, 5, expected[i].substr(0, 5)), 0) << source.substr(at);
  }
  ASSERT_EQ(places.bodies.size(), 1u);
  EXPECT_EQ(source.substr(places.bodies[0], cut.blocks[0].body.size()), "\n 1 ");
  EXPECT_EQ(cut.blocks[0].body, "\n 1 ");

  // A text without blocks is its own cut; a statement of blanks begins at
  // its first blank.
  qsl::CutPlaces plain;
  EXPECT_EQ(qsl::CutBlocks("a; b", [] { return std::string("0"); }, &plain).text, "a; b");
  EXPECT_EQ(plain.SourceOffset(3), 3u);
  EXPECT_EQ(qsl::SplitStatements("a;\n  ", ';', &starts), (std::vector<std::string>{"a", "  "}));
  EXPECT_EQ(starts, (std::vector<std::size_t>{0, 3}));
  // A block never closed is dropped with its place.
  qsl::CutPlaces open;
  EXPECT_EQ(qsl::CutBlocks("If(a, {1}); If(b, {2", [] { return std::string("0"); }, &open).blocks.size(), 1u);
  EXPECT_EQ(open.bodies, (std::vector<std::size_t>{7}));
}

}  // namespace
