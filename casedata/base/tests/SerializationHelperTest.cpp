/*
 * Exercises loading images from an archive, cleaning names, reading whole streams, and writing and
 * reading records as XML text, streams and files. An in-memory archive stands in for a real one,
 * and the file test works on a path in the system's temporary directory. The XML tests call
 * copytest::Ensure before they use Node, then write a record and read it back by different routes.
 * Failing input is checked as closely as good input, including what is left on disk or still open
 * afterwards.
 */
#include "casedata/base/SerializationHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "casedata/base/KovantException.h"
#include "casedata/base/tests/CopyTestRecords.h"
#include "platform/testing/FileText.h"

using copytest::Node;

namespace {

// An archive of named entries held in memory.
class MemoryArchive : public IArchiveReader {
public:
  // Keyed by the full entry name, folder included, because OpenEntry compares names exactly.
  std::map<std::string, std::string> entries;
  std::string FileName() const override { return "case.zip"; }
  std::unique_ptr<std::istream> OpenEntry(const std::string& name) override {
    auto it = entries.find(name);
    // A null stream means that the entry does not exist. LoadTexture relies on this to try the
    // next name and, in the end, to fail.
    if (it == entries.end()) return nullptr;
    // Each call gives a new stream over its own copy of the bytes, so reading starts at the
    // beginning every time.
    return std::make_unique<std::istringstream>(it->second);
  }
};

std::string Bytes(const platform::ByteArray& b) { return std::string(b.begin(), b.end()); }

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("serhelper_") + name)).string();
}

std::string FileText(const std::string& path) { return platform::testing::FileText(path); }

}  // namespace

TEST(SerializationHelperTest, LoadTextureFindsTheEntryByIdThenWithRawOrFails) {
  MemoryArchive zip;
  zip.entries["Images/a.png"] = "plain";
  // The length is given because the data contains zero bytes; without it the string would end
  // after the first byte.
  zip.entries["Images/b.raw"] = std::string("\x02\x00\x00\x00", 4);
  zip.entries["Images/sub/c"] = "nested";
  EXPECT_EQ(Bytes(SerializationHelper::LoadTexture(zip, "a.png")), "plain");
  // There is no entry Images/b, so the second attempt with ".raw" added finds this one.
  EXPECT_EQ(Bytes(SerializationHelper::LoadTexture(zip, "b")), std::string("\x02\x00\x00\x00", 4));
  EXPECT_EQ(Bytes(SerializationHelper::LoadTexture(zip, "sub\\c")), "nested");
  try {
    SerializationHelper::LoadTexture(zip, "missing.png");
    FAIL();
  } catch (const KovantException& e) {
    EXPECT_EQ(e.MessageText(), "Could not find image Images/missing.png in the zipcase.zip");
  }
  // Cleaning drops a drive and leading separators and turns backslashes into slashes.
  EXPECT_EQ(IArchiveReader::CleanEntryName("C:\\dir\\x"), "dir/x");
  EXPECT_EQ(IArchiveReader::CleanEntryName("//x"), "x");
}

