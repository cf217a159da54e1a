#pragma once

// The lexer of statement texts: tokens, their kinds, and the syntax error of
// a text that is no expression.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "scripting/qsl/Value.h"

namespace qsl {

// A statement text that is no expression. `Position` is the byte offset at
// which reading stopped; Message() is the complete text of the error.
class SyntaxError : public std::runtime_error {
public:
  SyntaxError(std::string message, std::size_t position)
      : std::runtime_error(std::move(message)), m_position(position) {}
  std::size_t Position() const { return m_position; }

private:
  std::size_t m_position;
};

enum class TokenKind : std::uint8_t {
  End,
  Name,     // identifier or bracketed name; Token::text holds the name
  Literal,  // number, text, date, true, false; Token::value holds it
  LeftParen,
  RightParen,
  Comma,
  Question,
  Colon,
  Not,           // "!" or "not"
  Tilde,         // "~"
  OrOr,          // "||" or "or"
  AndAnd,        // "&&" or "and"
  Pipe,          // "|"
  Caret,         // "^"
  Amp,           // "&"
  Equal,         // "==" or "="
  NotEqual,      // "!=" or "<>"
  Less,          // "<"
  LessEqual,     // "<="
  Greater,       // ">"
  GreaterEqual,  // ">="
  ShiftLeft,     // "<<"
  ShiftRight,    // ">>"
  Plus,
  Minus,
  Star,
  Slash,
  Percent,
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::size_t position = 0;  // byte offset of the first character
  std::size_t length = 0;    // bytes of source text
  std::string text;          // the name, for Name tokens
  Value value;               // the value, for Literal tokens
};

// Reads the tokens of one statement text:
//  - blanks (space, tab, CR, LF, FF) separate tokens;
//  - identifiers start with A-Z, a-z, "_", "$" or "@" and go on with those or
//    digits; "true"/"false" are booleans and "and"/"or"/"not" operators (lower
//    case only); "[" ... "]" is a name with any characters but "]";
//  - integers are 32-bit, or 64-bit when too large for 32 bits; reals have a
//    "." with digits after it or an exponent and are doubles;
//  - texts are quoted with "'" and read the escapes \' \\ \n \r \t \uXXXX;
//    any other escape fails with "Unvalid escape sequence: \" + the character;
//  - "#" ... "#" is a date and time.
// Every failure is a SyntaxError.
class Lexer {
public:
  explicit Lexer(std::string_view text) : m_text(text) {}

  // The next token; End (repeatedly) at the end of the text.
  Token Next();

  std::string_view Source() const { return m_text; }

private:
  [[noreturn]] void Fail(std::size_t position, std::string_view what) const;
  void ReadNumber(Token& t);
  void ReadText(Token& t);
  void ReadDate(Token& t);

  std::string_view m_text;
  std::size_t m_pos = 0;
};

// A short quotation of a token's source for messages.
std::string DescribeToken(std::string_view source, const Token& t);

}  // namespace qsl
