/*
 * Runs the archive check over small archives built in memory and one shipped case, and compares
 * the formatted error text. An error path joins the outer file, the nested archive and the entry
 * with "!", and broken XML adds a position. The second test feeds the picture layout reader
 * directly with headers that do and do not fit their data.
 */
#include "content/archive/CaseArchiveCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "casedata/base/KovantException.h"
#include "content/archive/ImageEntry.h"
#include "content/archive/tests/ArchiveFixtures.h"
#include "platform/testing/FileText.h"

using namespace fixtures;

TEST(CaseArchiveCheckTest, TheFirstErrorNamesEntryInnerArchiveAndPosition) {
  const std::string shipped = platform::testing::FileText((Assets() / "CaseFiles" / "Pneumonie.kxc").string());
  const platform::ByteArray good(shipped.begin(), shipped.end());
  // A 2 x 2 picture is 8 header bytes and 12 pixel bytes; dropping the last byte leaves the 11
  // that the report must name.
  auto bad = Picture(2, 2);
  bad.resize(bad.size() - 1);
  // The wrong end tag stands on the second line, hence ":2:" in the expected text. The rows using
  // it compare only the start of the report and ask for a column above 0.
  const auto brokenXml = Bytes("<StateMachineData>\n  <Name>M</Nam>\n</StateMachineData>");
  const struct {
    const char* what;
    const char* file;
    platform::ByteArray bytes;
    const char* report;  // null: fine
    bool positioned = false;
  } rows[] = {
      {"the shipped case", "CaseFiles/Pneumonie.kxc", good, nullptr},
      {"zero bytes", "CaseFiles/Leer.kxc", {}, "CaseFiles/Leer.kxc: Not a zip archive"},
      {"nested XML broken", "F.kxc", Zip({{"case.dat", CaseXml()}, {"M.kcf", Zip({{"data.kcd", brokenXml}})}}),
       "F.kxc!M.kcf!data.kcd:2:", true},
      {"nested picture missing", "F.kxc", Zip({{"M.kcf", Zip({{"data.kcd", MachineXml("M", {"ekg"})}})}}),
       "F.kxc!M.kcf!Images/ekg: Could not find image Images/ekg in the zip"},
      {"nested not a zip", "F.kxc", Zip({{"case.info", InfoXml("C")}, {"M.kcf", Bytes("PK")}}), "F.kxc!M.kcf: Not a zip archive"},
      {"outer picture without size", "F.kxc", Zip({{"case.dat", CaseXml({"a"})}, {"Images/a.raw", Picture(0, 1)}}),
       "F.kxc!Images/a: The picture [a] has the size 0 x 1; width and height must be positive."},
      {"outer picture cut short", "F.kxc", Zip({{"Images/a", bad}, {"case.dat", CaseXml({"a"})}}),
       "F.kxc!Images/a: The picture [a] of 2 x 2 pixels needs 12 pixel bytes but holds 11."},
      {"machine archive alone", "Substates/M.kcf", Zip({{"data.kcd", brokenXml}}), "Substates/M.kcf!data.kcd:2:", true},
      {"machine archive fine", "Substates/M.kcf", Zip({{"data.kcd", MachineXml("M", {"e"})}, {"Images/e", Picture(1, 1)}}), nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(content::IsArchiveFile(r.file));
    // The flag tells the check that the outermost archive is itself a state machine, which these
    // rows mark by the .kcf ending.
    const auto report = content::CheckCaseArchive(r.bytes, std::string_view(r.file).ends_with(".kcf"));
    EXPECT_EQ(report.ok, r.report == nullptr);
    if (!r.report) continue;
    const std::string text = content::FormatArchiveError(r.file, report);
    if (r.positioned) {
      EXPECT_TRUE(text.starts_with(r.report)) << text;
      EXPECT_GT(report.column, 0);
    } else {
      EXPECT_EQ(text, r.report);
    }
  }
  EXPECT_FALSE(content::IsArchiveFile("case.dat"));
}

TEST(CaseArchiveCheckTest, PictureLayoutIsCheckedBeforeAnyPixel) {
  // Writes any width and height, low byte first, over a real picture resized to 8 + pixels bytes,
  // so that the stated size and the data can disagree.
  auto header = [](std::uint32_t w, std::uint32_t h, std::size_t pixels) {
    platform::ByteArray b = Picture(1, 1);
    b.resize(8 + pixels);
    for (int i = 0; i < 4; ++i) {
      b[i] = static_cast<std::uint8_t>(w >> (8 * i));
      b[4 + i] = static_cast<std::uint8_t>(h >> (8 * i));
    }
    return b;
  };
  const struct {
    const char* what;
    platform::ByteArray data;
    std::size_t pixelBytes;  // 0: refused
  } rows[] = {
      {"2 x 1", Picture(2, 1), 6},
      {"trailing bytes", header(1, 1, 5), 3},
      {"header only", header(1, 1, 0), 0},
      {"shorter than the header", Bytes("1234567"), 0},
      {"negative width", header(0xFFFFFFFFu, 1, 3), 0},
      {"zero height", header(1, 0, 3), 0},
      {"huge", header(0x7FFFFFFFu, 0x7FFFFFFFu, 3), 0},
  };
  // Bytes beyond the stated size are allowed: 1 x 1 with 5 pixel bytes gives 3. The width
  // 0xFFFFFFFF is -1 as a signed 32-bit number, and the huge row would need about 1.38e19 bytes,
  // more than a signed 64-bit number holds.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.pixelBytes) {
      const auto layout = content::ReadImageLayout(r.data, "x");
      EXPECT_EQ(layout.pixelOffset, 8u);
      EXPECT_EQ(layout.pixelBytes, r.pixelBytes);
    } else {
      EXPECT_THROW(content::ReadImageLayout(r.data, "x"), KovantException);
    }
  }
}
