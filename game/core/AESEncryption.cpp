/*
 * Enciphers and deciphers texts with OpenSSL's EVP interface. Both public calls go through Run,
 * which takes the direction as a flag and makes and frees its own cipher context, so no state
 * survives a call. The vector travels in front of the cipher bytes, so reading a text back needs
 * only the same key.
 */
#include "game/core/AESEncryption.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "platform/core/detail/XmlScalarText.h"

namespace {

constexpr int kBlock = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The length in bytes alone picks the AES variant; a key text with non-ASCII characters counts
// more bytes than characters.
const EVP_CIPHER* CipherFor(std::string_view key) {
  switch (key.size()) {
    case 16: return EVP_aes_128_cbc();
    case 24: return EVP_aes_192_cbc();
    case 32: return EVP_aes_256_cbc();
    default: throw CryptographicException("Specified key is not a valid size for this algorithm.");
  }
}

// The project's one Base64 (standard alphabet, "=" padding; blanks and line
// breaks between groups are skipped when reading).
std::string Base64Encode(const std::string& bytes) {
  std::string out;
  platform::xmltext::AppendBase64(out, platform::ByteArray(bytes.begin(), bytes.end()));
  return out;
}

std::string Base64Decode(std::string_view text) {
  platform::ByteArray bytes;
  if (!platform::xmltext::ParseBase64(text, bytes))
    throw platform::FormatException(
        "The input is not a valid Base-64 string as it contains a non-base 64 character, more than two padding "
        "characters, or an illegal character among the padding characters.");
  return std::string(bytes.begin(), bytes.end());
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
  // Padding adds 1 to 16 bytes when enciphering, so one extra block is always enough: 5 bytes
  // become 16, and 16 become 32.
  std::string out(input.size() + kBlock, '\0');
  int length = 0;
  if (EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                       reinterpret_cast<const unsigned char*>(input.data()), static_cast<int>(input.size())) != 1)
    throw CryptographicException("The cipher failed.");
  int last = 0;
  // Final writes behind the bytes Update has already delivered, hence the offset. When
  // deciphering, it checks and strips the padding.
  if (EVP_CipherFinal_ex(context.get(), reinterpret_cast<unsigned char*>(out.data()) + length, &last) != 1)
    throw CryptographicException("Padding is invalid and cannot be removed.");
  out.resize(static_cast<std::size_t>(length + last));
  return out;
}

}  // namespace

std::string AESEncryption::EncryptString(std::string_view text, std::string_view keyString) {
  // Called only for its exception, so that a bad key length fails before random bytes are drawn.
  CipherFor(keyString);
  unsigned char iv[kBlock];
  if (RAND_bytes(iv, kBlock) != 1) throw CryptographicException("No random initialisation vector was available.");
  std::string bytes(reinterpret_cast<const char*>(iv), kBlock);
  // A 5-byte text gives 16 + 16 = 32 bytes here, which is 44 Base64 characters.
  bytes += Run(true, keyString, iv, text);
  return Base64Encode(bytes);
}

std::string AESEncryption::DecryptString(std::string_view cipherText, std::string_view keyString) {
  const std::string bytes = Base64Decode(cipherText);
  // Exactly 16 bytes pass this check, but Run then has no block to take padding from and throws.
  if (bytes.size() < kBlock) throw CryptographicException("The input is shorter than the initialisation vector.");
  const auto* iv = reinterpret_cast<const unsigned char*>(bytes.data());
  std::string text = Run(false, keyString, iv, std::string_view(bytes).substr(kBlock));
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return text;
}
