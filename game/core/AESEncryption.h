#pragma once

// AES texts carried as Base64, with the caller's key on every call, and the
// error the cipher raises.

#include <string>
#include <string_view>

#include "platform/core/Exception.h"

// The cipher refused its input: a key of the wrong length, a wrong key or
// damaged padding.
NA_DECLARE_EXCEPTION(CryptographicException, platform::Exception);

// Texts enciphered with AES in CBC mode and PKCS#7 padding, carried as
// Base64. The caller supplies the key on every call; nothing is stored.
class AESEncryption {
public:
  // Base64 (standard alphabet, padded) of a fresh random 16-byte
  // initialisation vector followed by the cipher bytes of the UTF-8 text.
  // The key is the UTF-8 bytes of keyString as they are: 16, 24 or 32 bytes,
  // else CryptographicException.
  static std::string EncryptString(std::string_view text, std::string_view keyString);

  // The text back: Base64-decodes, takes the first 16 bytes as the vector
  // and deciphers the rest (a leading byte-order mark is dropped). Text that
  // is not Base64 fails with platform::FormatException; fewer than 16 bytes,
  // a key of the wrong length, a wrong key or damaged padding with
  // CryptographicException.
  static std::string DecryptString(std::string_view cipherText, std::string_view keyString);
};
