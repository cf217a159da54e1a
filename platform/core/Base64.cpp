#include "platform/core/Base64.h"

#include <openssl/evp.h>

#include "platform/core/detail/XmlScalarText.h"

namespace platform {

std::string Base64Encode(std::string_view bytes) {
  // EVP_EncodeBlock writes 4 characters per started group of 3 bytes and a
  // terminating zero.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return out;
}

std::optional<std::string> Base64DecodeStrict(std::string_view text) {
  // The lenient reader checks the alphabet and the padding; a text is strict
  // exactly when it is what the encoder writes for the bytes it gives.
  ByteArray bytes;
  if (!xmltext::ParseBase64(text, bytes)) return std::nullopt;
  std::string out(bytes.begin(), bytes.end());
  if (Base64Encode(out) != text) return std::nullopt;
  return out;
}

}  // namespace platform
