/*
 * Turns a text into a tree of Value nodes by recursive descent, working on a single cursor of byte
 * offset, line and column. Parse makes a Parser for the text and calls Document, which goes
 * through ParseValue into objects and arrays and comes back with the finished node. A parsing
 * method expects the cursor on the first byte of its construct and leaves it just behind the last
 * one, so blanks between constructs are skipped by the caller. The first fault throws SyntaxError,
 * and no partial tree is handed out. Find and FindMember then search the finished tree.
 */
#include "hospital/HospitalLevelJson.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <set>
#include <system_error>

namespace hospital_level_json {

namespace {

class Parser {
public:
  explicit Parser(std::string_view text) : m_text(text) {}

  Value Document() {
    // A byte order mark is allowed before the document.
    if (m_text.substr(0, 3) == "\xEF\xBB\xBF") m_pos = 3;
    SkipBlanks();
    Value v = ParseValue(0);
    SkipBlanks();
    if (m_pos < m_text.size()) Fail("text after the end of the document");
    return v;
  }

private:
  [[noreturn]] void Fail(std::string cause) const { throw SyntaxError{Here(), std::move(cause)}; }
  // For faults noticed after part of a construct was consumed: the caller keeps the construct's
  // start and reports that instead of the cursor.
  [[noreturn]] void FailAt(Position at, std::string cause) const { throw SyntaxError{at, std::move(cause)}; }

  Position Here() const { return {m_line, m_column}; }
  bool AtEnd() const { return m_pos >= m_text.size(); }
  // Must not be called at the end of the text. The unsigned type keeps bytes from 0x80 up
  // positive, which the range tests and the calls of std::isalnum and std::isxdigit rely on.
  unsigned char Peek() const { return static_cast<unsigned char>(m_text[m_pos]); }

  // Moves over one byte; a UTF-8 continuation byte adds no column.
  void Advance() {
    const unsigned char c = Peek();
    ++m_pos;
    if (c == '\n') {
      ++m_line;
      m_column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++m_column;
    }
  }

  void SkipBlanks() {
    while (!AtEnd()) {
      const unsigned char c = Peek();
      // JSON knows just these four blanks; a form feed or a no-break space stays and is refused by
      // the method that looks next.
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      Advance();
    }
  }

  std::string Shown() const {
    if (AtEnd()) return "the end of the text";
    const unsigned char c = Peek();
    // Printable ASCII is quoted and other bytes are given as a number, so a message never holds
    // half a UTF-8 character: 0xC3 becomes "a byte 195".
    if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
    return "a byte " + std::to_string(static_cast<int>(c));
  }

  // depth is the number of objects and arrays already open around this value: 0 for the document's
  // own value, so its outermost object enters with 1.
  Value ParseValue(int depth) {
    if (AtEnd()) Fail("a value was expected, found the end of the text");
    const unsigned char c = Peek();
    Value v;
    // Taken before anything is consumed, so later complaints about the value point at its first
    // character.
    v.at = Here();
    switch (c) {
      case '{':
        ParseObject(v, depth + 1);
        return v;
      case '[':
        ParseArray(v, depth + 1);
        return v;
      case '"':
        v.kind = Value::Kind::String;
        v.text = ParseString();
        return v;
      case 't':
        Word("true");
        v.kind = Value::Kind::Bool;
        v.flag = true;
        return v;
      case 'f':
        Word("false");
        v.kind = Value::Kind::Bool;
        return v;
      case 'n':
        // A fresh Value already has the kind Null, so nothing is left to set.
        Word("null");
        return v;
      default:
        if (c == '-' || (c >= '0' && c <= '9')) {
          v.kind = Value::Kind::Number;
          v.number = ParseNumber();
          return v;
        }
        Fail("a value was expected, found " + Shown());
    }
  }

  void Word(std::string_view word) {
    const Position at = Here();
    // Near the end substr gives a shorter piece, which compares unequal, so a cut-off "tr" is
    // refused without reading past the text.
    if (m_text.substr(m_pos, word.size()) != word) FailAt(at, "a value was expected");
    for (std::size_t i = 0; i < word.size(); ++i) Advance();
    // "trueish" is not true.
    if (!AtEnd() && std::isalnum(Peek())) FailAt(at, "a value was expected");
  }

