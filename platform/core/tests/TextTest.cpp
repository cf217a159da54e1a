/*
 * Checks the text helpers: null texts, trimming of Unicode blanks, UTF-8 decoding and encoding,
 * splitting, and a comparison of bytes. Broken input is covered as well, where the helpers go on
 * with a fixed result instead of failing.
 */
#include "platform/core/Ascii.h"
#include "platform/core/Text.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(TextTest, NullTexts) {
  EXPECT_TRUE(IsNullOrEmpty(Str()));
  EXPECT_TRUE(IsNullOrEmpty(Str("")));
  EXPECT_FALSE(IsNullOrEmpty(Str(" ")));
  EXPECT_EQ(Concat("a", Str(), "b", Str("c"), 'd', std::string("e")), "abcde");
  EXPECT_EQ(TextOf(Str()), "");
  // A null text and an empty one are different to an ordinal comparison, although IsNullOrEmpty
  // accepts both and TextOf turns null into an empty text.
  EXPECT_FALSE(OrdinalEquals(Str(), Str("")));
}

TEST(TextTest, TrimsUnicodeBlanks) {
  struct Case {
    const char* in;
    const char* both;
    const char* start;
    const char* end;
  } cases[] = {
      {"  a b  ", "a b", "a b  ", "  a b"},
      {"\xC2\xA0x\xC2\xA0", "x", "x\xC2\xA0", "\xC2\xA0x"},              // no-break space
      {"\xE2\x80\x83y\xE3\x80\x80", "y", "y\xE3\x80\x80", "\xE2\x80\x83y"},  // em space, ideographic
      {"\t\r\n z \v\f", "z", "z \v\f", "\t\r\n z"},
      {"\xE2\x80\xAF" "m", "m", "m", "\xE2\x80\xAF" "m"},                  // narrow no-break space
      {"", "", "", ""},
      {" \xC2\xA0 ", "", "", ""},
      {"\xEF\xBB\xBFk", "\xEF\xBB\xBFk", "\xEF\xBB\xBFk", "\xEF\xBB\xBFk"},  // BOM is not blank
      {" \xFF ", "\xFF", "\xFF ", " \xFF"},                                   // broken bytes stay
      {"Übelkeit ", "Übelkeit", "Übelkeit ", "Übelkeit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Trim(c.in), c.both);
    EXPECT_EQ(TrimStart(c.in), c.start);
    EXPECT_EQ(TrimEnd(c.in), c.end);
  }
}

TEST(TextTest, Utf8DecodeRejectsBrokenSequences) {
  std::string s = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80";
  size_t pos = 0;
  EXPECT_EQ(DecodeUtf8(s, pos), U'a');
  EXPECT_EQ(DecodeUtf8(s, pos), U'ä');
  EXPECT_EQ(DecodeUtf8(s, pos), U'€');
  EXPECT_EQ(DecodeUtf8(s, pos), char32_t(0x1F600));
  // The four characters take 1, 2, 3 and 4 bytes, so the position must have moved by ten in all.
  EXPECT_EQ(pos, s.size());
  // An overlong form, an encoded surrogate, a sequence cut short and a lone continuation byte.
  // Each gives the replacement character and moves on by exactly one byte, so a loop over broken
  // text always ends and picks up again at the next byte.
  for (std::string bad : {"\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\x80"}) {
    size_t p = 0;
    EXPECT_EQ(DecodeUtf8(bad, p), char32_t(0xFFFD));
    EXPECT_EQ(p, 1u);
  }
  std::string out;
  AppendUtf8(out, U'ö');
  // A surrogate is not a character of its own and has no UTF-8 form, so the replacement character
  // is appended for it.
  AppendUtf8(out, char32_t(0xD800));
  EXPECT_EQ(out, "\xC3\xB6\xEF\xBF\xBD");
}

// A text with n separators gives n + 1 parts: two dots in a..b give three parts, and the empty
// text gives one empty part rather than none.
TEST(TextTest, SplitKeepsEmptyParts) {
  EXPECT_EQ(Split("a..b", '.'), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(Split("", '.'), (std::vector<std::string>{""}));
  EXPECT_EQ(Split(".", '.'), (std::vector<std::string>{"", ""}));
}

}  // namespace

// Every length around the word sizes, equal and differing at each position
// (first, last and every byte between), agrees with ==.
TEST(EqualBytesTest, AgreesWithEqualityForEveryLengthAndPosition) {
  for (std::size_t n = 0; n <= 20; ++n) {
    const std::string a(n, 'x');
    EXPECT_TRUE(platform::EqualBytes(a, std::string(n, 'x'))) << n;
    // The longer text begins with the same bytes, so only the length can tell the two apart.
    EXPECT_FALSE(platform::EqualBytes(a, std::string(n + 1, 'x'))) << n;
    for (std::size_t i = 0; i < n; ++i) {
      std::string b = a;
      b[i] = 'y';
      EXPECT_FALSE(platform::EqualBytes(a, b)) << n << " at " << i;
    }
  }
}
