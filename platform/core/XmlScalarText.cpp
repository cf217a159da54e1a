/*
 * Converts scalar values to and from the text they have in XML. AppendScalar and ParseScalar each
 * switch on a ScalarKind and cast an untyped pointer to the type of that kind, so the kind and the
 * pointed-to object must match: nothing here checks it. Writing appends to the caller's string
 * without escaping markup characters. Reading reports bad text by exceptions, which the XML reader
 * wraps with a document position.
 */
#include "platform/core/detail/XmlScalarText.h"

#include <charconv>

#include "platform/core/Numbers.h"

namespace platform::xmltext {
namespace {

template <class I>
void AppendInt(std::string& out, I v) {
  // The longest 64-bit integers take 20 characters, sign included, so the conversion cannot run
  // out of room. to_chars writes no terminating zero, hence the append by end pointer.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// T comes from the parser's result and decides the cast, so the parser chosen by the caller must
// match the type behind `value`. The target is written only on success.
template <class T>
void Store(void* value, const num::ParseResult<T>& r, const char* typeName) {
  // Tested before the general failure, so that a number out of range is told apart from malformed
  // text.
  if (r.status == num::ParseStatus::Overflow)
    throw OverflowException(Concat("Value was either too large or too small for ", typeName, "."));
  if (!r.ok()) throw FormatException("Input string was not in a correct format.");
  *static_cast<T*>(value) = r.value;
}

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

void AppendBase64(std::string& out, const ByteArray& b) {
  // Each started group of three bytes gives four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve(out.size() + (b.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= b.size(); i += 3) {
    unsigned v = unsigned(b[i]) << 16 | unsigned(b[i + 1]) << 8 | b[i + 2];
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  // One byte left: its 8 bits fill two characters, the second padded with zero bits. The byte 0x4D
  // gives 19 and 16, so "TQ==".
  if (i + 1 == b.size()) {
    unsigned v = unsigned(b[i]) << 16;
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out += "==";
  } else if (i + 2 == b.size()) {
    unsigned v = unsigned(b[i]) << 16 | unsigned(b[i + 1]) << 8;
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back('=');
  }
}

// Replaces the content of `out`. Blanks are skipped anywhere and empty text gives an empty array.
// On false, `out` may hold the bytes decoded before the fault.
bool ParseBase64(std::string_view text, ByteArray& out) {
  out.clear();
  unsigned acc = 0;
  int bits = 0, pad = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      ++pad;
      continue;
    }
    int s = Sextet(c);
    // Once a '=' has come, only blanks and further '=' may follow.
    if (s < 0 || pad > 0) return false;
    acc = (acc << 6) | unsigned(s);
    bits += 6;
    // `bits` counts the bits not yet given out. For "TQ==", T leaves 6; Q makes 12, which yields
    // 0x4D and leaves 4, matching two '='. Older bits shifted out of `acc` have already been used.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xFF));
    }
  }
  // Left-over bits must be padding of a complete group.
  return (bits == 0 && pad == 0) || (bits == 4 && pad == 2) || (bits == 2 && pad == 1);
}

void AppendScalar(std::string& out, ScalarKind kind, const void* v) {
  switch (kind) {
    // The string must hold a value: a null has no text here, so the caller has to deal with it
    // first.
    case ScalarKind::NullableString: out += **static_cast<const Str*>(v); break;
    case ScalarKind::String: out += *static_cast<const std::string*>(v); break;
    case ScalarKind::Bool: out += *static_cast<const bool*>(v) ? "true" : "false"; break;
    case ScalarKind::Int32: AppendInt(out, *static_cast<const std::int32_t*>(v)); break;
    case ScalarKind::Int64: AppendInt(out, *static_cast<const std::int64_t*>(v)); break;
    case ScalarKind::UInt16: AppendInt(out, *static_cast<const std::uint16_t*>(v)); break;
    case ScalarKind::UInt32: AppendInt(out, *static_cast<const std::uint32_t*>(v)); break;
    case ScalarKind::UInt64: AppendInt(out, *static_cast<const std::uint64_t*>(v)); break;
    case ScalarKind::Float: out += num::FormatXml(*static_cast<const float*>(v)); break;
    case ScalarKind::Double: out += num::FormatXml(*static_cast<const double*>(v)); break;
    case ScalarKind::DateTime: out += static_cast<const DateTime*>(v)->ToXml(); break;
    case ScalarKind::Bytes: AppendBase64(out, *static_cast<const ByteArray*>(v)); break;
  }
}

void ParseScalar(std::string_view text, ScalarKind kind, void* v) {
  switch (kind) {
    case ScalarKind::NullableString: {
      Str& s = *static_cast<Str*>(v);
      // An existing string is reused; an empty optional must be given one before it can be
      // assigned. Empty text therefore yields an empty string, not null.
      if (s) s->assign(text);
      else s.emplace(text);
      return;
    }
    case ScalarKind::String: static_cast<std::string*>(v)->assign(text); return;
    // Booleans and floating-point values bypass Store: every failure becomes one FormatException
    // that quotes the text.
    case ScalarKind::Bool: {
      auto r = num::ParseXmlBool(text);
      if (!r.ok()) throw FormatException(Concat("The string '", text, "' is not a valid Boolean value."));
      *static_cast<bool*>(v) = r.value;
      return;
    }
    case ScalarKind::Int32: Store(v, num::ParseInt32(text), "an Int32"); return;
    case ScalarKind::Int64: Store(v, num::ParseInt64(text), "an Int64"); return;
    case ScalarKind::UInt16: Store(v, num::ParseUInt16(text), "a UInt16"); return;
    case ScalarKind::UInt32: Store(v, num::ParseUInt32(text), "a UInt32"); return;
    case ScalarKind::UInt64: Store(v, num::ParseUInt64(text), "a UInt64"); return;
    case ScalarKind::Float: {
      auto r = num::ParseXmlFloat(text);
      if (!r.ok()) throw FormatException(Concat("The string '", text, "' is not a valid Single value."));
      *static_cast<float*>(v) = r.value;
      return;
    }
    case ScalarKind::Double: {
      auto r = num::ParseXmlDouble(text);
      if (!r.ok()) throw FormatException(Concat("The string '", text, "' is not a valid Double value."));
      *static_cast<double*>(v) = r.value;
      return;
    }
    case ScalarKind::DateTime: {
      auto d = DateTime::ParseXml(text);
      if (!d) throw FormatException(Concat("The string '", text, "' is not a valid AllXsd value."));
      *static_cast<DateTime*>(v) = *d;
      return;
    }
    case ScalarKind::Bytes:
      if (!ParseBase64(text, *static_cast<ByteArray*>(v)))
        throw FormatException("The input is not a valid Base-64 string.");
      return;
  }
}

}  // namespace platform::xmltext