  void Enter(int depth) const {
    // Called before the bracket is consumed, so the position is that of the bracket that goes too
    // deep: the 64th level passes, the 65th fails.
    if (depth > kMaxDepth) Fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
  }

  void ParseObject(Value& v, int depth) {
    Enter(depth);
    v.kind = Value::Kind::Object;
    Advance();  // {
    SkipBlanks();
    // The empty object is settled here because the loop demands a key on each round; that is also
    // what refuses the trailing comma in {"a":1,}.
    if (!AtEnd() && Peek() == '}') {
      Advance();
      return;
    }
    std::set<std::string, std::less<>> keys;
    for (;;) {
      SkipBlanks();
      if (AtEnd() || Peek() != '"') Fail("a key in double quotes was expected, found " + Shown());
      Member m;
      m.keyAt = Here();
      m.key = ParseString();
      if (!keys.insert(m.key).second) FailAt(m.keyAt, "the key \"" + m.key + "\" is given twice");
      SkipBlanks();
      if (AtEnd() || Peek() != ':') Fail("':' was expected, found " + Shown());
      Advance();
      SkipBlanks();
      m.value.push_back(ParseValue(depth));
      v.members.push_back(std::move(m));
      SkipBlanks();
      if (AtEnd()) Fail("',' or '}' was expected, found the end of the text");
      if (Peek() == ',') {
        Advance();
        continue;
      }
      if (Peek() == '}') {
        Advance();
        return;
      }
      Fail("',' or '}' was expected, found " + Shown());
    }
  }

  void ParseArray(Value& v, int depth) {
    Enter(depth);
    v.kind = Value::Kind::Array;
    Advance();  // [
    SkipBlanks();
    if (!AtEnd() && Peek() == ']') {
      Advance();
      return;
    }
    for (;;) {
      SkipBlanks();
      // After a comma a value must follow: in [1,] ParseValue meets the ']' and refuses it.
      v.items.push_back(ParseValue(depth));
      SkipBlanks();
      if (AtEnd()) Fail("',' or ']' was expected, found the end of the text");
      if (Peek() == ',') {
        Advance();
        continue;
      }
      if (Peek() == ']') {
        Advance();
        return;
      }
      Fail("',' or ']' was expected, found " + Shown());
    }
  }

  static void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  std::uint32_t Hex4() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      if (AtEnd() || !std::isxdigit(Peek())) Fail("four hexadecimal digits were expected after \\u");
      const unsigned char c = Peek();
      // isxdigit has passed the byte, so anything above '9' is a letter; | 0x20 makes it lower
      // case, and 'A' ends as 10.
      value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
      Advance();
    }
    return value;
  }

