#include "platform/core/ZipArchive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/testing/ZipBomb.h"

using platform::ByteArray;
using platform::ZipArchive;
using platform::ZipWriter;

namespace {

ByteArray B(std::string_view s) { return ByteArray(s.begin(), s.end()); }
std::string S(const ByteArray& b) { return std::string(b.begin(), b.end()); }

ByteArray Sample() {
  ZipWriter w;
  w.Add("z.txt", B("last letter"));
  w.Add("Images\\Thorax", B(std::string(5000, 'x')));
  w.Add("a/b.dat", B(""), false);
  w.Add("stored", B("kept as is"), true);
  return w.Finish();
}

}  // namespace

TEST(ZipArchiveTest, EntriesKeepTheWrittenOrderAndContent) {
  ZipArchive zip = ZipArchive::OpenBytes(Sample());
  const struct {
    const char* name;
    const char* clean;
    std::string content;
    std::uint16_t method;
  } rows[] = {
      {"z.txt", "z.txt", "last letter", 8},
      {"Images\\Thorax", "Images/Thorax", std::string(5000, 'x'), 8},
      {"a/b.dat", "a/b.dat", "", 0},
      {"stored", "stored", "kept as is", 0},
  };
  ASSERT_EQ(zip.Entries().size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    const auto& e = zip.Entries()[i];
    EXPECT_EQ(e.name, rows[i].name);
    EXPECT_EQ(e.cleanName, rows[i].clean);
    EXPECT_EQ(e.method, rows[i].method);
    EXPECT_EQ(e.size, rows[i].content.size());
    EXPECT_EQ(S(zip.Read(e)), rows[i].content);
  }
}

TEST(ZipArchiveTest, LookupCleansNamesAndIgnoresCaseOnlyWhenAsked) {
  ZipWriter w;
  w.Add("Images/Roe", B("upper"));
  w.Add("images/roe", B("lower"));
  w.Add("Data.KCD", B("d"));
  ZipArchive zip = ZipArchive::OpenBytes(w.Finish(), "x.kxc");
  EXPECT_EQ(zip.Name(), "x.kxc");
  const struct {
    const char* query;
    bool ignoreCase;
    const char* found;  // content, or null for none
  } rows[] = {
      {"Images/Roe", false, "upper"},   {"images/roe", true, "lower"},  // an exact match wins
      {"IMAGES/ROE", true, "upper"},    {"IMAGES/ROE", false, nullptr},
      {"Images\\Roe", false, "upper"},  {"/Images/Roe", false, "upper"},
      {"C:\\Images\\Roe", false, "upper"}, {"data.kcd", true, "d"},
      {"data.kcd", false, nullptr},     {"Images/Ro", true, nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.query) + (r.ignoreCase ? " (any case)" : ""));
    const ZipArchive::Entry* e = zip.Find(r.query, r.ignoreCase);
    if (!r.found) {
      EXPECT_EQ(e, nullptr);
      continue;
    }
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(S(zip.Read(*e)), r.found);
  }
}

TEST(ZipArchiveTest, NestedArchivesOpenFromTheBytesOfAnEntry) {
  ZipWriter inner;
  inner.Add("data.kcd", B("<StateMachineData />"));
  ZipWriter outer;
  outer.Add("Main.kcf", inner.Finish());
  ZipArchive zip = ZipArchive::OpenBytes(outer.Finish());
  ZipArchive nested = ZipArchive::OpenBytes(zip.Read(zip.Entries().at(0)));
  ASSERT_NE(nested.Find("data.kcd", false), nullptr);
  EXPECT_EQ(S(nested.Read(*nested.Find("data.kcd", false))), "<StateMachineData />");
}

TEST(ZipArchiveTest, WritingIsDeterministicWithTheFixedTimeStamp) {
  const ByteArray a = Sample();
  EXPECT_EQ(a, Sample());
  // Local header of the first entry: "PK\3\4", then modification time and
  // date at offsets 10 and 12 (1980-01-01 00:00), no extra field (28).
  ASSERT_GT(a.size(), 30u);
  EXPECT_EQ(S(ByteArray(a.begin(), a.begin() + 4)), std::string("PK\x03\x04"));
  EXPECT_EQ(a[10] | (a[11] << 8), 0);
  EXPECT_EQ(a[12] | (a[13] << 8), 0x21);
  EXPECT_EQ(a[28] | (a[29] << 8), 0);
  EXPECT_TRUE(ZipArchive::OpenBytes(ZipWriter().Finish()).Entries().empty());
  ZipWriter twice;
  twice.Add("x", B("1"));
  EXPECT_THROW(twice.Add("x", B("2")), platform::ArgumentException);
}

