// The content author's check of data files: every shipped file reads as its
// kind and is already in canonical form; broken files report the first
// error with its position.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "casedata/records/DataFileCheck.h"
#include "platform/core/Paths.h"
#include "platform/testing/FileText.h"

namespace {

namespace fs = std::filesystem;

// The shipped content (the content folder defaults to the source tree's
// assets folder).
fs::path Assets() { return fs::path(platform::Paths::ContentFolder()); }

std::string ReadFile(const fs::path& path) { return platform::testing::FileText(path.string()); }

TEST(DataFileCheckTest, EveryShippedDataFileIsValidAndCanonical) {
  // Each file is paired with the root element expected in it. StateMachineData occurs three times,
  // so the ten files cover eight different roots.
  const std::pair<const char*, const char*> files[] = {
      {"GameData/develop/MedicalData_0.2.3.kmd", "MedicalData"},
      {"GameData/develop/GameData_0.2.3.kgd", "GameData"},
      {"GameData/develop/Names.xml", "ArrayOfPatientNameData"},
      {"CaseList.xml", "ArrayOfCaseInfo"},
      {"cases/Pneumonie/case.dat", "CaseData"},
      {"cases/Pneumonie/case.info", "CaseInfo"},
      {"cases/Pneumonie/Pneumonie_Haupt.kcf/data.kcd", "StateMachineData"},
      {"cases/Pneumonie/Pneumonie_Hypoxie.kcf/data.kcd", "StateMachineData"},
      {"Downloadable/Scenarios/SC_Pneumonie.sce", "ScenarioData"},
      {"Substates/KritischeWerte.kcd", "StateMachineData"},
  };
  for (const auto& [file, root] : files) {
    SCOPED_TRACE(file);
    const std::string bytes = ReadFile(Assets() / file);
    const auto report = casedata::CheckDataFile(bytes);
    EXPECT_TRUE(report.ok) << casedata::FormatDataFileError(file, report);
    EXPECT_EQ(report.root, root);
    // Canonical means that writing the data again gives the same bytes, so even a change in
    // indentation or line ends fails. The bool comparison keeps the file contents out of the
    // output.
    EXPECT_TRUE(report.canonical == bytes) << "not in canonical form";
  }
  // Matches the eight different roots in the table above; a new kind of data file changes this
  // number and should come with a shipped example there.
  EXPECT_EQ(casedata::DataFileRoots().size(), 8u);
}

TEST(DataFileCheckTest, BrokenFilesReportTheFirstErrorWithItsPlace) {
  struct Case {
    const char* name;
    std::string text;
    int line;
    const char* part;
  };
  const Case cases[] = {
      {"unknown root", "<?xml version=\"1.0\"?>\n<!-- a note -->\n  <Unknown />", 3, "<Unknown> names no data file"},
      {"no element", "<?xml version=\"1.0\"?>\n<!-- just a comment -->\n", 0, "no XML element"},
      {"text and no element", "just text", 1, "Text is not allowed before the root element."},
      {"empty", "", 0, "no XML element"},
      {"enumeration in another letter case",
       "<CaseInfo xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n  <Name>x</Name>\n"
       "  <Difficulty>easy</Difficulty>\n</CaseInfo>",
       3, "easy"},
      {"unknown condition kind",
       "<ScenarioData xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n<ScenarioActions>\n"
       "<ScenarioConditionEventPair>\n<Condition xsi:type=\"SC_Nothing\" />\n</ScenarioConditionEventPair>\n"
       "</ScenarioActions>\n</ScenarioData>",
       4, "SC_Nothing"},
      {"not well-formed", "<StateMachineData>\n<Name>x</Nam>\n</StateMachineData>", 2, ""},
      {"bad number", "<CaseData>\n<Score>viel</Score>\n</CaseData>", 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto report = casedata::CheckDataFile(c.text);
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.line, c.line) << report.message;
    // Looks for a part of the message only, so the wording around it may change.
    EXPECT_NE(report.message.find(c.part), std::string::npos) << report.message;
    EXPECT_FALSE(report.message.empty());
    // A failed check must not hand out canonical text, as a caller could otherwise write a
    // half-read document back.
    EXPECT_TRUE(report.canonical.empty());
  }
}

TEST(DataFileCheckTest, ErrorTextAndAByteOrderMark) {
  casedata::DataFileReport report;
  report.message = "broken";
  EXPECT_EQ(casedata::FormatDataFileError("a.xml", report), "a.xml: broken");
  report.line = 3;
  report.column = 7;
  EXPECT_EQ(casedata::FormatDataFileError("a.xml", report), "a.xml:3:7: broken");
  const auto withMark = casedata::CheckDataFile("\xEF\xBB\xBF<CaseInfo><ID>x</ID></CaseInfo>");
  EXPECT_TRUE(withMark.ok) << withMark.message;
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. It
  // shows that the byte-order mark is accepted but not written back, and that the canonical form
  // gains an XML declaration the input did not have.
  EXPECT_EQ(withMark.canonical.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CaseInfo", 0), 0u);
}

// The text in another form: line ends (LF as written, CR LF or CR) and
// encoding (UTF-8, UTF-16 with its byte-order mark).
enum class Ends { Lf, CrLf, Cr };
enum class Encoding { Utf8, Utf16Le, Utf16Be };

// Turns a UTF-8 text with LF line ends into the bytes of another form. Line ends are replaced
// first, on the single bytes, and the result is then converted; UTF-8 output gets no byte-order
// mark, UTF-16 output does.
std::string Encoded(const std::string& text, Ends ends, Encoding encoding) {
  std::string lines;
  for (char c : text) {
    if (c != '\n') lines.push_back(c);
    else if (ends == Ends::Lf) lines += "\n";
    else if (ends == Ends::CrLf) lines += "\r\n";
    else lines += "\r";
  }
  if (encoding == Encoding::Utf8) return lines;
  const bool big = encoding == Encoding::Utf16Be;
  std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
  for (std::size_t i = 0; i < lines.size();) {
    // The test texts hold characters of the first plane only.
    const auto b = static_cast<unsigned char>(lines[i]);
    unsigned cp = b;
    std::size_t n = 1;
    // The lead byte tells the length. The test for three bytes comes first because such a byte is
    // also at least 0xC0. For ü, C3 BC, the lead gives 3 and the next byte adds 3C: (3 << 6) |
    // 0x3C = 0xFC.
    if (b >= 0xE0) cp = b & 0x0F, n = 3;
    else if (b >= 0xC0) cp = b & 0x1F, n = 2;
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(lines[i + k]) & 0x3F);
    i += n;
    const char hi = static_cast<char>(cp >> 8), lo = static_cast<char>(cp & 0xFF);
    // The brace form builds a string of exactly two chars, so the zero high byte of an ASCII
    // character is kept. 0xFC becomes 00 FC in big endian and FC 00 in little endian.
    out += big ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

TEST(DataFileCheckTest, EncodingsAndLineEndsCountAsTheReaderCounts) {
  const std::string head = "<?xml version=\"1.0\"?>\n<!-- Fall: Lungenentzündung -->\n";
  const std::string valid = head + "<CaseInfo>\n  <Name>Lungenentzündung</Name>\n</CaseInfo>\n";
  const std::string broken =
      head + "<CaseInfo>\n  <Name>Lungenentzündung</Name><Difficulty>easy</Difficulty>\n</CaseInfo>\n";
  const std::string unknown = head + "  <Befund />\n";
  struct Case {
    const char* name;
    Ends ends;
    Encoding encoding;
  };
  // The expected places are the same for all forms, so CR LF has to count as one line end and a
  // lone CR as one too.
  const Case cases[] = {
      {"UTF-8", Ends::Lf, Encoding::Utf8},
      {"UTF-16 LE with mark", Ends::Lf, Encoding::Utf16Le},
      {"UTF-16 BE with mark", Ends::CrLf, Encoding::Utf16Be},
      {"CR only", Ends::Cr, Encoding::Utf8},
      {"CR LF", Ends::CrLf, Encoding::Utf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ok = casedata::CheckDataFile(Encoded(valid, c.ends, c.encoding));
    EXPECT_TRUE(ok.ok) << ok.message;
    EXPECT_EQ(ok.root, "CaseInfo");
    // The canonical text is UTF-8 whatever the input was, so the umlaut can be sought as it stands
    // in this source.
    EXPECT_NE(ok.canonical.find("<Name>Lungenentzündung</Name>"), std::string::npos);

    const auto bad = casedata::CheckDataFile(Encoded(broken, c.ends, c.encoding));
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.line, 4) << bad.message;
    // Two spaces, <Name>, 16 letters and </Name> fill 31 columns; the bracket of <Difficulty> is
    // in 32 and its name starts in 33. The umlaut counts as one column although it takes two bytes
    // in UTF-8.
    EXPECT_EQ(bad.column, 33) << bad.message;
    EXPECT_NE(bad.message.find("'easy'"), std::string::npos) << bad.message;

    const auto other = casedata::CheckDataFile(Encoded(unknown, c.ends, c.encoding));
    EXPECT_FALSE(other.ok);
    // The root is reported even when it names no known kind. Its name starts in column 4, after
    // two spaces and the bracket.
    EXPECT_EQ(other.root, "Befund");
    EXPECT_EQ(other.line, 3) << other.message;
    EXPECT_EQ(other.column, 4) << other.message;
    EXPECT_NE(other.message.find("<Befund> names no data file"), std::string::npos) << other.message;
  }
}

}  // namespace