  // One UTF-8 character of a string, checked (no overlong forms, no
  // surrogates, nothing beyond U+10FFFF).
  void Utf8Char(std::string& out) {
    const Position at = Here();
    const unsigned char lead = Peek();
    int extra = 0;
    std::uint32_t cp = 0;
    // 0xC0 and 0xC1 are left out because they could begin nothing but overlong forms, so a
    // two-byte character needs no check afterwards.
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      cp = lead & 0x07;
    } else {
      FailAt(at, "the text is not UTF-8");
    }
    // The bytes are copied as they come; cp is gathered just for the range checks below.
    out += static_cast<char>(lead);
    Advance();
    for (int i = 0; i < extra; ++i) {
      if (AtEnd() || (Peek() & 0xC0) != 0x80) FailAt(at, "the text is not UTF-8");
      cp = (cp << 6) | (Peek() & 0x3F);
      out += static_cast<char>(Peek());
      Advance();
    }
    // Examples refused here: E0 80 80 gives 0 (overlong), ED A0 80 gives 0xD800 (a surrogate), and
    // F4 90 80 80 gives 0x110000 (beyond the last code point).
    const bool overlongOrSurrogate = extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF));
    const bool outOfRange = extra == 3 && (cp < 0x10000 || cp > 0x10FFFF);
    if (overlongOrSurrogate || outOfRange) FailAt(at, "the text is not UTF-8");
  }

  std::string ParseString() {
    const Position start = Here();
    Advance();  // "
    std::string out;
    for (;;) {
      if (AtEnd()) FailAt(start, "the text in double quotes is not closed");
      const unsigned char c = Peek();
      if (c == '"') {
        Advance();
        return out;
      }
      // This covers a raw line break too, so a forgotten closing quote is mostly reported on its
      // own line.
      if (c < 0x20) Fail("a control character inside a text (write it as an escape)");
      if (c >= 0x80) {
        Utf8Char(out);
        continue;
      }
      if (c != '\\') {
        out += static_cast<char>(c);
        Advance();
        continue;
      }
      const Position escape = Here();
      Advance();
      if (AtEnd()) FailAt(start, "the text in double quotes is not closed");
      const unsigned char e = Peek();
      Advance();
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t cp = Hex4();
          if (cp >= 0xDC00 && cp <= 0xDFFF) FailAt(escape, "a lone low surrogate in \\u escape");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (m_text.substr(m_pos, 2) != "\\u") FailAt(escape, "a high surrogate without its low surrogate");
            Advance();
            Advance();
            const std::uint32_t low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) FailAt(escape, "a high surrogate without its low surrogate");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, cp);
          break;
        }
        default:
          FailAt(escape, "an unknown escape in a text");
      }
    }
  }

  // Walks the JSON grammar by hand before converting, because std::from_chars alone would also
  // take forms JSON forbids, such as 012 or "1.".
  double ParseNumber() {
    const Position at = Here();
    const std::size_t begin = m_pos;
    auto digits = [this] {
      std::size_t n = 0;
      while (!AtEnd() && Peek() >= '0' && Peek() <= '9') {
        Advance();
        ++n;
      }
      return n;
    };
    if (Peek() == '-') Advance();
    if (AtEnd() || !(Peek() >= '0' && Peek() <= '9')) FailAt(at, "a digit was expected in a number");
    if (Peek() == '0') {
      Advance();
      if (!AtEnd() && Peek() >= '0' && Peek() <= '9') FailAt(at, "a number with a leading zero");
    } else {
      digits();
    }
    if (!AtEnd() && Peek() == '.') {
      Advance();
      if (digits() == 0) FailAt(at, "a digit was expected after the decimal point");
    }
    if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
      Advance();
      if (!AtEnd() && (Peek() == '+' || Peek() == '-')) Advance();
      if (digits() == 0) FailAt(at, "a digit was expected in the exponent");
    }
    double value = 0.0;
    const char* first = m_text.data() + begin;
    const char* last = m_text.data() + m_pos;
    // from_chars ignores the locale, so the decimal point is '.' everywhere. It must use up
    // exactly the bytes walked above; 1e999 fits no double and fails.
    const auto result = std::from_chars(first, last, value);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
      FailAt(at, "the number is out of range");
    return value;
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
  int m_line = 1;
  int m_column = 1;
};

}  // namespace

// The pointer leads into this tree and holds as long as the tree is neither changed nor destroyed.
const Value* Value::Find(std::string_view key) const {
  const Member* m = FindMember(key);
  return m != nullptr ? &m->value.front() : nullptr;
}

const Member* Value::FindMember(std::string_view key) const {
  // The parser refuses double keys, so the first match is the sole one. A value that is no object
  // has no members and yields none.
  for (const Member& m : members)
    if (m.key == key) return &m;
  return nullptr;
}

Value Parse(std::string_view text) { return Parser(text).Document(); }

// The names carry their article so that they fit into "must be ..., not ..." messages.
const char* KindName(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return "true or false";
    case Value::Kind::Number: return "a number";
    case Value::Kind::String: return "a text";
    case Value::Kind::Array: return "a list";
    case Value::Kind::Object: return "an object";
  }
  return "a value";
}

}  // namespace hospital_level_json
