/*
 * Turns a statement text into tokens, one for each call of Next; its state is the text and the
 * read position m_pos. Next skips blanks, notes where the token starts and picks a branch by the
 * first character. Numbers, quoted texts and dates go to their own readers, which fill in the
 * token and move m_pos behind it. Failures leave as SyntaxError, thrown directly for bad escapes
 * in texts and through Fail otherwise. DescribeToken quotes a token again from its position and
 * length.
 */
#include "scripting/qsl/Lexer.h"

#include "platform/core/Ascii.h"
#include "platform/core/Numbers.h"
#include "platform/core/Text.h"

namespace qsl {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$' || c == '@'; }
bool IsNamePart(char c) { return IsNameStart(c) || IsDigit(c); }

// The result -1 marks a character that is no hex digit; ReadText turns it into the escape error.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The source must be the text the token was read from, since the quotation is cut out by position
// and length. Tokens over 40 bytes show their first 40 and "...".
std::string DescribeToken(std::string_view source, const Token& t) {
  if (t.kind == TokenKind::End) return "end of text";
  std::string_view s = source.substr(t.position, t.length);
  if (s.size() > 40) return platform::Concat("'", s.substr(0, 40), "...'");
  return platform::Concat("'", s, "'");
}

// The message counts from 1 and the exception from 0: a failure at offset 0 reads "position 1",
// while Position() gives 0.
void Lexer::Fail(std::size_t position, std::string_view what) const {
  throw SyntaxError(platform::Concat("Syntax error at position ", platform::num::FormatUInt(position + 1), ": ", what),
                    position);
}

Token Lexer::Next() {
  while (m_pos < m_text.size() && platform::IsBlank(m_text[m_pos], platform::BlankSet::Script)) ++m_pos;
  Token t;
  t.position = m_pos;
  // The token still has its default kind End and length 0, and m_pos stays at the end, so further
  // calls give End again.
  if (m_pos >= m_text.size()) return t;
  const char c = m_text[m_pos];
  // Completes an operator token and steps over it. As t is captured by reference, it has to be
  // moved out explicitly.
  auto op = [&](TokenKind kind, std::size_t length) {
    t.kind = kind;
    t.length = length;
    m_pos += length;
    return std::move(t);
  };
  // Gives '\0' past the end, so the look-ahead below needs no bounds checks.
  auto at = [&](std::size_t k) { return m_pos + k < m_text.size() ? m_text[m_pos + k] : '\0'; };

  if (IsNameStart(c)) {
    std::size_t end = m_pos + 1;
    while (end < m_text.size() && IsNamePart(m_text[end])) ++end;
    std::string_view word = m_text.substr(m_pos, end - m_pos);
    t.length = word.size();
    m_pos = end;
    // The whole word is compared, case included, so "order" and "True" are ordinary names.
    if (word == "true" || word == "false") {
      t.kind = TokenKind::Literal;
      t.value = Value(word == "true");
    } else if (word == "and") {
      t.kind = TokenKind::AndAnd;
    } else if (word == "or") {
      t.kind = TokenKind::OrOr;
    } else if (word == "not") {
      t.kind = TokenKind::Not;
    } else {
      t.kind = TokenKind::Name;
      t.text = std::string(word);
    }
    return t;
  }
  // A "." starts a number just before a digit: ".5" is a real, while a lone "." ends as an
  // unexpected character.
  if (IsDigit(c) || (c == '.' && IsDigit(at(1)))) {
    ReadNumber(t);
    return t;
  }
  switch (c) {
    case '[': {
      // The name runs to the first ']' and knows no escapes: "[a b]" gives the text "a b" with
      // length 5, and "[]" an empty name.
      const std::size_t close = m_text.find(']', m_pos + 1);
      if (close == std::string_view::npos) Fail(m_pos, "the name in brackets has no closing ']'");
      t.kind = TokenKind::Name;
      t.text = std::string(m_text.substr(m_pos + 1, close - m_pos - 1));
      t.length = close + 1 - m_pos;
      m_pos = close + 1;
      return t;
    }
    case '\'': ReadText(t); return t;
    case '#': ReadDate(t); return t;
    case '(': return op(TokenKind::LeftParen, 1);
    case ')': return op(TokenKind::RightParen, 1);
    case ',': return op(TokenKind::Comma, 1);
    case '?': return op(TokenKind::Question, 1);
    case ':': return op(TokenKind::Colon, 1);
    case '~': return op(TokenKind::Tilde, 1);
    case '^': return op(TokenKind::Caret, 1);
    case '+': return op(TokenKind::Plus, 1);
    case '-': return op(TokenKind::Minus, 1);
    case '*': return op(TokenKind::Star, 1);
    case '/': return op(TokenKind::Slash, 1);
    case '%': return op(TokenKind::Percent, 1);
    case '!': return at(1) == '=' ? op(TokenKind::NotEqual, 2) : op(TokenKind::Not, 1);
    case '&': return at(1) == '&' ? op(TokenKind::AndAnd, 2) : op(TokenKind::Amp, 1);
    case '|': return at(1) == '|' ? op(TokenKind::OrOr, 2) : op(TokenKind::Pipe, 1);
    case '=': return at(1) == '=' ? op(TokenKind::Equal, 2) : op(TokenKind::Equal, 1);
    case '<':
      if (at(1) == '<') return op(TokenKind::ShiftLeft, 2);
      if (at(1) == '=') return op(TokenKind::LessEqual, 2);
      if (at(1) == '>') return op(TokenKind::NotEqual, 2);
      return op(TokenKind::Less, 1);
    case '>':
      if (at(1) == '>') return op(TokenKind::ShiftRight, 2);
      if (at(1) == '=') return op(TokenKind::GreaterEqual, 2);
      return op(TokenKind::Greater, 1);
    default: break;
  }
  // The whole UTF-8 character is decoded, so that the message does not show a lone byte of it. p
  // is a copy, so m_pos still marks the place for Fail.
  std::size_t p = m_pos;
  const char32_t cp = platform::DecodeUtf8(m_text, p);
  std::string shown;
  platform::AppendUtf8(shown, cp);
  Fail(m_pos, platform::Concat("unexpected character '", shown, "'"));
}

void Lexer::ReadNumber(Token& t) {
  const std::size_t start = m_pos;
  std::size_t i = m_pos;
  const std::size_t n = m_text.size();
  bool real = false;
  while (i < n && IsDigit(m_text[i])) ++i;
  // A "." without a digit behind it is left for the next token. For ".5" the loop above took
  // nothing and i is still at the point.
  if (i + 1 < n && m_text[i] == '.' && IsDigit(m_text[i + 1])) {
    real = true;
    ++i;
    while (i < n && IsDigit(m_text[i])) ++i;
  }
  // The exponent is taken just when a digit follows: "1e-5" is one real, while "1em" gives the
  // integer 1 and then the name "em".
  if (i < n && (m_text[i] == 'e' || m_text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < n && (m_text[j] == '+' || m_text[j] == '-')) ++j;
    if (j < n && IsDigit(m_text[j])) {
      real = true;
      i = j;
      while (i < n && IsDigit(m_text[i])) ++i;
    }
  }
  const std::string_view s = m_text.substr(start, i - start);
  t.kind = TokenKind::Literal;
  t.length = s.size();
  m_pos = i;
  if (real) {
    // Too large a real reads as infinity, like the invariant number reading.
    t.value = Value(platform::num::ParseXmlDouble(s).value);
    return;
  }
  const auto v = platform::num::ParseInt64(s);
  if (!v.ok()) Fail(start, platform::Concat("the integer ", s, " is too large for 64 bits"));
  // The digits carry no sign, as "-" is a token of its own. 2147483647 is still 32-bit; 2147483648
  // becomes 64-bit.
  if (v.value >= INT32_MIN && v.value <= INT32_MAX)
    t.value = Value(static_cast<std::int32_t>(v.value));
  else
    t.value = Value(v.value);
}

void Lexer::ReadText(Token& t) {
  const std::size_t start = m_pos;
  std::size_t i = m_pos + 1;
  const std::size_t n = m_text.size();
  std::string out;
  char32_t pendingHigh = 0;  // a high surrogate waiting for its low half
  // Writes U+FFFD for a high surrogate whose low half did not follow; zero means that none is
  // waiting.
  auto flushHigh = [&] {
    if (pendingHigh) platform::AppendUtf8(out, 0xFFFD);
    pendingHigh = 0;
  };
  for (;;) {
    if (i >= n) Fail(start, "the text has no closing quote");
    const char c = m_text[i];
    if (c == '\'') {
      ++i;
      break;
    }
    // Other bytes are copied as they stand, line breaks and UTF-8 sequences included.
    if (c != '\\') {
      flushHigh();
      out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 >= n) Fail(start, "the text has no closing quote");
    const char e = m_text[i + 1];
    if (e == 'u') {
      int code = 0;
      for (int k = 0; k < 4; ++k) {
        const int h = i + 2 + k < n ? HexDigit(m_text[i + 2 + k]) : -1;
        if (h < 0) throw SyntaxError("Unvalid escape sequence: \\u", i);
        code = code * 16 + h;
      }
      i += 6;
      if (code >= 0xD800 && code <= 0xDBFF) {
        flushHigh();
        pendingHigh = static_cast<char32_t>(code);
      } else if (code >= 0xDC00 && code <= 0xDFFF) {
        if (pendingHigh)
          platform::AppendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (static_cast<char32_t>(code) - 0xDC00));
        else
          platform::AppendUtf8(out, 0xFFFD);
        pendingHigh = 0;
      } else {
        flushHigh();
        platform::AppendUtf8(out, static_cast<char32_t>(code));
      }
      continue;
    }
    flushHigh();
    switch (e) {
      case '\'': out.push_back('\''); break;
      case '\\': out.push_back('\\'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      default: {
        std::size_t p = i + 1;
        const char32_t cp = platform::DecodeUtf8(m_text, p);
        std::string shown = "Unvalid escape sequence: \\";
        platform::AppendUtf8(shown, cp);
        throw SyntaxError(shown, i);
      }
    }
    i += 2;
  }
  // A high surrogate may be the last thing before the closing quote.
  flushHigh();
  t.kind = TokenKind::Literal;
  // Both quotes count in the length, as i is already behind the closing one.
  t.length = i - start;
  t.value = Value(out);
  m_pos = i;
}

void Lexer::ReadDate(Token& t) {
  const std::size_t start = m_pos;
  const std::size_t close = m_text.find('#', m_pos + 1);
  if (close == std::string_view::npos) Fail(start, "the date has no closing '#'");
  const std::string_view inner = m_text.substr(start + 1, close - start - 1);
  const auto d = DateTime::Parse(inner);
  if (!d) Fail(start, platform::Concat("'", inner, "' is no date and time"));
  t.kind = TokenKind::Literal;
  t.length = close + 1 - start;
  t.value = Value(*d);
  m_pos = close + 1;
}

}  // namespace qsl
