/*
 * Tests three independent helpers: a check that no element of a sequence matches, a vector type
 * that converts from and to the engine's, and AES text encryption. The encryption tests mostly
 * make their cipher text on the spot and decrypt it again, since its bytes change with each call.
 */
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <vector>

#include "game/core/AESEncryption.h"
#include "game/core/LinqExt.h"
#include "game/core/SerializableVector3.h"
#include "platform/core/Exception.h"

namespace {

// Turns a missing-argument error into the parameter's name so that it can be compared as text.
// Other exceptions pass through and fail the test; the two bracketed texts tell an exception
// without a name from a call that returned.
std::string ParamOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const platform::ArgumentNullException& e) {
    return e.ParamName().value_or("<none>");
  }
  return "<no error>";
}

TEST(LinqExtTest, NoneOverSequences) {
  const std::vector<int> empty;
  const std::vector<int> values{3, 8, 12, 5};
  struct Row {
    const char* name;
    const std::vector<int>* source;
    int above;  // predicate: element > above
    bool expected;
    int readUpTo;  // elements the predicate sees
  };
  // In {3, 8, 12, 5} with above = 7, the element 3 fails and 8 matches, so the answer is false
  // after two calls. With above = 20 all four have to be read.
  const Row rows[] = {
      {"empty", &empty, 0, true, 0},
      {"no element matches", &values, 20, true, 4},
      {"stops at the first match", &values, 7, false, 2},
      {"first element matches", &values, 0, false, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    int seen = 0;
    // The comma operator counts the call first and then yields the comparison as the result.
    EXPECT_EQ(LinqExt::None(row.source, [&](int v) { return ++seen, v > row.above; }), row.expected);
    EXPECT_EQ(seen, row.readUpTo);
    EXPECT_EQ(LinqExt::None(row.source), row.source->empty());
  }
  EXPECT_TRUE(LinqExt::None(std::list<std::string>{}));
}

TEST(LinqExtTest, MissingArgumentsNameTheParameter) {
  const std::vector<int>* none = nullptr;
  const std::vector<int> values{1};
  // An empty std::function and a null function pointer both count as a missing predicate. Calling
  // the former would throw std::bad_function_call instead of naming the parameter.
  const std::function<bool(int)> noPredicate;
  bool (*nullPointer)(int) = nullptr;
  EXPECT_EQ(ParamOf([&] { LinqExt::None(none); }), "source");
  EXPECT_EQ(ParamOf([&] { LinqExt::None(none, [](int) { return true; }); }), "source");
  // The sequence is checked first.
  EXPECT_EQ(ParamOf([&] { LinqExt::None(none, noPredicate); }), "source");
  EXPECT_EQ(ParamOf([&] { LinqExt::None(&values, noPredicate); }), "predicate");
  EXPECT_EQ(ParamOf([&] { LinqExt::None(values, nullPointer); }), "predicate");
}

TEST(SerializableVector3Test, CopiesTheThreeFields) {
  const SerializableVector3 zero;
  EXPECT_EQ(zero.x + zero.y + zero.z, 0.0f);
  // Three different values expose swapped fields, and all are exact in binary, so comparing floats
  // with == is sound.
  const SerializableVector3 v(platform::engine::Vector3(1.5f, -2.0f, 0.25f));
  EXPECT_EQ(v.x, 1.5f);
  EXPECT_EQ(v.y, -2.0f);
  EXPECT_EQ(v.z, 0.25f);
  const auto back = v.ToVector3();
  EXPECT_EQ(back.x, 1.5f);
  EXPECT_EQ(back.y, -2.0f);
  EXPECT_EQ(back.z, 0.25f);
}

const std::string kKey16 = "0123456789abcdef";

// The texts differ because each call uses a new initialisation vector. Both still decrypt because
// the vector travels in front of the cipher blocks.
TEST(AESEncryptionTest, SameTextTwiceGivesTwoCipherTextsThatBothDecrypt) {
  const std::string text = "Befund: Röntgen Thorax unauffällig";
  const std::string a = AESEncryption::EncryptString(text, kKey16);
  const std::string b = AESEncryption::EncryptString(text, kKey16);
  EXPECT_NE(a, b);
  EXPECT_EQ(AESEncryption::DecryptString(a, kKey16), text);
  EXPECT_EQ(AESEncryption::DecryptString(b, kKey16), text);
}

// 16 bytes of vector and 16 of padding make 32. Base64 writes four characters for each started
// group of three bytes, so 11 groups give 44, and the last group holds two bytes, hence one "=".
TEST(AESEncryptionTest, EmptyTextGivesVectorAndOnePaddingBlock) {
  const std::string cipher = AESEncryption::EncryptString("", kKey16);
  EXPECT_EQ(cipher.size(), 44u);  // Base64 of 32 bytes
  EXPECT_TRUE(cipher.ends_with("="));
  EXPECT_EQ(AESEncryption::DecryptString(cipher, kKey16), "");
}

TEST(AESEncryptionTest, KeyLengths) {
  struct Row {
    std::string key;
    bool accepted;
  };
  const Row rows[] = {
      {std::string(16, 'k'), true}, {std::string(24, 'k'), true}, {std::string(32, 'k'), true},
      {std::string(15, 'k'), false}, {std::string(17, 'k'), false}, {"", false},
      // Ten characters, but 16 bytes of UTF-8.
      {"ÄÖÜäöüabcd", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key.size());
    if (row.accepted) {
      EXPECT_EQ(AESEncryption::DecryptString(AESEncryption::EncryptString("Puls 88", row.key), row.key), "Puls 88");
    } else {
      EXPECT_THROW(AESEncryption::EncryptString("Puls 88", row.key), CryptographicException);
      // The text is encrypted with a valid key, so only the key given to DecryptString can cause
      // the failure.
      EXPECT_THROW(AESEncryption::DecryptString(AESEncryption::EncryptString("x", kKey16), row.key),
                   CryptographicException);
    }
  }
}

TEST(AESEncryptionTest, DamagedInputFails) {
  const std::string cipher = AESEncryption::EncryptString("Puls 88", kKey16);
  EXPECT_THROW(AESEncryption::DecryptString("kein Base64!", kKey16), platform::FormatException);
  // Seven bytes of text give 44 characters; without the first, 43 remain, which is no multiple of
  // four.
  EXPECT_THROW(AESEncryption::DecryptString(cipher.substr(1), kKey16), platform::FormatException);
  // 20 characters decode without error, but 15 bytes are fewer than the 16 of the vector.
  EXPECT_THROW(AESEncryption::DecryptString("AAAAAAAAAAAAAAAAAAAA", kKey16), CryptographicException);  // 15 bytes
  // The vector alone, without a cipher block, has no padding to remove.
  EXPECT_THROW(AESEncryption::DecryptString(cipher.substr(0, 22) + "==", kKey16), CryptographicException);
}

}  // namespace
