#include "platform/core/Sha1.h"

#include <openssl/evp.h>

#include <memory>

#include "platform/core/Exception.h"

namespace platform {

std::array<std::uint8_t, 20> Sha1(std::string_view bytes) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  std::array<std::uint8_t, 20> out{};
  unsigned int length = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), out.data(), &length) != 1 || length != out.size())
    throw IOException("The SHA-1 digest could not be computed.");
  return out;
}

}  // namespace platform
