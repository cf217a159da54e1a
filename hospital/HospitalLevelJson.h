#pragma once

// A strict JSON reader that keeps the line and column of every value and
// key, for the hospital level's author errors.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hospital_level_json {

// A position in the text: 1-based line and column (columns count
// characters, not bytes).
struct Position {
  int line = 1;
  int column = 1;
};

struct Value;

// One member of an object, with the position of its key.
struct Member {
  std::string key;
  Position keyAt;
  std::vector<Value> value;  // exactly one element (a Value cannot hold itself)
};

struct Value {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  Position at;  // where the value starts
  bool flag = false;
  double number = 0.0;
  std::string text;
  std::vector<Value> items;     // an array's elements
  std::vector<Member> members;  // an object's members, in text order

  // The member's value, or none.
  const Value* Find(std::string_view key) const;
  // The member (its key's position), or none.
  const Member* FindMember(std::string_view key) const;
};

// A fault of the text: the cause and where it is.
struct SyntaxError {
  Position at;
  std::string cause;
};

// Nesting deeper than this is refused (a hostile text must not exhaust the
// stack).
inline constexpr int kMaxDepth = 64;

// Parses one JSON document (RFC 8259: objects, arrays, strings, numbers,
// true, false, null; UTF-8 text). A key twice in one object, nesting deeper
// than kMaxDepth, a number beyond a double's range, text that is not UTF-8
// and anything after the document are faults. Throws SyntaxError.
Value Parse(std::string_view text);

// The name of a kind for messages ("a number", "an object"...).
const char* KindName(Value::Kind kind);

}  // namespace hospital_level_json
