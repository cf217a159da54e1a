#pragma once

// The XML object serializer: one value of a declared type as one XML
// document, written and read through the type registry; its read errors.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Exception.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

// The text is not well-formed XML, or its structure is not the one a type
// requires (a dictionary's item, key and value elements).
NA_DECLARE_EXCEPTION(XmlException, Exception);

// A read failed. The message names the position of the element being read
// ("There is an error in XML document (3, 7)."; line and column count from 1,
// columns in characters); the inner error is the cause.
class XmlDocumentException : public InvalidOperationException {
public:
  XmlDocumentException(int line, int column, std::shared_ptr<const Exception> cause,
                       Where where = Where::current());
  int Line() const { return m_line; }
  int Column() const { return m_column; }
  const char* TypeName() const override { return "InvalidOperationException"; }
  std::shared_ptr<const Exception> Clone() const override { return std::make_shared<XmlDocumentException>(*this); }

private:
  int m_line;
  int m_column;
};

// How a document is written.
struct XmlWriteOptions {
  // Each element on its own line, indented by two blanks per level; false:
  // no whitespace between elements.
  bool indent = true;
  // The encoding the XML declaration names; empty: no declaration.
  std::string_view encoding = "utf-8";
};

// The XML object serializer: one document holds one value of a declared
// type, written and read through the type registry's descriptions.
//
// The root element is named after the declared type ("CaseData",
// "ArrayOfString", "GroupOfDrugCondition") and declares the prefixes xsi and
// xsd; members follow the class's XML order; null members (an absent
// NullableList included) are left out, an optional value without value and
// a null list item or dictionary value are written with xsi:nil="true"; an object of a derived class carries xsi:type
// with its class name, and only the declared class's accepted derived
// classes may stand in its place (on write and read). A read creates records
// through their factories, assigns members through their setters in
// document order, skips unknown elements and fails as a whole with an
// XmlDocumentException naming the position.
class XmlObjectSerializer {
public:
  // Deepest element nesting that is written or read.
  static constexpr int kMaxDepth = 256;

  // Writes *value (a value of `declared`) as one document. Fails with
  // InvalidOperationException "There was an error generating the XML
  // document." whose inner error is the cause: an object of a class that its
  // place does not accept, a cycle, an enumeration value without name, a
  // member type without XML form, nesting beyond kMaxDepth.
  static std::string Write(const TypeRegistry& registry, const TypeInfo& declared, const void* value,
                           const XmlWriteOptions& options = {});

  // Receives a document's text in pieces, in order.
  using Sink = std::function<void(std::string_view)>;
  // Writes the same document as Write, but hands its text to sink in pieces
  // of a few hundred kilobytes as it goes (the last one at the end) instead
  // of returning it, so that a large document is never held whole. Fails as
  // Write does; the pieces handed before a failure are then the start of a
  // document that never ends. An exception from the sink ends the write.
  static void WriteTo(const TypeRegistry& registry, const TypeInfo& declared, const void* value,
                      const XmlWriteOptions& options, const Sink& sink);

  // Reads one document from bytes whose encoding comes from the byte-order
  // mark or the declaration (UTF-8 when neither names one) into *out (a
  // constructed value of `declared`); *out is changed only on success.
  static void ReadBytes(const TypeRegistry& registry, const TypeInfo& declared, std::string_view bytes, void* out);
  // Reads one document from UTF-8 text; an encoding named in the
  // declaration plays no part (a leading byte-order mark is skipped).
  static void ReadText(const TypeRegistry& registry, const TypeInfo& declared, std::string_view text, void* out);

  template <class V>
  static std::string Write(const TypeRegistry& registry, const V& value, const XmlWriteOptions& options = {}) {
    return Write(registry, registry.TypeOf<V>(), &value, options);
  }
  template <class V>
  static V ReadBytes(const TypeRegistry& registry, std::string_view bytes) {
    V out{};
    ReadBytes(registry, registry.TypeOf<V>(), bytes, &out);
    return out;
  }
  template <class V>
  static V ReadText(const TypeRegistry& registry, std::string_view text) {
    V out{};
    ReadText(registry, registry.TypeOf<V>(), text, &out);
    return out;
  }
};

// The UTF-8 text of an XML document's bytes. The encoding comes from the
// byte-order mark (UTF-8, UTF-16 LE/BE, UTF-32 LE/BE), else from the layout
// of the first characters (UTF-16 without mark), else, when useDeclaration,
// from the encoding the XML declaration names (UTF-8, US-ASCII, ISO-8859-1,
// Windows-1252; a UTF-16 or UTF-32 name on 8-bit bytes reads as UTF-8), else
// UTF-8. UTF-8 input comes back as a view into `bytes` without its mark;
// converted text lives in `storage`. An encoding name the reader does not
// know fails with XmlDocumentException at the name's position.
std::string_view XmlBytesToUtf8(std::string_view bytes, bool useDeclaration, std::string& storage);

// The root element of a document: its name and where its start tag begins
// (line and column as XmlTextPosition counts them).
struct XmlRootElement {
  // Empty when the document holds no element.
  std::string name;
  int line = 0;
  int column = 0;
};

// The root element of a document's bytes, decoded and parsed as ReadBytes
// decodes and parses them (so a UTF-16 document with its mark, CR or CR LF
// line ends and comments before the root count as the reader counts them).
// Bytes that do not decode or are not well-formed fail with the reader's
// XmlDocumentException at the error's position.
XmlRootElement ReadXmlRoot(std::string_view bytes);

// Line and column (from 1; columns in characters) of a byte offset in UTF-8
// text; CR LF, CR and LF each end a line.
void XmlTextPosition(std::string_view text, std::size_t offset, int& line, int& column);

}  // namespace platform
