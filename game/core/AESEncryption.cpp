#include "game/core/AESEncryption.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <vector>

namespace {

constexpr int kBlock = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const EVP_CIPHER* CipherFor(std::string_view key) {
  switch (key.size()) {
    case 16: return EVP_aes_128_cbc();
    case 24: return EVP_aes_192_cbc();
    case 32: return EVP_aes_256_cbc();
    default: throw CryptographicException("Specified key is not a valid size for this algorithm.");
  }
}

std::string Base64Encode(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The bytes of standard, padded Base64. The decoder of the library accepts
// blanks and cuts nothing off for padding, so the form is checked here first.
std::string Base64Decode(std::string_view text) {
  const auto invalid = [] {
    throw platform::FormatException(
        "The input is not a valid Base-64 string as it contains a non-base 64 character, more than two padding "
        "characters, or an illegal character among the padding characters.");
  };
  if (text.size() % 4 != 0) invalid();
  std::size_t padding = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '=') {
      if (i + 2 < text.size()) invalid();
      ++padding;
    } else if (!IsBase64Char(c) || padding > 0) {
      invalid();
    }
  }
  std::string out(text.size() / 4 * 3, '\0');
  const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
  if (written < 0) invalid();
  out.resize(static_cast<std::size_t>(written) - padding);
  return out;
}

// Runs the cipher over input in one direction; every failure of the library
// becomes one CryptographicException.
std::string Run(bool encrypt, std::string_view key, const unsigned char* iv, std::string_view input) {
  const EVP_CIPHER* cipher = CipherFor(key);
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!context) throw CryptographicException("The cipher could not be created.");
  const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
  if (EVP_CipherInit_ex(context.get(), cipher, nullptr, keyBytes, iv, encrypt ? 1 : 0) != 1)
    throw CryptographicException("The cipher could not be initialised.");
  std::string out(input.size() + kBlock, '\0');
  int length = 0;
  if (EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                       reinterpret_cast<const unsigned char*>(input.data()), static_cast<int>(input.size())) != 1)
    throw CryptographicException("The cipher failed.");
  int last = 0;
  if (EVP_CipherFinal_ex(context.get(), reinterpret_cast<unsigned char*>(out.data()) + length, &last) != 1)
    throw CryptographicException("Padding is invalid and cannot be removed.");
  out.resize(static_cast<std::size_t>(length + last));
  return out;
}

}  // namespace

std::string AESEncryption::EncryptString(std::string_view text, std::string_view keyString) {
  CipherFor(keyString);
  unsigned char iv[kBlock];
  if (RAND_bytes(iv, kBlock) != 1) throw CryptographicException("No random initialisation vector was available.");
  std::string bytes(reinterpret_cast<const char*>(iv), kBlock);
  bytes += Run(true, keyString, iv, text);
  return Base64Encode(bytes);
}

std::string AESEncryption::DecryptString(std::string_view cipherText, std::string_view keyString) {
  const std::string bytes = Base64Decode(cipherText);
  if (bytes.size() < kBlock) throw CryptographicException("The input is shorter than the initialisation vector.");
  const auto* iv = reinterpret_cast<const unsigned char*>(bytes.data());
  std::string text = Run(false, keyString, iv, std::string_view(bytes).substr(kBlock));
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return text;
}
