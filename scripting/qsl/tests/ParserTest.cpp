/*
 * Feeds expression text to SyntaxTree::Parse and checks what comes back. The table tests turn each
 * result into one string, either the dumped tree or the error message, and compare it with the
 * expected text. The later tests query the tree itself: they start at the root, follow its nodes
 * to arguments, names and literals, and check depth and flags. Every test checks Ok() before it
 * reads nodes, since a failed parse also returns an object and that object carries the error.
 */
#include <gtest/gtest.h>

#include <string>

#include "scripting/qsl/SyntaxTree.h"

namespace qsl {
namespace {

// Success and failure share one string form, so a table row needs a single comparison. The prefix
// makes a row that expects a tree fail visibly when parsing fails.
std::string Tree(std::string_view text) {
  auto t = SyntaxTree::Parse(text);
  return t->Ok() ? t->Dump() : "error: " + t->Error();
}

TEST(ParserTest, PrecedenceAndGrouping) {
  struct Case {
    const char* text;
    const char* tree;
  };
  // The dump shows grouping through its own parentheses, so redundant ones in the source vanish:
  // ((1)) prints as 1. A unary operator prints before its bracketed operand, which makes -2 * 3
  // come out as (-(2) * 3). Equal operators group to the left for - and / but to the right for |.
  // Alternative spellings are normalised: = becomes ==, <> becomes !=, and the words or, and, not
  // become symbols.
  const Case cases[] = {
      {"1 + 2 * 3", "(1 + (2 * 3))"},
      {"a - b - c", "((a - b) - c)"},
      {"a / b % c * d", "(((a / b) % c) * d)"},
      {"1 << 2 + 3", "(1 << (2 + 3))"},
      {"a < b << 1", "(a < (b << 1))"},
      {"a == b < c", "(a == (b < c))"},
      {"a = b <> c", "((a == b) != c)"},
      {"a & b == c", "(a & (b == c))"},
      {"a ^ b & c", "(a ^ (b & c))"},
      {"a | b ^ c", "(a | (b ^ c))"},
      {"a | b | c", "(a | (b | c))"},
      {"a && b | c", "(a && (b | c))"},
      {"a || b && c", "(a || (b && c))"},
      {"a or b and not c", "(a || (b && !(c)))"},
      {"a ? b : c", "(a ? b : c)"},
      {"a || b ? c && d : e || f", "((a || b) ? (c && d) : (e || f))"},
      {"a ? b : (c ? d : e)", "(a ? b : (c ? d : e))"},
      {"(a ? b : c) ? d : e", "((a ? b : c) ? d : e)"},
      {"-2 * 3", "(-(2) * 3)"},
      {"!a == b", "(!(a) == b)"},
      {"~x & 1", "(~(x) & 1)"},
      {"!(!true)", "!(!(true))"},
      {"-(-2)", "-(-(2))"},
      {"f()", "f()"},
      {"f(1, 'x', g(y))", "f(1, 'x', g(y))"},
      {"f(a ? b : c)", "f((a ? b : c))"},
      {"[two words](1)", "two words(1)"},
      {"@Length(list)", "@Length(list)"},
      {"LB", "LB"},
      {"  ((1))  ", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Tree(c.text), c.tree);
  }
}

TEST(ParserTest, SyntaxErrors) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Positions count from 1, and an error at the end of the text points one past the last
  // character: "1 +" has three characters and reports 4. A conditional directly inside another is
  // refused, as is a unary operator directly after another; the table above shows both accepted
  // once parenthesised.
  const Case cases[] = {
      {"", "error: Syntax error at position 1: the expression ends where an operand is expected"},
      {"   ", "error: Syntax error at position 4: the expression ends where an operand is expected"},
      {"!!true", "error: Syntax error at position 2: two unary operators in a row; write the inner one in parentheses"},
      {"--2", "error: Syntax error at position 2: two unary operators in a row; write the inner one in parentheses"},
      {"-!x", "error: Syntax error at position 2: two unary operators in a row; write the inner one in parentheses"},
      {"a ? b : c ? d : e", "error: Syntax error at position 11: unexpected '?' after the expression"},
      {"a ? b ? c : d : e", "error: Syntax error at position 7: expected ':' but found '?'"},
      {"(a ? b : c ? d : e)", "error: Syntax error at position 12: expected ')' but found '?'"},
      {"1 +", "error: Syntax error at position 4: the expression ends where an operand is expected"},
      {"1 2", "error: Syntax error at position 3: unexpected '2' after the expression"},
      {"(1", "error: Syntax error at position 3: expected ')' but found end of text"},
      {"f(1,)", "error: Syntax error at position 5: expected an operand but found ')'"},
      {"f(1 2)", "error: Syntax error at position 5: expected ',' or ')' but found '2'"},
      {"+1", "error: Syntax error at position 1: expected an operand but found '+'"},
      {"1.", "error: Syntax error at position 2: unexpected character '.'"},
      {"a;b", "error: Syntax error at position 2: unexpected character ';'"},
      {R"('\x')", "error: Unvalid escape sequence: \\x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Tree(c.text), c.error);
  }
}

TEST(ParserTest, DeepNestingFailsWithAnError) {
  // The first 256 opening parentheses are accepted and the 257th is reported, long before the
  // parser reaches the 1.
  const std::string tooDeep = std::string(100000, '(') + "1" + std::string(100000, ')');
  EXPECT_EQ(Tree(tooDeep), "error: Syntax error at position 257: the expression is nested too deeply");
  std::string chain = "1";
  // No parentheses are needed to nest deeply: + groups to the left, so each further term puts the
  // whole tree so far one level lower.
  for (int i = 0; i < 100000; ++i) chain += " + 1";
  EXPECT_NE(Tree(chain).find("the expression is nested too deeply"), std::string::npos);
  std::string orChain = "1";
  // Since | groups to the right, this chain deepens on the other side and must hit the same limit.
  for (int i = 0; i < 100000; ++i) orChain += " | 1";
  EXPECT_NE(Tree(orChain).find("the expression is nested too deeply"), std::string::npos);
  std::string calls;
  // These calls are never closed, so the depth error has to come before any complaint about the
  // end of the text.
  for (int i = 0; i < 100000; ++i) calls += "f(";
  EXPECT_NE(Tree(calls).find("the expression is nested too deeply"), std::string::npos);

  // Just inside the bound parses.
  std::string deep = "1";
  // The count starts at 1 because the bare literal is already one level. Each round adds one level
  // for the minus and none for its parentheses, so two rounds give -(-(1)) with depth 3.
  for (int i = 1; i < SyntaxTree::kMaxDepth; ++i) deep = "-(" + deep + ")";
  auto t = SyntaxTree::Parse(deep);
  ASSERT_TRUE(t->Ok()) << t->Error();
  EXPECT_EQ(t->Depth(), SyntaxTree::kMaxDepth);
}

// The mark needs at least one argument, and each must be a plain literal. -1 is an operator
// applied to a literal, so it does not qualify.
TEST(ParserTest, ACallWhoseArgumentsAreLiteralsOnlyIsMarked) {
  struct Case {
    const char* text;
    bool marked;  // the root call's literalArguments
  };
  const Case cases[] = {
      {"f('a', 2, 3.5, true)", true},
      {"f(1, null)", false},  // null is a name (a script may define it)
      {"f(1)", true},
      {"f()", false},
      {"f(1, x)", false},
      {"f(x, 1)", false},
      {"f(1 + 1, 2)", false},
      {"f(-1, 2)", false},
      {"f(1, g(2), 3)", false},  // g's literal sits between f's
      {"f(g(1), 2)", false},
  };
  for (const Case& c : cases) {
    const auto tree = SyntaxTree::Parse(c.text);
    ASSERT_TRUE(tree->Ok()) << c.text;
    const Node& root = tree->At(tree->Root());
    ASSERT_EQ(root.kind, NodeKind::Call) << c.text;
    EXPECT_EQ(root.literalArguments, c.marked) << c.text;
    // A marked call's literals are its arguments, in order.
    for (std::uint32_t i = 0; c.marked && i < root.c; ++i)
      EXPECT_EQ(&tree->LiteralAt(tree->At(tree->Arguments(root.b)[i]).a),
                &tree->LiteralAt(tree->At(tree->Arguments(root.b)[0]).a) + i)
          << c.text;
  }
  // A nested call of literals is marked on its own.
  const auto nested = SyntaxTree::Parse("f(x, g(1, 2))");
  ASSERT_TRUE(nested->Ok());
  // Index 1 selects the second argument of f, the call g(1, 2). The name x keeps f from qualifying
  // but has no effect on g.
  const Node& g = nested->At(nested->Arguments(nested->At(nested->Root()).b)[1]);
  EXPECT_TRUE(g.literalArguments);
}

TEST(ParserTest, TreeRecordsNamesAndDepth) {
  auto t = SyntaxTree::Parse("@x(a) + a * b");
  ASSERT_TRUE(t->Ok());
  // The longest path has three levels: the +, then the *, then one of its operands.
  EXPECT_EQ(t->Depth(), 3);
  EXPECT_EQ(t->Text(), "@x(a) + a * b");
  const Node& root = t->At(t->Root());
  EXPECT_EQ(root.kind, NodeKind::Binary);
  const Node& call = t->At(root.a);
  ASSERT_EQ(call.kind, NodeKind::Call);
  EXPECT_TRUE(t->NameAt(call.a).objectReference);
  EXPECT_EQ(call.c, 1u);
  const Node& arg = t->At(t->Arguments(call.b)[0]);
  EXPECT_FALSE(t->NameAt(arg.a).objectReference);
  EXPECT_EQ(t->NameAt(arg.a).text, "a");
}

}  // namespace
}  // namespace qsl
