// Compiling scripts: the block cutter's and the statement splitter's modes,
// and what Interpreter::Compile keeps in a unit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "casedata/base/KovantException.h"
#include "scripting/qsl/BlockCutter.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/StatementSplitter.h"

namespace {

using qsl::CutBlocks;
using qsl::SplitStatements;

qsl::CutResult Cut(std::string_view text) {
  int counter = 0;
  return CutBlocks(text, [&] { return std::to_string(counter++); });
}

std::string CutError(std::string_view text) {
  try {
    Cut(text);
  } catch (const QSLException& e) {
    return e.MessageText();
  }
  return "";
}

std::string SplitError(std::string_view text) {
  try {
    SplitStatements(text);
  } catch (const QSLException& e) {
    return e.MessageText();
  }
  return "";
}

struct CutCase {
  const char* text;
  const char* cut;
  std::vector<std::string> bodies;
};

TEST(BlockCutter, ModeTable) {
  const std::vector<CutCase> cases = {
      // No brace: unchanged, comments left for the splitter; with one
      // (even in a comment) the comments go.
      {"x // c", "x // c", {}},
      {"a; // c {", "a; ", {}},
      // A block becomes its name as a literal.
      {"If(a, {b})", "If(a, 'QSL_Function_0')", {"b"}},
      {"f({1}, {2})", "f('QSL_Function_0', 'QSL_Function_1')", {"1", "2"}},
      // Nested blocks stay in the body; the body's literals and comments too.
      {"{a{b}c}", "'QSL_Function_0'", {"a{b}c"}},
      {"{x('//'); /* y */}", "'QSL_Function_0'", {"x('//'); /* y */"}},
      // A "}" inside a literal of a body closes the block.
      {"{'}'}", "'QSL_Function_0''}", {"'"}},
      // A block inside a top-level literal stays text.
      {"'{x}'", "'{x}'", {}},
      // Comments outside blocks are dropped, with the line feed of a line
      // comment; a "//" inside a literal stays.
      {"a // c {x}\nb{1}", "a b'QSL_Function_0'", {"1"}},
      {"/* {x} */a{1}", "a'QSL_Function_0'", {"1"}},
      {"a/*x*//b{1}", "a/b'QSL_Function_0'", {"1"}},
      {"/*/a{1}", "a'QSL_Function_0'", {"1"}},
      {"'//'{1}", "'//''QSL_Function_0'", {"1"}},
      // Backslashes inside a top-level literal are doubled (read as
      // backslashes); before a quote the backslash escapes it.
      {"'a\\b'{1}", "'a\\\\b''QSL_Function_0'", {"1"}},
      {"'it\\'s {x}'{1}", "'it\\'s {x}''QSL_Function_0'", {"1"}},
      {"'\\\\'{1}", "'\\\\\\'{1}", {}},
      // A "}" outside any block is copied; an unclosed block is dropped.
      {"a}{1}", "a}'QSL_Function_0'", {"1"}},
      {"a{1", "a'QSL_Function_0'", {}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.text);
    const qsl::CutResult r = Cut(c.text);
    EXPECT_EQ(r.text, c.cut);
    std::vector<std::string> bodies;
    for (const auto& b : r.blocks) bodies.push_back(b.body);
    EXPECT_EQ(bodies, c.bodies);
    for (std::size_t i = 0; i < r.blocks.size(); ++i) EXPECT_EQ(r.blocks[i].name, "QSL_Function_" + std::to_string(i));
  }
}

TEST(BlockCutter, QuoteAfterBackslashOutsideLiteralsFails) {
  EXPECT_EQ(CutError("a\\'b'{1}"), "\\' is only allowed in strings");
  EXPECT_EQ(CutError("{a\\'b}"), "");  // bodies are not read here
}

struct SplitCase {
  const char* text;
  std::vector<std::string> statements;
};

TEST(StatementSplitter, ModeTable) {
  const std::vector<SplitCase> cases = {
      {"a;b", {"a", "b"}},
      {"a;;b;", {"a", "b"}},
      {"", {}},
      // A remainder of blanks is a statement.
      {"a; ", {"a", " "}},
      // Line feed, tab and carriage return are dropped outside literals.
      {"a\n+\tb\r;c", {"a+b", "c"}},
      {"'x\ny'", {"'x\ny'"}},
      // Separators and comments inside literals stay.
      {"f('a;b');g", {"f('a;b')", "g"}},
      {"f('//');g", {"f('//')", "g"}},
      // Comments are dropped: a line comment with its line feed.
      {"a; // c; d\nb", {"a", " b"}},
      {"/* x; y */a", {"a"}},
      {"a/* x */+b", {"a+b"}},
      {"a; // c", {"a", " "}},
      {"a /* open", {"a "}},
      // An escaped quote stays inside the literal, an escaped backslash
      // does not escape the quote after it.
      {"f('a\\';b');c", {"f('a\\';b')", "c"}},
      {"f('a\\\\');c", {"f('a\\\\')", "c"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitStatements(c.text), c.statements);
  }
}

TEST(StatementSplitter, QuoteAfterBackslashOutsideLiteralsFails) {
  EXPECT_EQ(SplitError("a\\'b'"), "\\' is only allowed in strings");
  EXPECT_EQ(SplitError("'a\\'b'"), "");
}

TEST(StatementSplitter, LineBreaksAndTabsAreRemovedFromStatements) {
  std::string s = "'a\nb\tc\rd'";
  qsl::RemoveLineBreaksAndTabs(s);
  EXPECT_EQ(s, "'abcd'");
}

// ---- Interpreter::Compile ----------------------------------------------------

TEST(Compile, KeepsStatementsAndBlocksInTheUnit) {
  Interpreter in("T");
  QSLCode code(std::string("Var('x', 1);\nIf(x == 1, {Print('a')}, {Print('b')}); // done"));
  in.Compile(code);
  EXPECT_TRUE(code.Compiled);
  EXPECT_EQ(code.CompiledCode,
            (std::vector<std::string>{"Var('x', 1)", "If(x == 1, 'QSL_Function_0', 'QSL_Function_1')", " "}));
  ASSERT_EQ(code.qsl_functions.Count(), 2);
  const Ptr<RuntimeFunction> first = *code.qsl_functions.Find("QSL_Function_0");
  EXPECT_EQ(first->Parameter, -1);
  EXPECT_EQ(first->Code->Code(), Str("Print('a')"));
  EXPECT_FALSE(first->Code->Compiled);

  // Compiling again changes nothing; the counter moved on by two.
  in.Compile(code);
  EXPECT_EQ(code.qsl_functions.Count(), 2);
  EXPECT_EQ(in.UniqueID(), "2");
}

TEST(Compile, BlockNamesCountPerInterpreter) {
  Interpreter a("A"), b("B");
  QSLCode one(std::string("{1}")), two(std::string("{2}")), three(std::string("{3}"));
  a.Compile(one);
  a.Compile(two);
  b.Compile(three);
  EXPECT_EQ(one.CompiledCode, std::vector<std::string>{"'QSL_Function_0'"});
  EXPECT_EQ(two.CompiledCode, std::vector<std::string>{"'QSL_Function_1'"});
  EXPECT_EQ(three.CompiledCode, std::vector<std::string>{"'QSL_Function_0'"});
}

TEST(Compile, ErrorsLeaveTheUnitUncompiled) {
  Interpreter in("T");
  QSLCode none;
  try {
    in.Compile(none);
    FAIL();
  } catch (const QSLException& e) {
    EXPECT_EQ(e.MessageText(), "The given code is null!");
  }
  QSLCode bad(std::string("{1}; a\\'"));
  EXPECT_THROW(in.Compile(bad), QSLException);
  EXPECT_FALSE(bad.Compiled);
  EXPECT_TRUE(bad.qsl_functions.empty());
  EXPECT_TRUE(bad.CompiledCode.empty());
}

TEST(Compile, CompileErrorsAreNotWrappedByRun) {
  Interpreter in("T");
  try {
    in.Run("a\\'b");
    FAIL();
  } catch (const QSLException& e) {
    EXPECT_EQ(e.MessageText(), "\\' is only allowed in strings");
  }
  EXPECT_EQ(in.Stack.Level, 0);
}

}  // namespace
