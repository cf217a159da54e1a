#include <gtest/gtest.h>

#include <string>

#include "platform/core/Base64.h"
#include "platform/core/Sha1.h"

TEST(DigestTest, Sha1MatchesTheStandardVectors) {
  const struct {
    std::string input;
    const char* hex;
  } rows[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.input.substr(0, 8));
    std::string hex;
    for (std::uint8_t b : platform::Sha1(r.input)) {
      const char* digits = "0123456789abcdef";
      hex += digits[b >> 4];
      hex += digits[b & 15];
    }
    EXPECT_EQ(hex, r.hex);
  }
}

TEST(DigestTest, Base64IsTheStandardAlphabetWithPadding) {
  const struct {
    std::string input;
    const char* encoded;
  } rows[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
      {"foo", "Zm9v"},  {"foobar", "Zm9vYmFy"}, {std::string("\xfb\xff\xbf", 3), "+/+/"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.encoded);
    EXPECT_EQ(platform::Base64Encode(r.input), r.encoded);
  }
}
