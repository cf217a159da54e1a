/*
 * Runs query text through Lexer and compares the tokens, their kinds, texts, values and offsets,
 * or the message of the SyntaxError. Tokens drains a lexer into a vector, and Literal and LexError
 * build on it: one expects a single literal and returns its value, the other turns a failure into
 * its message. The tests are mostly tables of input and expected result, so a new case is usually
 * one more row.
 */
#include "scripting/qsl/Lexer.h"

#include <gtest/gtest.h>

#include <cmath>

#include <vector>

#include "scripting/qsl/tests/QslTestSupport.h"

namespace qsl {
namespace {

using testing::Describe;
using testing::Same;

// Collects tokens until the End token, which is dropped, so blank text gives an empty vector. A
// SyntaxError passes through to the caller, and the tokens read before it are lost.
std::vector<Token> Tokens(std::string_view text) {
  Lexer lexer(text);
  std::vector<Token> out;
  for (;;) {
    Token t = lexer.Next();
    if (t.kind == TokenKind::End) break;
    out.push_back(std::move(t));
  }
  return out;
}

// The EXPECT checks don't stop the function, so at(0) is used rather than [0]: with no tokens it
// throws, and the test fails instead of reading past the end.
Value Literal(std::string_view text) {
  auto t = Tokens(text);
  EXPECT_EQ(t.size(), 1u) << text;
  EXPECT_EQ(t.at(0).kind, TokenKind::Literal) << text;
  return t.at(0).value;
}

// An empty result means that the whole text was read without a SyntaxError.
std::string LexError(std::string_view text) {
  try {
    Tokens(text);
  } catch (const SyntaxError& e) {
    return e.what();
  }
  return "";
}

TEST(LexerTest, NamesAndKeywords) {
  struct Case {
    const char* text;
    TokenKind kind;
    const char* name;
  };
  // Keywords match in lower case only, so AND and True are names, and a keyword's token has empty
  // text. Brackets are stripped from a name, which may then hold blanks or be empty.
  const Case cases[] = {
      {"$0", TokenKind::Name, "$0"},
      {"@Length", TokenKind::Name, "@Length"},
      {"Patient_1$x@y", TokenKind::Name, "Patient_1$x@y"},
      {"_", TokenKind::Name, "_"},
      {"[Heart rate (bpm)]", TokenKind::Name, "Heart rate (bpm)"},
      {"[]", TokenKind::Name, ""},
      {"True", TokenKind::Name, "True"},
      {"AND", TokenKind::Name, "AND"},
      {"andx", TokenKind::Name, "andx"},
      {"and", TokenKind::AndAnd, ""},
      {"or", TokenKind::OrOr, ""},
      {"not", TokenKind::Not, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = Tokens(c.text);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].kind, c.kind);
    EXPECT_EQ(t[0].text, c.name);
  }
}

TEST(LexerTest, Literals) {
  struct Case {
    const char* text;
    Value value;
  };
  // An integer past INT32_MAX is expected as 64 bits, while a real that overflows, such as 1e999,
  // becomes infinity. A surrogate pair joins into one UTF-8 character; a lone half becomes U+FFFD.
  // Dates with slashes put the month first: 3/1/2024 is 1 March.
  const Case cases[] = {
      {"0", Value(0)},
      {"2147483647", Value(INT32_MAX)},
      {"2147483648", Value(std::int64_t{2147483648})},
      {"9223372036854775807", Value(INT64_MAX)},
      {"1.5", Value(1.5)},
      {".5", Value(0.5)},
      {"1e3", Value(1000.0)},
      {"2.5E-1", Value(0.25)},
      {"1e+2", Value(100.0)},
      {"1e999", Value(HUGE_VAL)},
      {"true", Value(true)},
      {"false", Value(false)},
      {"''", Value("")},
      {"'a b'", Value("a b")},
      {R"('it\'s')", Value("it's")},
      {R"('a\\b')", Value("a\\b")},
      {R"('\n\r\t')", Value("\n\r\t")},
      {R"('\u00e4')", Value("\xC3\xA4")},
      {R"('\u20AC')", Value("\xE2\x82\xAC")},
      {R"('\uD83D\uDE00')", Value("\xF0\x9F\x98\x80")},
      {R"('\uDE00')", Value("\xEF\xBF\xBD")},
      {"'\xC3\xA4'", Value("\xC3\xA4")},
      {"#2024-03-01#", Value(*DateTime::Parse("2024-03-01"))},
      {"#3/1/2024 10:00#", Value(*DateTime::Parse("2024-03-01 10:00"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(Same(c.value, Literal(c.text)));
  }
}

TEST(LexerTest, OperatorsTakeTheLongestMatch) {
  // Same order as the text below. Two spellings can share a kind: != and <>, = and ==.
  const std::vector<TokenKind> expected = {
      TokenKind::LeftParen,  TokenKind::RightParen, TokenKind::Comma,     TokenKind::Question,  TokenKind::Colon,
      TokenKind::Not,        TokenKind::NotEqual,   TokenKind::Percent,   TokenKind::AndAnd,    TokenKind::Amp,
      TokenKind::Star,       TokenKind::Plus,       TokenKind::Minus,     TokenKind::Slash,     TokenKind::Less,
      TokenKind::ShiftLeft,  TokenKind::LessEqual,  TokenKind::NotEqual,  TokenKind::Equal,     TokenKind::Equal,
      TokenKind::Greater,    TokenKind::GreaterEqual, TokenKind::ShiftRight, TokenKind::Caret,  TokenKind::Pipe,
      TokenKind::OrOr,       TokenKind::Tilde,
  };
  auto t = Tokens("( ) , ? : ! != % && & * + - / < << <= <> = == > >= >> ^ | || ~");
  ASSERT_EQ(t.size(), expected.size());
  for (size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].kind, expected[i]) << i;
  // Blanks are space, tab, CR, LF and FF; no blank is needed between tokens.
  auto packed = Tokens("\t1\r\n+\f2<=-x");
  ASSERT_EQ(packed.size(), 6u);
  EXPECT_EQ(packed[3].kind, TokenKind::LessEqual);
  EXPECT_EQ(packed[4].kind, TokenKind::Minus);
  // Offsets count from 0: the tab, 1, CR, LF, + and FF come before the 2. The positions in error
  // messages count from 1.
  EXPECT_EQ(packed[2].position, 6u);
}

TEST(LexerTest, Errors) {
  EXPECT_EQ(LexError(R"('a\qb')"), "Unvalid escape sequence: \\q");
  EXPECT_EQ(LexError("'a\\\xC3\xA4'"), "Unvalid escape sequence: \\\xC3\xA4");
  EXPECT_EQ(LexError(R"('\u12G4')"), "Unvalid escape sequence: \\u");
  EXPECT_EQ(LexError("'open"), "Syntax error at position 1: the text has no closing quote");
  // The backslash escapes the last quote, so the text stays open; the position is that of the
  // opening quote.
  EXPECT_EQ(LexError("'ends with backslash\\'"), "Syntax error at position 1: the text has no closing quote");
  EXPECT_EQ(LexError("1 + [open"), "Syntax error at position 5: the name in brackets has no closing ']'");
  EXPECT_EQ(LexError("#2024-01-01"), "Syntax error at position 1: the date has no closing '#'");
  EXPECT_EQ(LexError("#someday#"), "Syntax error at position 1: 'someday' is no date and time");
  // Integers beyond 64 bits are an error and don't turn into a double.
  EXPECT_EQ(LexError("99999999999999999999"),
            "Syntax error at position 1: the integer 99999999999999999999 is too large for 64 bits");
  EXPECT_EQ(LexError("a ; b"), "Syntax error at position 3: unexpected character ';'");
  EXPECT_EQ(LexError("\xC3\xA4"), "Syntax error at position 1: unexpected character '\xC3\xA4'");
  EXPECT_EQ(LexError("a\vb"), "Syntax error at position 2: unexpected character '\v'");
}

}  // namespace
}  // namespace qsl
