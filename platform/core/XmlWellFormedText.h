#pragma once

// The values of a checked document as the reader takes them (internal to
// the strict parse, XmlWellFormed.cpp): references replaced, line ends
// normalised. The text given is known to be well-formed, so each reference
// in it is one of the five predefined entities or a character reference to
// an XML character.

#include <string>
#include <string_view>

namespace platform::xmlvalue {

// Character data as written between markup: references replaced; CR LF and
// a lone CR become LF.
void DecodeCharacterData(std::string_view raw, std::string& out);

// The content of a CDATA section: CR LF and a lone CR become LF; nothing
// else changes.
void DecodeCData(std::string_view raw, std::string& out);

// An attribute value between its quotes: references replaced; every tab, LF
// and CR written as such becomes a blank (CR LF one blank), while those
// written as character references stay.
void DecodeAttributeValue(std::string_view raw, std::string& out);

}  // namespace platform::xmlvalue
