#include "platform/core/ZipArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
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

namespace {

// A byte pattern that deflates to several blocks: runs and noise.
ByteArray Mixed(std::size_t size, unsigned seed) {
  ByteArray out(size);
  for (std::size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    out[i] = static_cast<std::uint8_t>((i / 97) % 7 == 0 ? 'a' : ((seed >> 16) & 31) + (i % 13));
  }
  return out;
}

// The offset of the named entry's local header ("PK\3\4") or central
// directory record ("PK\1\2") in a written archive.
std::size_t HeaderOf(const ByteArray& zip, const std::string& name, bool central) {
  const std::uint8_t kind = central ? 1 : 3;
  const std::size_t nameAt = central ? 46 : 30;
  for (std::size_t i = 0; i + nameAt + name.size() <= zip.size(); ++i) {
    if (zip[i] != 'P' || zip[i + 1] != 'K' || zip[i + 2] != kind || zip[i + 3] != kind + 1) continue;
    if (std::equal(name.begin(), name.end(), zip.begin() + static_cast<std::ptrdiff_t>(i + nameAt))) return i;
  }
  throw std::runtime_error("no header for " + name);
}

std::uint32_t Get32(const ByteArray& b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}
void Set32(ByteArray& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The fields of an entry's headers that a damage changes.
enum class Field { Crc = 0, StoredSize = 1, Size = 2 };

// Changes a 32-bit field of the named entries in both headers.
void Patch(ByteArray& zip, std::initializer_list<const char*> names, Field field,
           std::uint32_t (*change)(std::uint32_t)) {
  for (const char* name : names) {
    const std::size_t local = HeaderOf(zip, name, false) + 14 + 4 * static_cast<int>(field);
    const std::size_t central = HeaderOf(zip, name, true) + 16 + 4 * static_cast<int>(field);
    Set32(zip, local, change(Get32(zip, local)));
    Set32(zip, central, change(Get32(zip, central)));
  }
}

// What one read of an entry gave: its bytes, or the error's class and text.
struct ReadOutcome {
  ByteArray bytes;
  std::string error;
};

ReadOutcome Whole(const ZipArchive& zip, const ZipArchive::Entry& e, platform::InflateBudget& budget) {
  ReadOutcome o;
  try {
    o.bytes = zip.Read(e, budget);
  } catch (const platform::InflateBudgetException& x) {
    o.error = "budget: " + x.MessageText();
  } catch (const platform::IOException& x) {
    o.error = "io: " + x.MessageText();
  }
  return o;
}

// The same through libzip's own stream, block by block.
ReadOutcome Streamed(const ZipArchive& zip, const ZipArchive::Entry& e, platform::InflateBudget& budget) {
  ReadOutcome o;
  try {
    zip.ReadTo(e, budget, [&](const std::uint8_t* data, std::size_t size) {
      o.bytes.insert(o.bytes.end(), data, data + size);
    });
  } catch (const platform::InflateBudgetException& x) {
    o.error = "budget: " + x.MessageText();
  } catch (const platform::IOException& x) {
    o.error = "io: " + x.MessageText();
  }
  if (!o.error.empty()) o.bytes.clear();
  return o;
}

}  // namespace

// Read inflates a stored or deflated entry in one pass of its own; libzip's
// stream (ReadTo) is the reference: the same bytes for sound entries, the
// same error for damaged ones, whatever the headers claim.
TEST(ZipArchiveTest, AWholeReadGivesWhatTheStreamGives) {
  ZipWriter w;
  w.Add("text", B("Der Patient klagt über Atemnot."));
  w.Add("mixed", Mixed(300000, 7));
  w.Add("zeros", ByteArray(std::size_t{1} << 20, 0));
  w.Add("stored", Mixed(40000, 9), true);
  w.Add("empty", B(""));
  const ByteArray sound = w.Finish();
  const std::size_t mixedAt = HeaderOf(sound, "mixed", false) + 30 + 5;  // its first stored byte
  constexpr std::uint64_t kAll = platform::InflateBudget::kDefaultBytes;
  const struct {
    const char* what;
    std::function<void(ByteArray&)> damage;
    std::uint64_t budget;
    int failures;  // entries whose read fails (a stored entry's sizes must agree)
  } rows[] = {
      {"sound", [](ByteArray&) {}, kAll, 0},
      {"sound, budget ends inside an entry", [](ByteArray&) {}, 200000, 2},
      {"deflate data flipped", [&](ByteArray& z) { z[mixedAt + 9000] ^= 0x55; }, kAll, 1},
      {"deflate data flipped early", [&](ByteArray& z) { z[mixedAt + 3] ^= 0xFF; }, kAll, 1},
      {"stored data flipped", [](ByteArray& z) { z[HeaderOf(z, "stored", false) + 30 + 6 + 100] ^= 1; }, kAll, 1},
      {"CRCs wrong",
       [](ByteArray& z) { Patch(z, {"text", "mixed", "stored", "empty"}, Field::Crc, [](std::uint32_t v) { return v ^ 1u; }); },
       kAll, 3},
      {"sizes stated too small",
       [](ByteArray& z) { Patch(z, {"text", "mixed", "zeros", "stored"}, Field::Size, [](std::uint32_t v) { return v / 3; }); },
       kAll, 1},
      {"sizes stated too large",
       [](ByteArray& z) {
         Patch(z, {"text", "mixed", "zeros", "stored", "empty"}, Field::Size, [](std::uint32_t v) { return v * 2 + 5; });
       },
       kAll, 1},
      {"stored sizes cut",
       [](ByteArray& z) { Patch(z, {"mixed", "zeros", "stored"}, Field::StoredSize, [](std::uint32_t v) { return v / 2; }); },
       kAll, 3},
  };
  for (const auto& r : rows) {
    ByteArray bytes = sound;
    r.damage(bytes);
    const ZipArchive zip = ZipArchive::OpenBytes(bytes, "fall.kxc");
    int failures = 0;
    for (const auto& e : zip.Entries()) {
      SCOPED_TRACE(std::string(r.what) + ": " + e.name);
      platform::InflateBudget a(r.budget), b(r.budget);
      const ReadOutcome whole = Whole(zip, e, a);
      const ReadOutcome streamed = Streamed(zip, e, b);
      EXPECT_EQ(whole.error, streamed.error);
      EXPECT_TRUE(whole.bytes == streamed.bytes);
      if (whole.error.empty()) {
        EXPECT_EQ(a.Used(), whole.bytes.size());
      }
      EXPECT_LE(a.Used(), r.budget);
      failures += !whole.error.empty();
    }
    EXPECT_EQ(failures, r.failures) << r.what;
  }
}
