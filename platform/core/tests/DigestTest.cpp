/*
 * Checks the SHA-1, Base64 and gzip helpers against known results and against damaged input.
 * Strict Base64 answers bad text with an empty optional, while gzip throws a FormatException whose
 * message tells what is wrong with the data.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Base64.h"
#include "platform/core/Gzip.h"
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
    // One input is a million characters long, so the trace shows just its start.
    SCOPED_TRACE(r.input.substr(0, 8));
    std::string hex;
    for (std::uint8_t b : platform::Sha1(r.input)) {
      const char* digits = "0123456789abcdef";
      // The high half of the byte comes first: 0xDA gives "d", then "a".
      hex += digits[b >> 4];
      hex += digits[b & 15];
    }
    EXPECT_EQ(hex, r.hex);
  }
}

TEST(DigestTest, Base64IsTheStandardAlphabetWithPadding) {
  // The bytes of the last row split into the six-bit values 62, 63, 62, 63, which reach the
  // alphabet's last two symbols, + and /.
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
    EXPECT_EQ(platform::Base64DecodeStrict(r.encoded), r.input);
  }
}

TEST(DigestTest, StrictBase64RefusesEverythingButCanonicalText) {
  // The unused bits before the padding count too: "Zh==" would decode to "f" just as "Zg==" does,
  // but its leftover bits are not zero. "Zm9=" fails for the same reason.
  for (const char* text : {"Zg=", "Zg", "Zg==Zg==", "Z===", "Zm9v\n", "Zm9v YmFy", "Zh==", "Zm9=", "Zm-v", "=Zm9",
                           "Zm=v"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(platform::Base64DecodeStrict(text), std::nullopt);
  }
}

TEST(DigestTest, GzipInflatesOnlyToTheExactStatedSize) {
  const std::string text = "Aufnahme: Thoraxschmerz seit 2 Stunden, ausstrahlend in den linken Arm.";
  const std::string gzip = platform::GzipCompress(text);
  EXPECT_EQ(static_cast<unsigned char>(gzip[0]), 0x1F);
  EXPECT_EQ(platform::GzipDecompressExact(gzip, text.size()), text);
  std::string crc = gzip;
  // A gzip stream ends with a four-byte CRC-32 and a four-byte length, so this flips a bit in the
  // checksum and leaves the compressed data intact.
  crc[crc.size() - 8] ^= 1;
  struct Case {
    const char* name;
    std::string gzip;
    std::size_t size;
    const char* error;  // the message names what is wrong
  };
  // Cutting the last byte harms only the trailer, not the text, and still counts as truncated. So
  // does an empty input, even with a stated size of 0.
  const Case cases[] = {
      {"shorter than stated", gzip, text.size() + 1, "The compressed data is shorter than its stated length."},
      // One byte over fills the spare byte and ends the stream; more stops
      // the inflate before the end.
      {"one byte longer than stated", gzip, text.size() - 1, "The compressed data is longer than its stated length."},
      {"far longer than stated", gzip, text.size() / 2, "The compressed data is longer than its stated length."},
      {"nothing allowed", gzip, 0, "The compressed data is longer than its stated length."},
      {"truncated", gzip.substr(0, gzip.size() - 1), text.size(), "The compressed data is truncated."},
      {"wrong checksum", crc, text.size(), "The compressed data is corrupt."},
      {"trailing bytes", gzip + '\0', text.size(), "Data follows the end of the compressed stream."},
      {"not gzip", text, text.size(), "The compressed data is corrupt."},
      {"empty", "", 0, "The compressed data is truncated."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      platform::GzipDecompressExact(c.gzip, c.size);
      // ADD_FAILURE does not leave the function, so the remaining rows still run.
      ADD_FAILURE() << "inflated";
    } catch (const platform::FormatException& e) {
      EXPECT_EQ(e.MessageText(), c.error);
    }
  }
}
