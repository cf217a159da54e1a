/*
 * Checks how XmlObjectSerializer finds the encoding of a document and how it counts positions.
 * ReadBytes weighs the byte order mark, the layout of the bytes and the declared name, while
 * ReadText takes its input as UTF-8 whatever the declaration says. Texts held in records are UTF-8
 * in either case. The helpers build UTF-16 input from ASCII so that the cases stay readable.
 */
#include <gtest/gtest.h>

#include "platform/core/XmlObjectSerializer.h"
#include "platform/core/tests/TestRecords.h"

using namespace platform;
using namespace testrec;

namespace {

// Widens each character to two bytes with a zero byte, put first for big endian and last for
// little endian. This holds for ASCII only; a character of several UTF-8 bytes would be torn into
// several code units.
std::string Utf16(std::string_view ascii, bool big, bool bom) {
  std::string out;
  if (bom) out += big ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
  for (char c : ascii) {
    if (big) out.push_back(0), out.push_back(c);
    else out.push_back(c), out.push_back(0);
  }
  return out;
}

// "<Item><ID>Ä</ID></Item>" in UTF-16 with the Ä written as one code unit.
std::string Utf16WithUmlaut(bool big) {
  std::string out = Utf16("<Item><ID>", big, true);
  // The length is given because one of the two bytes is zero. Without it the big endian text would
  // end at its first byte and come out empty.
  out += big ? std::string("\x00\xC4", 2) : std::string("\xC4\x00", 2);
  // The second half is built without a mark, since a mark belongs only at the very start of a
  // document.
  return out + Utf16("</ID></Item>", big, false);
}

}  // namespace

TEST(XmlEncodingTest, BytesAreReadInTheEncodingTheyName) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* id;
  };
  // The expected ID is always UTF-8: the single byte C4 of ISO-8859-1 becomes C3 84, and 80 in
  // Windows-1252 is the euro sign, E2 82 AC. Where the declaration says utf-16 but the bytes are
  // plainly 8-bit, the bytes win.
  const Case cases[] = {
      {"UTF-8 without declaration", "<Item><ID>\xC3\x84</ID></Item>", "\xC3\x84"},
      {"UTF-8 with mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?><Item><ID>\xC3\x84</ID></Item>", "\xC3\x84"},
      {"UTF-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Item><ID>\xC3\x84</ID></Item>", "\xC3\x84"},
      {"UTF-16 LE with mark", Utf16WithUmlaut(false), "\xC3\x84"},
      {"UTF-16 BE with mark", Utf16WithUmlaut(true), "\xC3\x84"},
      {"UTF-16 LE without mark", Utf16("<?xml version=\"1.0\" encoding=\"utf-16\"?><Item><ID>x</ID></Item>", false, false),
       "x"},
      {"UTF-16 declared on 8-bit bytes reads as UTF-8", "<?xml version=\"1.0\" encoding=\"utf-16\"?><Item><ID>x</ID></Item>",
       "x"},
      {"ISO-8859-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Item><ID>\xC4</ID></Item>", "\xC3\x84"},
      {"Windows-1252 declared", "<?xml version='1.0' encoding='windows-1252'?><Item><ID>\x80</ID></Item>",
       "\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto item = XmlObjectSerializer::ReadBytes<Ptr<Item>>(Registry(), c.bytes);
    EXPECT_EQ(item->ID(), Str(c.id));
  }
}

TEST(XmlEncodingTest, UnknownDeclaredEncodingFailsWithPosition) {
  try {
    XmlObjectSerializer::ReadBytes<Ptr<Item>>(Registry(), "<?xml version=\"1.0\" encoding=\"ebcdic\"?><Item/>");
    FAIL();
  } catch (const XmlDocumentException& e) {
    EXPECT_EQ(e.Line(), 1);
    // Column 31 is the first letter of the encoding's name: the text up to and including the
    // opening quote takes 30 characters.
    EXPECT_EQ(e.Column(), 31);
    EXPECT_EQ(e.InnerException()->MessageText(), "System does not support 'ebcdic' encoding.");
  }
}

TEST(XmlEncodingTest, TextReadingIgnoresTheDeclaredEncoding) {
  auto item = XmlObjectSerializer::ReadText<Ptr<Item>>(
      Registry(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Item><ID>\xC3\x84</ID></Item>");
  EXPECT_EQ(item->ID(), Str("\xC3\x84"));
  // What WriteDataToString produces (declaring UTF-16) reads back as text.
  auto src = std::make_shared<Item>();
  src->SetID("\xC3\x84");
  std::string doc = XmlObjectSerializer::Write(Registry(), Ptr<Item>(src), {true, "utf-16"});
  // The declaration has 39 characters and the line feed is the 40th. The string itself still holds
  // UTF-8, although it names utf-16.
  EXPECT_EQ(doc.substr(0, 40), "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n");
  EXPECT_EQ(XmlObjectSerializer::ReadText<Ptr<Item>>(Registry(), doc)->ID(), Str("\xC3\x84"));
}

TEST(XmlEncodingTest, PositionsCountLinesAndCharacters) {
  int line, column;
  XmlTextPosition("a\r\nb\rc\nd\xC3\xA4x", 11, line, column);
  EXPECT_EQ(line, 4);
  EXPECT_EQ(column, 4);
}
