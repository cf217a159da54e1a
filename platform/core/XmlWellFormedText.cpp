// Values of a checked document: references replaced, line ends and blanks
// normalised. Only values that hold a reference, a CR or (in attributes) a
// tab or LF come here; the others are taken from the text as they stand.
#include "platform/core/XmlWellFormedText.h"

#include <cstdint>

#include "platform/core/Text.h"

namespace platform::xmlvalue {
namespace {

// Appends what the reference at raw[i] ('&') stands for; the index after it.
std::size_t AppendReference(std::string_view raw, std::size_t i, std::string& out) {
  const std::size_t semicolon = raw.find(';', i);
  const std::string_view body = raw.substr(i + 1, semicolon - i - 1);
  if (body[0] == '#') {
    std::uint32_t code = 0;
    if (body.size() > 1 && body[1] == 'x') {
      for (char c : body.substr(2))
        code = code * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    } else {
      for (char c : body.substr(1)) code = code * 10 + static_cast<std::uint32_t>(c - '0');
    }
    AppendUtf8(out, code);
  } else if (body == "amp") {
    out += '&';
  } else if (body == "lt") {
    out += '<';
  } else if (body == "gt") {
    out += '>';
  } else if (body == "quot") {
    out += '"';
  } else {
    out += '\'';  // apos, the one left
  }
  return semicolon + 1;
}

// Appends raw with CR LF and lone CRs as `lineEnd`, tabs and LFs as
// `blanks` when it is set, and references replaced when `references`.
void Decode(std::string_view raw, bool references, char lineEnd, bool blanks, std::string& out) {
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    const char c = raw[i];
    if (c == '&' && references) {
      i = AppendReference(raw, i, out);
    } else if (c == '\r') {
      out += lineEnd;
      i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
    } else {
      out += blanks && (c == '\t' || c == '\n') ? ' ' : c;
      ++i;
    }
  }
}

}  // namespace

void DecodeCharacterData(std::string_view raw, std::string& out) { Decode(raw, true, '\n', false, out); }

void DecodeCData(std::string_view raw, std::string& out) { Decode(raw, false, '\n', false, out); }

void DecodeAttributeValue(std::string_view raw, std::string& out) { Decode(raw, true, ' ', true, out); }

}  // namespace platform::xmlvalue
