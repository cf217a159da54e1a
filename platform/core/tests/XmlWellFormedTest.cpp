/*
 * Pins down how XML text is checked, parsed and read, from the bare well-formedness check up to
 * the serializer. Table-driven tests first hold the check to exact byte offsets and messages, then
 * compare the parsed tree with pugixml's by writing both as one line of text. Later tests go
 * through the serializer's entry points, where a fault must arrive as a document exception with
 * line, column and an inner cause. The last ones run folders of the W3C conformance suite from a
 * zip and skip themselves when it is absent. Paths such as "assets" are relative, so the
 * comparison of shipped documents depends on the working directory.
 */
#include "platform/core/XmlWellFormed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/XmlObjectSerializer.h"
#include "platform/core/ZipArchive.h"
#include "platform/core/tests/TestRecords.h"
#include "platform/testing/FileText.h"

using namespace platform;

namespace {

// The cause of the first fault, or "" when the text is well-formed.
std::string Cause(std::string_view text, bool allowNoRoot = false) {
  // A pass is told by the empty string alone, so this helper relies on a refusal filling in a
  // cause.
  XmlFault fault;
  return CheckXmlWellFormed(text, allowNoRoot, fault) ? "" : fault.cause;
}

// A record without members named like the conformance suite's root element,
// so that a suite document reads as a record when it is well-formed.
class Doc : public Reflectable {};

// The registry is built on first use and then shared by the conformance tests. The call_once
// matters because a static variable is constructed only once, but a plain AddModule call below it
// would run again on each call and register the module twice.
const TypeRegistry& DocRegistry() {
  static TypeRegistry reg;
  static std::once_flag once;
  std::call_once(once, [] { reg.AddModule("wellformed", [](TypeModule& m) { m.Class<Doc>("doc"); }); });
  return reg;
}

// The view borrows the bytes and copies nothing, so the array must outlive it. Callers whose array
// ends with a loop pass turn the view into a string first.
std::string_view View(const ByteArray& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

// ---- The check on its own ----------------------------------------------------

TEST(XmlWellFormedTest, EachRuleRefusesWithItsCauseAtTheFaultsFirstByte) {
  struct Case {
    const char* name;
    // A std::string rather than a C string, because one case holds a NUL byte: its text is built
    // with an explicit length of 10, and a C string would end at offset 6, just before the rest of
    // the tag.
    std::string text;
    // Counted in bytes from 0. In "<a>Husten & Fieber</a>" the tag takes 3 bytes and "Husten "
    // takes 7, so the ampersand is at 10.
    std::size_t offset;
    const char* cause;
  };
  // Where the offset points depends on the kind of fault. Something left unclosed is reported
  // where it opens: "<a><b>text" gives 3, the '<' of <b>, and an open attribute value gives its
  // opening quote. A duplicate attribute is reported at its second occurrence, and a missing root
  // at the end of the text, 14 in the 14-byte case. The reference with twenty nines is larger than
  // 64 bits can hold, so it guards against a number that wraps round into the allowed range.
  const Case cases[] = {
      // References.
      {"bare ampersand", "<a>Husten & Fieber</a>", 10,
       "The character '&' does not start an entity or character reference (a '&' in text is written &amp;)."},
      {"undefined entity", "<a>M&uuml;ller</a>", 4, "Reference to undefined entity 'uuml'."},
      {"entity without semicolon", "<a>&amp </a>", 3, "The entity reference '&amp' must end with ';'."},
      {"entity in an attribute", "<a b='&nbsp;'/>", 6, "Reference to undefined entity 'nbsp'."},
      {"character reference without digits", "<a>&#;</a>", 3,
       "A character reference '&#' must go on with decimal digits and ';' (or 'x' and hexadecimal digits)."},
      {"hexadecimal reference with a capital X", "<a>&#X41;</a>", 3,
       "A character reference '&#' must go on with decimal digits and ';' (or 'x' and hexadecimal digits)."},
      {"hexadecimal reference without digits", "<a>&#xg;</a>", 3,
       "A character reference '&#x' must go on with hexadecimal digits and ';'."},
      {"reference to NUL", "<a>&#0;</a>", 3,
       "The character reference '&#0;' names a character that is not allowed in XML."},
      {"reference to a surrogate", "<a>&#xD800;</a>", 3,
       "The character reference '&#xD800;' names a character that is not allowed in XML."},
      {"reference beyond Unicode", "<a>&#x110000;</a>", 3,
       "The character reference '&#x110000;' names a character that is not allowed in XML."},
      {"reference too long to hold", "<a>&#99999999999999999999;</a>", 3,
       "The character reference '&#99999999999999999999;' names a character that is not allowed in XML."},
      // Tags and attributes.
      {"lt in text", "<a>1 < 2</a>", 5, "The character '<' does not start a tag here (a '<' in text is written &lt;)."},
      {"lt in an attribute value", "<a b=\"<\"/>", 6,
       "The character '<' is not allowed in the value of the attribute 'b'."},
      {"unquoted attribute value", "<a b=c/>", 5, "The value of the attribute 'b' must be quoted."},
      {"attribute without value", "<a b></a>", 4, "Expected '=' after the attribute name 'b'."},
      {"attributes without a blank between", "<a b=\"1\"c=\"2\"/>", 8,
       "Expected a blank, '>' or '/>' in the start tag <a>."},
      {"duplicate attribute", "<a x='1' y='2' x='3'/>", 15, "The attribute 'x' appears twice in the tag <a>."},
      {"unclosed attribute value", "<a b='1>", 5, "The value of the attribute 'b' is not closed."},
      {"mismatched end tag", "<a>\n<b></c></a>", 9, "The end tag </c> does not match the start tag <b>."},
      {"end tag in another letter case", "<a></A>", 5, "The end tag </A> does not match the start tag <a>."},
      {"unclosed element", "<a><b>text", 3, "The element <b> is not closed."},
      {"unclosed start tag", "<a b='1'", 0, "The start tag <a> is not closed."},
      {"name starting with a digit", "<a><1/></a>", 3,
       "The character '<' does not start a tag here (a '<' in text is written &lt;)."},
      {"attribute name starting with a hyphen", "<a -b='1'/>", 3, "Expected an attribute name in the start tag <a>."},
      {"slash without gt", "<a/ >", 2, "Expected '>' after '/' in the tag <a>."},
      {"end tag without name", "<a></>", 5, "Expected an element name after '</'."},
      // Character data, comments, CDATA, processing instructions.
      {"cdata end in text", "<a>x]]>y</a>", 4, "The text ']]>' is not allowed in character data."},
      {"double hyphen in a comment", "<a><!-- a -- b --></a>", 10, "The text '--' is not allowed inside a comment."},
      {"comment ending in three hyphens", "<a><!-- a ---></a>", 10, "The text '--' is not allowed inside a comment."},
      {"unclosed comment", "<a><!-- a </a>", 3, "The comment is not closed."},
      {"unclosed CDATA section", "<a><![CDATA[x</a>", 3, "The CDATA section is not closed."},
      {"CDATA in lower case", "<a><![cdata[x]]></a>", 3, "'<!' starts neither a comment nor a CDATA section."},
      {"PI without target", "<a><? x?></a>", 5, "Expected a processing instruction target after '<?'."},
      {"PI target xml in another case", "<a><?XmL x?></a>", 5, "The processing instruction target 'XmL' is reserved."},
      {"PI without blank after target", "<a><?pi\"x\"?></a>", 7,
       "Expected a blank after the processing instruction target 'pi'."},
      {"unclosed PI", "<a><?pi x</a>", 3, "The processing instruction is not closed."},
      // Characters and UTF-8.
      {"form feed in text", "<a>\f</a>", 3, "The character U+000C is not allowed in XML."},
      {"NUL in an attribute", std::string("<a b='\0'/>", 10), 6, "The character U+0000 is not allowed in XML."},
      {"U+FFFE in a comment", "<a><!--\xEF\xBF\xBE--></a>", 7, "The character U+FFFE is not allowed in XML."},
      {"encoded surrogate in CDATA", "<a><![CDATA[\xED\xA0\x80]]></a>", 12,
       "The UTF-8 bytes ED A0 80 encode the surrogate U+D800, which is not a character."},
      {"Latin-1 byte", "<a>K\xE4se</a>", 4, "The byte 0xE4 is not valid UTF-8."},
      {"lone continuation byte", "<a>\x80</a>", 3, "The byte 0x80 is not valid UTF-8."},
      {"overlong form", "<a>\xC0\x80</a>", 3, "The byte 0xC0 is not valid UTF-8."},
      {"overlong three-byte form", "<a>\xE0\x80\xAF</a>", 3, "The byte 0xE0 is not valid UTF-8."},
      {"beyond U+10FFFF", "<a>\xF4\x90\x80\x80</a>", 3, "The byte 0xF4 is not valid UTF-8."},
      {"sequence cut by the end", "<a>\xE2\x82", 3, "The byte 0xE2 is not valid UTF-8."},
      {"bad UTF-8 in a name", "<a\xFF/>", 2, "The byte 0xFF is not valid UTF-8."},
      // The prolog and what follows the root.
      {"no root", "  <!-- c -->  ", 14, "The document has no root element."},
      {"empty text", "", 0, "The document has no root element."},
      {"text before the root", "x<a/>", 0, "Text is not allowed before the root element."},
      {"CDATA before the root", "<![CDATA[]]><a/>", 0,
       "Only comments and processing instructions may stand before the root element."},
      {"second root", "<a/>\n<b/>", 5,
       "The element <b> stands after the root element: a document has one root element."},
      {"text after the root", "<a/> x", 5, "Text is not allowed after the root element."},
      {"character reference after the root", "<a/>&#32;", 4, "Text is not allowed after the root element."},
      {"CDATA after the root", "<a/><![CDATA[]]>", 4,
       "Only comments and processing instructions may stand after the root element."},
      {"DOCTYPE", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", 0,
       "A DOCTYPE declaration is not allowed: documents take no document type definition or entity declarations."},
      {"DOCTYPE inside an element", "<a><!DOCTYPE a></a>", 3,
       "A DOCTYPE declaration is not allowed inside an element."},
      // The XML declaration.
      {"declaration after a blank", " <?xml version='1.0'?><a/>", 1,
       "The XML declaration is allowed only at the very start of the document."},
      {"declaration after the root", "<a/><?xml version='1.0'?>", 4,
       "The XML declaration is allowed only at the very start of the document."},
      {"declaration without version", "<?xml encoding='UTF-8'?><a/>", 6,
       "The XML declaration must name the version first (version=\"1.0\")."},
      {"declaration with nothing", "<?xml?><a/>", 5,
       "The XML declaration must name the version first (version=\"1.0\")."},
      {"declaration in capitals", "<?XML version='1.0'?><a/>", 2,
       "The processing instruction target 'XML' is reserved."},
      {"version with a blank", "<?xml version='1.0 '?><a/>", 14,
       "The version '1.0 ' in the XML declaration is not a version number such as 1.0."},
      {"version 2.0", "<?xml version='2.0'?><a/>", 14,
       "The version '2.0' in the XML declaration is not a version number such as 1.0."},
      {"version unquoted", "<?xml version=1.0?><a/>", 14,
       "The value of 'version' in the XML declaration must be quoted."},
      {"standalone before encoding", "<?xml version='1.0' standalone='yes' encoding='UTF-8'?><a/>", 37,
       "The XML declaration may hold only version, encoding and standalone, in this order, and ends with '?>'."},
      {"standalone in capitals", "<?xml version='1.0' standalone='YES'?><a/>", 31,
       "The standalone value 'YES' in the XML declaration must be 'yes' or 'no'."},
      {"encoding name with a blank", "<?xml version='1.0' encoding=' UTF-8'?><a/>", 29,
       "The encoding name ' UTF-8' in the XML declaration is not a valid name."},
      {"no blank between pseudo-attributes", "<?xml version='1.0'encoding='UTF-8'?><a/>", 19,
       "The XML declaration may hold only version, encoding and standalone, in this order, and ends with '?>'."},
      {"unclosed declaration", "<?xml version='1.0'", 0, "The XML declaration is not closed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fault for each case, so that an offset or cause left over from the case before
    // cannot satisfy the comparisons below.
    XmlFault fault;
    // The expectations here do not stop the loop, so one run shows the broken cases together, each
    // under its name from the trace. The flag stays false because the cases "no root" and "empty
    // text" would pass with it set.
    EXPECT_FALSE(CheckXmlWellFormed(c.text, false, fault));
    EXPECT_EQ(fault.offset, c.offset);
    EXPECT_EQ(fault.cause, c.cause);
  }
}

TEST(XmlWellFormedTest, WellFormedCornersPass) {
  // Forty different names are enough to leave the pairwise comparison of attributes, so the set
  // that replaces it is shown to raise no false duplicate.
  std::string manyAttributes = "<a";
  for (int i = 0; i < 40; ++i) manyAttributes += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
  manyAttributes += "/>";
  // 20000 start tags and as many end tags, 140000 bytes in all. The depth is there to show that
  // nesting does not exhaust the check. This text goes only through Cause: Dump calls itself once
  // per level and is meant for shallow trees.
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "<e>";
  for (int i = 0; i < 20000; ++i) deep += "</e>";
  struct Case {
    const char* name;
    std::string text;
  };
  // Many of these sit right beside a refused case, so that a rule cannot be tightened too far
  // unnoticed. U+10FFFF passes where 0x110000 fails, version 1.1 passes where 2.0 fails, and
  // U+FFFD, U+E000 and U+D7FF are the neighbours of U+FFFE and of the surrogate range. The
  // declaration naming utf-16 passes although the text is plain ASCII: the check does not hold the
  // declared encoding against the bytes.
  const Case cases[] = {
      {"full declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n<a/>"},
      {"declaration of version 1.1 and blanks around '='", "<?xml version = '1.1'\n encoding = 'utf-16'?><a/>"},
      {"predefined entities and character references",
       "<a b='&lt;&gt;&amp;&quot;&apos;&#9;&#xA;&#xd;'>&#x10FFFF;&#65;&#xFFFD;</a>"},
      {"']]' and '>' in text, ']]>' in an attribute", "<a b=']]>'>]] > ]]] ]></a>"},
      {"the other quote inside a value", "<a b='\"' c=\"'\"/>"},
      {"empty and hyphenated comments", "<a><!----><!-- - a-b - --></a>"},
      {"CDATA holding markup", "<a><![CDATA[<b>&x;]]]]></a>"},
      {"PIs, also targets that start with xml", "<?pi?><a><?xml-stylesheet href='x'?><?xmlx?><?pi ? > ?></a><?end?>"},
      {"comments, PIs and blanks after the root", "<a/>\r\n<!-- c -->\t<?pi x?>\n"},
      {"blanks inside tags", "<a\n\tb = 'x'\r\n></a >"},
      {"fifth-edition name characters",
       "<\xC3\x84\xC2\xB7-.9:_ \xE4\xB8\xAD='1'>\xF0\x9F\x98\x80</\xC3\x84\xC2\xB7-.9:_>"},
      {"control characters that XML allows", "<a>\t\r\n</a>"},
      {"characters just below the non-characters", "<a>\xEF\xBF\xBD\xEE\x80\x80\xED\x9F\xBF</a>"},
      {"many distinct attributes", manyAttributes},
      {"deep nesting", deep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cause(c.text), "");
  }
}

TEST(XmlWellFormedTest, ADocumentWithoutElementPassesOnlyWhenAllowed) {
  const std::string prolog = "<?xml version='1.0'?>\n<!-- nothing else -->\n";
  // The same prolog goes through with both settings, so the flag is the only thing that can change
  // the verdict.
  EXPECT_EQ(Cause(prolog, true), "");
  EXPECT_EQ(Cause(prolog, false), "The document has no root element.");
  // Everything else is checked as strictly.
  EXPECT_EQ(Cause(prolog + "x", true), "Text is not allowed before the root element.");
  EXPECT_EQ(Cause(prolog + "<a>&e;</a>", true), "Reference to undefined entity 'e'.");
}

TEST(XmlWellFormedTest, ManyAttributesStillFindTheDuplicate) {
  // Past the pairwise comparison, a set takes over: the duplicate of an
  // early attribute is found as well as one of a late attribute.
  for (int twin : {0, 15, 16, 39}) {
    SCOPED_TRACE(twin);
    std::string tag = "<a";
    for (int i = 0; i < 40; ++i) tag += " a" + std::to_string(i) + "='1'";
    // The twin comes 41st and has another value than the first, so the name alone must give it
    // away. For twin 39 the two stand side by side; for twin 0 the whole list lies between them.
    tag += " a" + std::to_string(twin) + "='2'/>";
    EXPECT_EQ(Cause(tag), "The attribute 'a" + std::to_string(twin) + "' appears twice in the tag <a>.");
  }
}

// ---- The tree ----------------------------------------------------------------

namespace {

// A tree in one line: an element as its name, its attributes in brackets,
// '=' and its own value when it has one, its children in braces; a text
// node as its quoted text.
std::string Dump(const XmlNode& node) {
  // Text nodes are always quoted, even when empty, so the empty CDATA section in <a> shows up as
  // a{""}. An element with an empty value prints no '=' part at all, which keeps the two apart.
  if (node.IsText()) return "\"" + std::string(node.value) + "\"";
  std::string out(node.name);
  if (node.firstAttribute) {
    out += '[';
    for (const XmlAttribute* a = node.firstAttribute; a; a = a->next)
      out += std::string(a->name) + "='" + std::string(a->value) + "'" + (a->next ? " " : "");
    out += ']';
  }
  if (!node.value.empty()) out += "=\"" + std::string(node.value) + "\"";
  if (node.firstChild) {
    out += '{';
    // Siblings are parted by one blank with none after the last, so "<a>x<b>y</b>z</a>" becomes
    // a="x"{b="y" "z"}.
    for (const XmlNode* c = node.firstChild; c; c = c->nextSibling) out += Dump(*c) + (c->nextSibling ? " " : "");
    out += '}';
  }
  return out;
}

// The same line for pugixml's tree of the text, parsed with the options
// under which the reader used to read.
std::string Dump(const pugi::xml_node& node) {
  // The output must match the other Dump character for character, since the tests compare the two
  // strings. CDATA and ordinary text are written alike here because the other tree's text nodes
  // make no difference between them in its line.
  if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
    return "\"" + std::string(node.value()) + "\"";
  std::string out = node.name();
  if (node.first_attribute()) {
    out += '[';
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
      out += std::string(a.name()) + "='" + a.value() + "'" + (a.next_attribute() ? " " : "");
    out += ']';
  }
  // pugixml gives an empty string, not a null pointer, for a node without a value, so looking at
  // the first character is enough. Because of parse_embed_pcdata an element's leading text is
  // found here and not among its children.
  if (*node.value()) out += "=\"" + std::string(node.value()) + "\"";
  if (node.first_child()) {
    out += '{';
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) out += Dump(c) + (c.next_sibling() ? " " : "");
    out += '}';
  }
  return out;
}

std::string TreeOf(std::string_view text) {
  XmlTree tree;
  XmlFault fault;
  // The cause goes into the result, so a failed comparison prints it. It also keeps two failures
  // from passing as equal trees: this side gives "fault: ..." and the pugixml side only "fault".
  if (!ParseXmlTree(text, false, tree, fault)) return "fault: " + fault.cause;
  // With the flag false a document without an element has already been refused, so a successful
  // parse has a root to dereference. The line is finished before the tree, which owns the nodes,
  // is destroyed.
  return Dump(*tree.Root());
}

std::string PugixmlTreeOf(std::string_view text) {
  pugi::xml_document doc;
  // parse_default leaves comments and processing instructions out of the tree but still lets them
  // split text. parse_ws_pcdata_single keeps a run of blanks only when it is all the element
  // holds, and parse_embed_pcdata stores leading text in the element itself. Changing a flag
  // changes the tree that the parser under test is measured against.
  const unsigned flags = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata;
  if (!doc.load_buffer(text.data(), text.size(), flags, pugi::encoding_utf8)) return "fault";
  return Dump(doc.document_element());
}

}  // namespace

TEST(XmlWellFormedTest, TheTreeHoldsWhatTheReaderReads) {
  struct Case {
    const char* name;
    std::string text;
    std::string tree;
  };
  // The cases with blanks follow one rule: a run of blanks stays only if it reaches the end tag
  // and the element has no child node yet. Text kept as the element's own value is not a child, so
  // in "<a>x<!--c-->  </a>" the blanks stay as a text node, while after <b/> or an empty CDATA
  // section they go. In attribute values a tab or line end turns into one blank, with \r\n
  // counting as one, but the same characters written as references are kept.
  const Case cases[] = {
      {"text as the element's own value", "<a>x</a>", "a=\"x\""},
      {"blanks that are all an element holds", "<a>  </a>", "a=\"  \""},
      {"blanks between elements", "<a>\n  <b/>\n  <c> </c>\n</a>", "a{b c=\" \"}"},
      {"blanks after a child", "<a><b/>  </a>", "a{b}"},
      {"text split by a comment", "<a>x<!--c-->y</a>", "a=\"x\"{\"y\"}"},
      {"blanks after a comment", "<a><!--c-->  </a>", "a=\"  \""},
      {"blanks after text and a comment", "<a>x<!--c-->  </a>", "a=\"x\"{\"  \"}"},
      {"text after a child", "<a>x<b>y</b>z</a>", "a=\"x\"{b=\"y\" \"z\"}"},
      {"CDATA is a node of its own", "<a><![CDATA[<&amp;>]]></a>", "a{\"<&amp;>\"}"},
      {"blanks after an empty CDATA section", "<a><![CDATA[]]>  </a>", "a{\"\"}"},
      {"references", "<a>&lt;&#x41;&#66;&amp;&quot;&apos;&gt;&#xE4;</a>", "a=\"<AB&\"'>\xC3\xA4\""},
      {"line ends", "<a>l1\r\nl2\rl3\n<![CDATA[c1\r\nc2\r]]></a>", "a=\"l1\nl2\nl3\n\"{\"c1\nc2\n\"}"},
      {"line ends written as references stay", "<a>&#13;&#10;</a>", "a=\"\r\n\""},
      {"attribute values", "<a b='1' c=\"x&amp;y\" d='t\tl\nc\r\ne\rf' e='&#9;&#10;&#13;' f=''/>",
       "a[b='1' c='x&y' d='t l c e f' e='\t\n\r' f='']"},
      {"comments and PIs around the root", "<?xml version=\"1.0\"?><!--c--><?pi?>\n<a/>\n<!--d-->", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tree written out by hand is compared first, so a misreading shared with pugixml would
    // still be noticed.
    EXPECT_EQ(TreeOf(c.text), c.tree);
    // The reader read this tree from pugixml before: it still sees the same.
    EXPECT_EQ(TreeOf(c.text), PugixmlTreeOf(c.text));
  }
}

TEST(XmlWellFormedTest, ShippedDocumentsGiveTheTreePugixmlGave) {
  // Every XML document the game ships and the tests keep, and every XML
  // entry of the shipped case archives.
  std::vector<std::pair<std::string, std::string>> documents;
  for (const char* folder : {"assets", "platform/core/tests/golden", "game/evaluation/tests/golden", "fuzz/corpus"}) {
    // A missing folder is passed over, which would leave nothing to compare when the test is
    // started from another directory. The count asserted after the loop catches that.
    if (!std::filesystem::exists(folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string path = entry.path().string();
      const std::string bytes = platform::testing::FileText(path);
      if (path.ends_with(".kxc")) {
        const ZipArchive zip = ZipArchive::OpenFile(path);
        for (const ZipArchive::Entry& e : zip.Entries()) {
          const ByteArray content = zip.Read(e);
          // The check for emptiness must come first, as the next operand reads byte 0. Entries
          // that do not start with '<' are taken for something other than XML. The text is copied
          // because the array lasts only for this pass, and the path stays in front of the entry
          // name because the corpus is recognised by it further down.
          if (!content.empty() && content[0] == '<')
            documents.emplace_back(path + ":" + e.name, std::string(View(content)));
        }
      } else if (bytes.starts_with("<") || bytes.starts_with("\xEF\xBB\xBF<")) {
        documents.emplace_back(path, bytes);
      }
    }
  }
  ASSERT_GE(documents.size(), 12u);
  std::size_t compared = 0;
  for (const auto& [name, bytes] : documents) {
    SCOPED_TRACE(name);
    // Both variables stand outside the try block because the text is still read after it, and the
    // view may point into the storage.
    std::string storage;
    std::string_view text;
    try {
      text = XmlBytesToUtf8(bytes, true, storage);
    } catch (const XmlDocumentException&) {
      // A document whose bytes cannot be decoded has no text to compare. It is left out without
      // being counted.
      continue;
    }
    XmlFault fault;
    if (!CheckXmlWellFormed(text, false, fault)) {
      // Only the fuzz corpus keeps malformed documents on purpose.
      EXPECT_NE(name.find("fuzz/corpus"), std::string::npos) << fault.cause;
      continue;
    }
    // Only documents that were decoded and found well-formed get here. The minimum after the loop
    // therefore proves that real comparisons took place: had exactly 12 documents been gathered,
    // not one of them could have dropped out.
    ++compared;
    EXPECT_EQ(TreeOf(text), PugixmlTreeOf(text));
  }
  EXPECT_GE(compared, 12u);
}

// ---- The reader under the serializer -------------------------------------------

namespace {

// A failed read boiled down to plain values, so that different ways of reading can be held against
// the same expectations. Lines and columns count from 1, so the zeros set here match no expected
// position.
struct ReadFault {
  int line = 0, column = 0;
  std::string cause;
  bool wellFormedness = false;  // the inner error is an XmlException
};

// Runs the read and takes apart the document exception it must throw. A read that returns normally
// is recorded as a failure and yields the default values, so the caller's comparisons fail as
// well. Exceptions of another type are not caught here and end the test through the framework.
template <class Read>
ReadFault Failure(Read read) {
  ReadFault f;
  try {
    read();
    ADD_FAILURE() << "the read did not fail";
  } catch (const XmlDocumentException& e) {
    f.line = e.Line();
    f.column = e.Column();
    // An exception may come without an inner one. The cause is then empty, and the cast below gets
    // a null pointer, for which dynamic_cast gives null and the flag stays false.
    f.cause = e.InnerException() ? e.InnerException()->MessageText() : "";
    f.wellFormedness = dynamic_cast<const XmlException*>(e.InnerException().get()) != nullptr;
  }
  return f;
}

}  // namespace

TEST(XmlWellFormedTest, MalformedDocumentsFailEveryReadWithPositionAndCause) {
  struct Case {
    const char* name;
    std::string bytes;
    int line, column;
    const char* cause;
  };
  const Case cases[] = {
      {"a bare ampersand", "<Box>\n  <Name>Husten & Fieber</Name>\n</Box>", 2, 16,
       "The character '&' does not start an entity or character reference (a '&' in text is written &amp;)."},
      {"an undefined entity", "<Box><Name>M&uuml;ller</Name></Box>", 1, 13, "Reference to undefined entity 'uuml'."},
      {"an element after the root", "<Box>\n</Box>\n<Box></Box>", 3, 1,
       "The element <Box> stands after the root element: a document has one root element."},
      {"text after the root", "<Box/>\r\n\r\n  fertig", 3, 3, "Text is not allowed after the root element."},
      {"a Latin-1 byte in a UTF-8 document",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Box><Name>K\xE4se</Name></Box>", 2, 13,
       "The byte 0xE4 is not valid UTF-8."},
  };
  const TypeRegistry& reg = testrec::Registry();
  using BoxPtr = testrec::Ptr<testrec::Box>;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reading from bytes, reading from text and looking only at the root must agree. The last one
    // shows that ReadXmlRoot goes through the whole document: it has to refuse text that stands
    // after a complete root element.
    const ReadFault reads[] = {
        Failure([&] { XmlObjectSerializer::ReadBytes<BoxPtr>(reg, c.bytes); }),
        Failure([&] { XmlObjectSerializer::ReadText<BoxPtr>(reg, c.bytes); }),
        Failure([&] { ReadXmlRoot(c.bytes); }),
    };
    for (const ReadFault& f : reads) {
      EXPECT_EQ(std::make_pair(f.line, f.column), std::make_pair(c.line, c.column));
      EXPECT_EQ(f.cause, c.cause);
      EXPECT_TRUE(f.wellFormedness);
    }
  }
}

TEST(XmlWellFormedTest, DocumentsDecodedFromOtherEncodingsKeepReading) {
  const TypeRegistry& reg = testrec::Registry();
  using BoxPtr = testrec::Ptr<testrec::Box>;
  // The Latin-1 byte that fails a UTF-8 document is a letter once the
  // declaration names the encoding.
  auto box = XmlObjectSerializer::ReadBytes<BoxPtr>(
      reg, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Box><Name>K\xE4se &amp; Brot</Name></Box>");
  // The byte E4 is U+00E4 in Latin-1 and becomes the two bytes C3 A4 in UTF-8, while the entity
  // reference comes out as a plain ampersand.
  EXPECT_EQ(box->Name(), Str("K\xC3\xA4se & Brot"));
  // UTF-16 with its mark, declaration and a character beyond the BMP.
  std::string utf16 = "\xFF\xFE";
  // An ASCII character becomes itself and a zero byte, '<' for instance 3C 00. The braces append
  // both as characters; a C string would lose the zero.
  for (char c : std::string_view("<?xml version=\"1.0\" encoding=\"utf-16\"?><Box><Name>")) utf16 += {c, '\0'};
  // The length is given because the third byte is zero and would otherwise end the literal. The
  // units are D83D and DE00, a surrogate pair: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
  utf16 += std::string("\x3D\xD8\x00\xDE", 4);  // U+1F600
  for (char c : std::string_view("</Name></Box>")) utf16 += {c, '\0'};
  EXPECT_EQ(XmlObjectSerializer::ReadBytes<BoxPtr>(reg, utf16)->Name(), Str("\xF0\x9F\x98\x80"));
}

// ---- The W3C conformance suite ---------------------------------------------------

namespace {

// The suite's zip beside the source tree, as the build names it.
const char* SuitePath() { return NA_XML_CONFORMANCE_SUITE; }

// The document entries of one folder of the suite, in archive order.
std::vector<const ZipArchive::Entry*> Documents(const ZipArchive& zip, std::string_view folder) {
  // The result points at entries of the archive, so the archive must stay alive and unchanged as
  // long as the list is used.
  std::vector<const ZipArchive::Entry*> out;
  for (const ZipArchive::Entry& e : zip.Entries()) {
    std::string_view name = e.cleanName;
    // Takes only files directly in the folder: after the prefix no further '/' may follow, so
    // "sa/001.xml" counts and "sa/out/001.xml" does not. The folder must be given with its closing
    // slash; without it the search would find that very slash and drop every entry.
    if (name.starts_with(folder) && name.find('/', folder.size()) == std::string_view::npos && name.ends_with(".xml"))
      out.push_back(&e);
  }
  return out;
}

// The text without its DOCTYPE declaration and internal subset (quoted
// literals and comments inside it are passed over whole); empty when the
// declaration does not end.
std::string WithoutDoctype(const std::string& text) {
  const std::size_t start = text.find("<!DOCTYPE");
  if (start == std::string::npos) return text;
  int depth = 0;
  // Starts behind the nine characters of "<!DOCTYPE". In "<!DOCTYPE a [<!ENTITY e 'x'>]><a/>" the
  // bracket raises the depth to 1, so the '>' of the entity declaration is passed over. The ']'
  // brings the depth back to 0, and the next '>' ends the declaration, leaving "<a/>".
  for (std::size_t i = start + 9; i < text.size(); ++i) {
    const char c = text[i];
    // Comments are looked for before quotes, because an apostrophe in a comment would otherwise
    // open a literal and swallow what follows. Adding 2 puts the index on the '>' of "-->", and
    // the loop's own step moves past it.
    if (text.compare(i, 4, "<!--") == 0) {
      i = text.find("-->", i);
      if (i == std::string::npos) break;
      i += 2;
    } else if (c == '"' || c == '\'') {
      // Jumps to the matching quote, so that a '>' or a bracket inside a literal, as in an entity
      // value holding markup, neither ends the declaration nor changes the depth.
      i = text.find(c, i + 1);
      if (i == std::string::npos) break;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (c == '>' && depth == 0) {
      return text.substr(0, start) + text.substr(i + 1);
    }
  }
  return {};
}

// Whether the text refers to an entity other than the five predefined ones
// (which only its DOCTYPE could have declared).
bool UsesDeclaredEntities(std::string_view text) {
  // Looks at the raw text, so an ampersand inside a CDATA section or a comment counts like any
  // other.
  for (std::size_t amp = text.find('&'); amp != std::string_view::npos; amp = text.find('&', amp + 1)) {
    const std::size_t semi = text.find(';', amp);
    // The order of the two conditions matters: once a semicolon has been found behind the
    // ampersand, the character at amp + 1 is sure to exist. Character references need no
    // declaration and are passed over.
    if (semi == std::string_view::npos || text[amp + 1] == '#') continue;
    const std::string_view name = text.substr(amp + 1, semi - amp - 1);
    if (name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos") return true;
  }
  return false;
}

}  // namespace

TEST(XmlWellFormedTest, EveryNotWellFormedStandAloneDocumentOfTheSuiteIsRefused) {
  if (!std::filesystem::exists(SuitePath())) GTEST_SKIP() << "the XML conformance suite is not at " << SuitePath();
  const ZipArchive zip = ZipArchive::OpenFile(SuitePath());
  const auto documents = Documents(zip, "xmlconf/xmltest/not-wf/sa/");
  // The exact number is asserted before the loop, since a changed folder name or layout would give
  // an empty list and a test that passes without checking anything.
  ASSERT_EQ(documents.size(), 186u);
  for (const ZipArchive::Entry* entry : documents) {
    SCOPED_TRACE(entry->name);
    const ByteArray bytes = zip.Read(*entry);
    // Refused for its form, not for a root element of another name.
    const ReadFault f =
        Failure([&] { XmlObjectSerializer::ReadBytes<std::shared_ptr<Doc>>(DocRegistry(), View(bytes)); });
    EXPECT_TRUE(f.wellFormedness) << f.cause;
    EXPECT_FALSE(f.cause.empty());
    // The look at the root element is as strict (a document without any
    // element is the one thing it lets pass, with an empty name).
    try {
      // A refusal leaves the try block before the comparison is made, so the empty name is
      // demanded only where a root was returned. A document refused by the full read but returned
      // here with a real name fails the test.
      EXPECT_EQ(ReadXmlRoot(View(bytes)).name, "");
    } catch (const XmlDocumentException&) {
    }
  }
}

TEST(XmlWellFormedTest, ValidStandAloneDocumentsOfTheSuiteReadWithoutTheirDoctype) {
  if (!std::filesystem::exists(SuitePath())) GTEST_SKIP() << "the XML conformance suite is not at " << SuitePath();
  const ZipArchive zip = ZipArchive::OpenFile(SuitePath());
  const auto documents = Documents(zip, "xmlconf/xmltest/valid/sa/");
  ASSERT_EQ(documents.size(), 120u);
  // Every valid document of the folder has a DOCTYPE: each is read with it
  // taken away, unless its content refers to an entity that the DOCTYPE
  // declared.
  std::size_t read = 0;
  for (const ZipArchive::Entry* entry : documents) {
    SCOPED_TRACE(entry->name);
    const ByteArray bytes = zip.Read(*entry);
    std::string storage;
    // Decoding comes first so that the search for the DOCTYPE also works on documents that are not
    // stored as UTF-8. The result is a string of its own and no longer depends on the storage.
    const std::string text = WithoutDoctype(std::string(XmlBytesToUtf8(View(bytes), true, storage)));
    // An empty text means that the end of the DOCTYPE was not found.
    ASSERT_FALSE(text.empty());
    if (UsesDeclaredEntities(text)) continue;
    ++read;
    EXPECT_EQ(Cause(text), "");
    // A few documents have a root of another name: those are looked at only.
    XmlRootElement root;
    EXPECT_NO_THROW(root = ReadXmlRoot(text));
    // The text has already been decoded while its declaration may still name the former encoding,
    // so it is read as text and not as bytes. The root name decides because the registry knows
    // only "doc"; for another root it is enough that an element was found, as an empty name stands
    // for none.
    if (root.name == "doc") EXPECT_NO_THROW(XmlObjectSerializer::ReadText<std::shared_ptr<Doc>>(DocRegistry(), text));
    else EXPECT_FALSE(root.name.empty());
  }
  // 16 of the 120 documents are passed over for their entities. Fixing the number keeps a change
  // in the two helper functions from quietly shrinking what is read.
  EXPECT_EQ(read, 104u);
}
