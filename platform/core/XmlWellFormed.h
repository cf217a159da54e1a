#pragma once

// The strict parse under the XML reader (internal to the serializer and its
// tests): one pass over a document's UTF-8 text that checks every rule of
// well-formed XML and, for the reader, builds the document's tree as it goes.

#include <cstddef>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

// Where a text breaks the rules of well-formed XML, and why.
struct XmlFault {
  // Byte offset into the text: the first byte of the construct at fault.
  std::size_t offset = 0;
  // The cause, in English ("Reference to undefined entity 'uuml'.").
  std::string cause;
};

// One attribute of an element: its name and its value with references
// replaced, line ends normalised and tab, CR and LF turned into blanks.
struct XmlAttribute {
  std::string_view name;
  std::string_view value;
  const XmlAttribute* next = nullptr;
};

// An element or a piece of text of a parsed document.
//
// Text is kept as the reader needs it: references replaced and line ends
// normalised (CR LF and CR become LF); comments and processing instructions
// leave no node. Character data before an element's first child node is the
// element's own value rather than a node; a CDATA section is always a text
// node. Character data of blanks only is kept when it is all an element
// holds (directly followed by the end tag, with no child node before it);
// elsewhere it is dropped.
struct XmlNode {
  enum class Kind : unsigned char { Element, Text };

  // Where the node starts in the text: an element's name, a text node's
  // first character (the raw text for a text node: as written, unreplaced).
  std::string_view name;
  // An element's own character data (empty when it has none); a text
  // node's text.
  std::string_view value;
  const XmlNode* firstChild = nullptr;
  const XmlNode* nextSibling = nullptr;
  const XmlAttribute* firstAttribute = nullptr;
  Kind kind = Kind::Element;

  bool IsElement() const { return kind == Kind::Element; }
  bool IsText() const { return kind == Kind::Text; }
};

// The tree of one parsed document. The nodes and the names in it are views
// into the parsed text, which must outlive the tree.
class XmlTree {
public:
  XmlTree() = default;
  XmlTree(const XmlTree&) = delete;
  XmlTree& operator=(const XmlTree&) = delete;

  // The root element; null for a document without element.
  const XmlNode* Root() const { return m_root; }
  // The byte offset of a node in the parsed text.
  std::size_t Offset(const XmlNode& node) const { return static_cast<std::size_t>(node.name.data() - m_text); }

private:
  friend class XmlTreeBuilder;

  // Storage that never moves, so that nodes can point at each other: blocks
  // of growing size, each object made in place when it is asked for.
  template <class T>
  struct Arena {
    static_assert(std::is_trivially_destructible_v<T>);
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    T* next = nullptr;
    T* end = nullptr;
    std::size_t blockSize = 32;
    T* New() {
      if (next == end) Grow();
      return new (next++) T;
    }
    void Grow() {
      if (blockSize < 8192) blockSize *= 2;
      blocks.emplace_back(new std::byte[blockSize * sizeof(T)]);
      next = reinterpret_cast<T*>(blocks.back().get());
      end = next + blockSize;
    }
  };

  const char* m_text = nullptr;
  const XmlNode* m_root = nullptr;
  Arena<XmlNode> m_nodes;
  Arena<XmlAttribute> m_attributes;
  // Values that differ from the text as written (references replaced, line
  // ends or blanks changed); a deque, so that views into them stay valid.
  std::deque<std::string> m_decoded;
};

// Whether `text` (UTF-8) is one well-formed XML 1.0 document; when it is not,
// *fault says where and why (the first fault in document order).
//
// The rules: valid UTF-8 of XML characters only (tab, CR and LF the only
// control characters; no U+FFFE, U+FFFF or encoded surrogates); an XML
// declaration only at the very start, with version, then an optional
// encoding, then an optional standalone yes/no; names per the XML Name
// production (5th-edition name characters); start and end tags that match;
// attribute values quoted, without '<', each attribute once per tag; as
// references only the five predefined entities (amp, lt, gt, quot, apos) and
// character references to XML characters, so a bare '&' fails; no "]]>" in
// character data; no "--" inside comments; no processing instruction target
// "xml" in any letter case after the declaration; closed CDATA sections,
// comments and processing instructions; exactly one root element, with only
// comments, processing instructions and blanks before and after it. A
// DOCTYPE is refused: no document of the system has one, and refusing it
// leaves nothing for entity expansion.
//
// With `allowNoRoot` a document that holds no element at all (blanks,
// comments, processing instructions, a declaration) passes as well.
bool CheckXmlWellFormed(std::string_view text, bool allowNoRoot, XmlFault& fault);

// Checks `text` as CheckXmlWellFormed does and builds its tree into *tree
// (a tree not used before); false with *fault on the first fault, when the
// tree is incomplete and must not be read.
bool ParseXmlTree(std::string_view text, bool allowNoRoot, XmlTree& tree, XmlFault& fault);

}  // namespace platform