TEST(ZipArchiveTest, InputThatIsNoArchiveOrIsDamagedFails) {
  const ByteArray sample = Sample();
  const struct {
    const char* what;
    ByteArray bytes;
    const char* message;
  } rows[] = {
      {"zero bytes", {}, "Not a zip archive"},
      {"text", B("<CaseData />"), "Not a zip archive"},
      {"cut in half", ByteArray(sample.begin(), sample.begin() + 40), "Not a zip archive"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    try {
      ZipArchive::OpenBytes(r.bytes);
      ADD_FAILURE() << "opened";
    } catch (const platform::IOException& e) {
      EXPECT_EQ(e.MessageText(), r.message);
    }
  }
  // A flipped byte inside the stored data of an entry breaks its CRC.
  ZipWriter w;
  w.Add("stored", B("kept as is"), true);
  ByteArray bytes = w.Finish();
  bytes[30 + 6 + 2] ^= 0x20;  // header, name "stored", third data byte
  ZipArchive zip = ZipArchive::OpenBytes(bytes);
  EXPECT_THROW(zip.Read(zip.Entries().at(0)), platform::IOException);
  EXPECT_THROW(ZipArchive::OpenFile("no/such/file.kxc"), platform::IOException);
}

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// What a read of the bomb's entry gave: the bytes it handed out, what it
// took from the budget, and its error ("" when it read).
struct Outcome {
  std::uint64_t bytes = 0;
  bool allZero = true;
  std::uint64_t used = 0;
  std::string error;
};

Outcome ReadBomb(const ByteArray& archive, std::uint64_t budget, bool streamed) {
  const ZipArchive zip = ZipArchive::OpenBytes(archive, "bomb.zip");
  platform::InflateBudget left(budget);
  Outcome o;
  try {
    if (streamed) {
      zip.ReadTo(zip.Entries().back(), left, [&](const std::uint8_t* data, std::size_t size) {
        o.bytes += size;
        for (std::size_t i = 0; i < size; ++i) o.allZero = o.allZero && data[i] == 0;
      });
    } else {
      const ByteArray bytes = zip.Read(zip.Entries().back(), left);
      o.bytes = bytes.size();
      for (std::uint8_t b : bytes) o.allZero = o.allZero && b == 0;
    }
  } catch (const platform::InflateBudgetException& e) {
    o.error = e.MessageText();
  }
  o.used = left.Used();
  return o;
}

}  // namespace

TEST(ZipArchiveTest, AReadStopsAtTheBudgetWhateverTheEntryClaims) {
  const ByteArray honest = platform::testing::ZipBomb({}, "Images/bomb", 8);
  const ByteArray lying = platform::testing::ZipBomb({}, "Images/bomb", 8, 1000);
  ASSERT_LT(honest.size(), 16384u);
  const std::string refused = "The entry Images/bomb of the zipbomb.zip inflates past 4 MiB, the budget of one read.";
  const struct {
    const char* what;
    const ByteArray& archive;
    std::uint64_t budget;
    std::uint64_t bytes;     // handed out in full when there is no error
    std::uint64_t maxUsed;   // taken from the budget at most
    bool fails;
  } rows[] = {
      // The stated size is checked before anything is inflated.
      {"stated size within the budget", honest, 8 * kMiB, 8 * kMiB, 8 * kMiB, false},
      {"stated size past the budget", honest, 4 * kMiB, 0, 0, true},
      // A stated size of 1000 bytes is not trusted: the read grows past it
      // and stops where the output passes the budget.
      {"more than stated, within the budget", lying, 8 * kMiB, 8 * kMiB, 8 * kMiB, false},
      {"more than stated, past the budget", lying, 4 * kMiB, 0, 4 * kMiB, true},
  };
  for (const auto& r : rows) {
    for (const bool streamed : {false, true}) {
      SCOPED_TRACE(std::string(r.what) + (streamed ? " (streamed)" : ""));
      const Outcome o = ReadBomb(r.archive, r.budget, streamed);
      EXPECT_LE(o.used, r.maxUsed);
      if (r.fails) {
        EXPECT_EQ(o.error, refused);
        EXPECT_LE(o.bytes, 4 * kMiB);
        continue;
      }
      EXPECT_EQ(o.error, "");
      EXPECT_EQ(o.bytes, r.bytes);
      EXPECT_EQ(o.used, r.bytes);
      EXPECT_TRUE(o.allZero);
    }
  }
}

TEST(ZipArchiveTest, OneBudgetCountsEveryReadThatTakesFromIt) {
  ZipWriter w;
  w.Add("a", ByteArray(3000, 'a'));
  w.Add("b", ByteArray(3000, 'b'));
  const ZipArchive zip = ZipArchive::OpenBytes(w.Finish());
  platform::InflateBudget budget(5000);
  EXPECT_EQ(zip.Read(zip.Entries()[0], budget).size(), 3000u);
  EXPECT_EQ(budget.Remaining(), 2000u);
  EXPECT_THROW(zip.Read(zip.Entries()[1], budget), platform::InflateBudgetException);
  EXPECT_EQ(budget.Used(), 3000u);  // refused before inflating: nothing taken
  // A read without a budget of its own has the default one.
  EXPECT_EQ(zip.Read(zip.Entries()[1]).size(), 3000u);
  EXPECT_EQ(platform::BudgetText(platform::InflateBudget::kDefaultBytes), "512 MiB");
  EXPECT_EQ(platform::BudgetText(5000), "5000 bytes");
}