TEST(SerializationHelperTest, CleanImageNamesAndWholeStreams) {
  struct Case {
    const char* path;
    const char* name;
  };
  // The name is whatever follows the last separator of either kind, so a path that ends in one
  // gives an empty name.
  for (Case c : {Case{"a\\b/c.png", "c.png"}, Case{"a/b\\c", "c"}, Case{"plain", "plain"}, Case{"end/", ""}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(SerializationHelper::GetCleanImageName(c.path), c.name);
  }
  std::istringstream empty("");
  EXPECT_TRUE(SerializationHelper::ReadFully(empty).empty());
  std::string big(40000, 'x');
  // The single different byte makes a lost, repeated or shifted part of the stream show up in the
  // comparison.
  big[16384] = 'y';
  std::istringstream in(big);
  EXPECT_EQ(Bytes(SerializationHelper::ReadFully(in)), big);
  EXPECT_EQ(SerializationHelper::Utf16ToUtf8(Str("\xC3\xA4 a")), Str("\xC3\xA4 a"));
  // A byte that is not valid UTF-8 comes back as the replacement character U+FFFD, while the valid
  // text above passes through unchanged.
  EXPECT_EQ(SerializationHelper::Utf16ToUtf8(Str("\xFF")), Str("\xEF\xBF\xBD"));
}

TEST(SerializationHelperTest, TextFormsAndReads) {
  copytest::Ensure();
  auto n = std::make_shared<Node>();
  n->SetID("x");
  std::string indented = SerializationHelper::WriteDataToString<Node>(n, true);
  EXPECT_EQ(indented,
            "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
            "<Node xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
            "  <ID>x</ID>\n"
            "  <Nodes />\n"
            "  <Urls />\n"
            "</Node>");
  std::string flat = SerializationHelper::WriteDataToString<Node>(n, false);
  EXPECT_EQ(flat.find('\n'), std::string::npos);
  EXPECT_EQ(SerializationHelper::ReadDataFromString<Node>(indented)->ID(), Str("x"));
  // The declaration with encoding "utf-16" is 39 characters long and the flat form has no line
  // break after it, so the text passed on begins at the root element.
  EXPECT_EQ(SerializationHelper::ReadUTF8DataFromXMLString<Node>(Str(flat.substr(39)))->ID(), Str("x"));
  // The two readers treat null differently: this one reports a faulty document, the next one a
  // null argument.
  EXPECT_THROW(SerializationHelper::ReadUTF8DataFromXMLString<Node>(std::nullopt), platform::XmlDocumentException);
  EXPECT_THROW(SerializationHelper::ReadDataFromString<Node>(std::nullopt), platform::ArgumentNullException);

  // A byte stream in UTF-16 with mark; the stream stays open.
  std::string utf16("\xFF\xFE", 2);
  // A zero byte after each ASCII character gives little-endian UTF-16, which matches the mark in
  // front.
  for (char c : std::string("<Node><ID>y</ID></Node>")) utf16 += c, utf16 += '\0';
  std::istringstream bytes(utf16);
  EXPECT_EQ(SerializationHelper::ReadDataFromStream<Node>(bytes)->ID(), Str("y"));

  // A text reader is closed after the read, also a failed one.
  TextReader ok(std::make_unique<std::istringstream>("<Node><ID>z</ID></Node>"));
  EXPECT_EQ(SerializationHelper::ReadDataFromStream<Node>(ok)->ID(), Str("z"));
  EXPECT_TRUE(ok.IsClosed());
  TextReader bad(std::make_unique<std::istringstream>("<Node>"));
  EXPECT_THROW(SerializationHelper::ReadDataFromStream<Node>(bad), platform::XmlDocumentException);
  EXPECT_TRUE(bad.IsClosed());
}

TEST(SerializationHelperTest, FilesAreReplacedOnlyByACompleteDocument) {
  copytest::Ensure();
  std::string path = TempPath("node.xml");
  auto n = std::make_shared<Node>();
  n->SetID("file");
  SerializationHelper::WriteDataToXML<Node>(n, path);
  std::string written = FileText(path);
  // Searching backwards from position 0 can match only at the start, so this checks how the file
  // begins.
  EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Node ", 0), 0u);
  EXPECT_EQ(SerializationHelper::ReadDataFromXML<Node>(path)->ID(), Str("file"));

  // A record with a cycle fails the write; the file keeps its old content.
  auto cyclic = std::make_shared<Node>();
  cyclic->SetLeft(cyclic);
  EXPECT_THROW(SerializationHelper::WriteDataToXML<Node>(cyclic, path), platform::InvalidOperationException);
  // Undoes the self-reference, which would otherwise keep the record alive for good.
  cyclic->SetLeft(nullptr);
  EXPECT_EQ(FileText(path), written);
  // The failed write must also clear away its temporary file next to the target.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  // A file read as text: a UTF-8 mark is honoured, the declaration is not.
  std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Node><ID>\xC3\xA4</ID></Node>";
  // The declared encoding would turn the two bytes into two characters. Getting the same two bytes
  // back shows that they were read as one UTF-8 character.
  EXPECT_EQ(SerializationHelper::ReadDataFromXML<Node>(path)->ID(), Str("\xC3\xA4"));
  std::filesystem::remove(path);
  EXPECT_THROW(SerializationHelper::ReadDataFromXML<Node>(path), platform::IOException);
}
