/*
 * Pins down how an image forms its id, compares itself, hashes and prints, and how text is reduced
 * to ASCII for such ids. Ids depend on the current time and the local time zone, so the first test
 * fixes both before calculating any. Text that has nothing left after cleaning raises an
 * exception, seen both through an image name and directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "casedata/records/ImageInfo.h"
#include "casedata/records/StringToCleanASCII.h"
#include "content/archive/tests/ArchiveFixtures.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/WallClock.h"

using fixtures::Bytes;

namespace {

// Puts the machine's time zone to `zone` while it lives.
class ScopedTimeZone {
public:
  // Copies the old value before setenv, which may invalidate the pointer from getenv. tzset makes
  // the C library take up the change. The setting belongs to the whole process, so objects of this
  // type must end in reverse order of creation.
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) m_old = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (m_old.empty()) ::unsetenv("TZ");
    else ::setenv("TZ", m_old.c_str(), 1);
    ::tzset();
  }

private:
  std::string m_old;
};

// An empty name is not set at all, which gives the tests an image without a name rather than one
// with an empty name.
ImageInfo Image(std::string name, std::string_view bytes, Str id = {}) {
  ImageInfo i;
  if (!name.empty()) i.SetName(std::move(name));
  i.SetData(Bytes(bytes));
  i.SetID(std::move(id));
  return i;
}

// 2019-04-03 14:05:09 UTC.
platform::WallClock::TimePoint AprilThird() { return std::chrono::system_clock::from_time_t(1554300309); }

}  // namespace

TEST(ImageIdentityTest, CalculateIdJoinsNameLocalTimeAndTheCleanedDigest) {
  platform::ScopedWallClock clock(AprilThird());
  const struct {
    // POSIX zones count the offset from local time to UTC, so CET-1 is one hour ahead: 14:05:09
    // becomes 15:05:09 in the id.
    const char* zone;
    const char* name;
    const char* bytes;
    // Built as name, time, "_", digest, "_", name. Dots become underscores only in the leading
    // name, so ct.scan starts as ct_scan but ends unchanged, while non-ASCII letters vanish from
    // both. The digest loses its slashes but keeps "+" and "=".
    const char* id;
  } rows[] = {
      // Base64 of SHA-1("ekg") is 6VlQJ4o/Lur0ZJud/t2PHhsEv0c=: its slashes go.
      {"UTC0", "ct.scan", "ekg", "ct_scan20190403140509_6VlQJ4oLur0ZJudt2PHhsEv0c=_ct.scan"},
      {"CET-1", "ct.scan", "ekg", "ct_scan20190403150509_6VlQJ4oLur0ZJudt2PHhsEv0c=_ct.scan"},
      {"UTC0", "R\xC3\xB6ntgen", "abc", "Rntgen20190403140509_qZk+NkcGgWq6PiVxeFDCbJzQ2J0=_Rntgen"},
      {"UTC0", "Thorax", "abc", "Thorax20190403140509_qZk+NkcGgWq6PiVxeFDCbJzQ2J0=_Thorax"},
      {"UTC0", "", "abc", "FIX THIS!20190403140509_qZk+NkcGgWq6PiVxeFDCbJzQ2J0=_FIX THIS!"},
      {"UTC0", "a.b.c", "", "a_b_c20190403140509_2jmj7l5rSw0yVbvlWAYkKYBwk=_a.b.c"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.zone) + " " + r.name);
    ScopedTimeZone zone(r.zone);
    platform::TraceCapture trace;
    const ImageInfo image = Image(r.name, r.bytes);
    EXPECT_EQ(image.CalculateID(), r.id);
    EXPECT_FALSE(image.ID().has_value());  // nothing stored
    // A missing name does not stop the id: it is replaced by a placeholder and traced once, in a
    // different spelling from the one in the id.
    EXPECT_EQ(trace.Lines(), std::string(r.name).empty() ? std::vector<std::string>{"Fix this!"} : std::vector<std::string>{});
  }
  try {
    // Both letters are non-ASCII, so cleaning leaves no name to build an id from.
    Image("\xC3\xA4\xC3\xB6", "abc").CalculateID();
    ADD_FAILURE() << "formed an id";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.MessageText(), "XXXX");
  }
}

TEST(ImageIdentityTest, EqualityAndHashFollowTheBytesAlone) {
  const ImageInfo a = Image("Thorax", "RGB-bytes", "id1");
  const struct {
    const char* what;
    ImageInfo other;
    bool equal;
  } rows[] = {
      {"same bytes, other name and id", Image("Abdomen", "RGB-bytes", "id2"), true},
      {"last byte differs", Image("Thorax", "RGB-bytez", "id1"), false},
      {"shorter", Image("Thorax", "RGB-byte", "id1"), false},
      {"no bytes", Image("Thorax", "", "id1"), false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(a.Equals(&r.other), r.equal);
    // Checked from both sides, since equality has to be symmetric.
    EXPECT_EQ(r.other.Equals(&a), r.equal);
    // Equal images must share a hash; unequal ones may collide, so their hashes are not compared.
    if (r.equal) {
      EXPECT_EQ(a.GetHashCode(), r.other.GetHashCode());
    }
  }
  // Matches the nine bytes of "RGB-bytes". An image without data gives 1, not 0.
  EXPECT_EQ(a.GetHashCode(), 9);
  EXPECT_EQ(ImageInfo().GetHashCode(), 1);
  EXPECT_FALSE(a.Equals(nullptr));
  // One image never had its data set and the other was given none; the two count as equal.
  EXPECT_TRUE(ImageInfo().Equals(&rows[3].other));  // both without bytes
}

TEST(ImageIdentityTest, ToStringShowsNameAndReferenceCount) {
  ImageInfo i = Image("Thorax", "");
  i.SetReferenceCount(2);
  EXPECT_EQ(i.ToString(), "Thorax(2)");
  ImageInfo unnamed;
  // Unlike the id, the text form puts no placeholder where the name is missing.
  unnamed.SetReferenceCount(3);
  EXPECT_EQ(unnamed.ToString(), "(3)");
}

TEST(ImageIdentityTest, CleaningToAsciiDropsEveryOtherCharacter) {
  const struct {
    // The literal with the euro sign is split because a hex escape takes every hex digit that
    // follows: an "e" straight after \x9F would become part of it.
    const char* input;
    // Independent of whether cleaning raises: the empty input has no such characters and still
    // raises, because nothing remains.
    bool nonAscii;
    const char* cleaned;  // null: raises "XXXX"
  } rows[] = {
      {"Thorax p.a.", false, "Thorax p.a."},
      {"R\xC3\xB6ntgen", true, "Rntgen"},
      {"Gr\xC3\xB6\xC3\x9F" "e 1\xE2\x82\xAC", true, "Gre 1"},
      {"\xF0\x9F\x98\x80x", true, "x"},
      {"\xC3\xA4\xC3\xB6\xC3\xBC", true, nullptr},
      {"", false, nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.input);
    EXPECT_EQ(StringToCleanASCII::ContainsNonAsciiCharacters(r.input), r.nonAscii);
    if (r.cleaned) {
      EXPECT_EQ(StringToCleanASCII::RemoveSpecialCharacters(r.input), r.cleaned);
      continue;
    }
    try {
      StringToCleanASCII::RemoveSpecialCharacters(r.input);
      ADD_FAILURE() << "cleaned";
    } catch (const platform::Exception& e) {
      EXPECT_EQ(e.MessageText(), "XXXX");
    }
  }
}
