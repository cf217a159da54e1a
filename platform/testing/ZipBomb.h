#pragma once

// A zip archive that inflates a thousandfold, built without ever holding
// what it inflates to: for tests of the limits that archive readers set.

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/TypeInfo.h"

namespace platform::testing {

namespace detail {

inline void Put16(ByteArray& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(ByteArray& out, std::uint32_t v) {
  Put16(out, v & 0xFFFFu);
  Put16(out, v >> 16);
}

// One deflate block that inflates to 1 MiB of zero bytes and ends on a
// full flush, so that copies of it follow each other as one stream.
inline ByteArray ZeroMebibyteBlock() {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  ByteArray zeros(std::size_t{1} << 20, 0), out(std::size_t{1} << 16);
  z.next_in = zeros.data();
  z.avail_in = static_cast<uInt>(zeros.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FULL_FLUSH);
  deflateEnd(&z);
  if (rc != Z_OK || z.avail_in != 0) throw std::runtime_error("deflate");
  out.resize(out.size() - z.avail_out);
  return out;
}

}  // namespace detail

// A zip archive holding `plain` (stored as they are) followed by the entry
// `bombName`, deflated, that inflates to `mebibytes` MiB of zero bytes
// (below 4096). The headers state `statedSize` as its size, or the truth.
inline ByteArray ZipBomb(const std::vector<std::pair<std::string, ByteArray>>& plain, const std::string& bombName,
                         std::uint32_t mebibytes, std::optional<std::uint32_t> statedSize = std::nullopt) {
  struct Item {
    std::string name;
    ByteArray data;
    unsigned method;
    std::uint32_t crc;
    std::uint32_t size;
  };
  std::vector<Item> items;
  for (const auto& [name, data] : plain)
    items.push_back({name, data, 0, static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))),
                     static_cast<std::uint32_t>(data.size())});
  const ByteArray block = detail::ZeroMebibyteBlock();
  ByteArray stream;
  stream.reserve(block.size() * mebibytes + 2);
  const ByteArray zeros(std::size_t{1} << 20, 0);
  const uLong zeroCrc = crc32(0, zeros.data(), static_cast<uInt>(zeros.size()));
  uLong crc = 0;
  for (std::uint32_t i = 0; i < mebibytes; ++i) {
    stream.insert(stream.end(), block.begin(), block.end());
    crc = crc32_combine(crc, zeroCrc, static_cast<z_off_t>(zeros.size()));
  }
  // The last block: empty, fixed codes, marked final.
  stream.push_back(0x03);
  stream.push_back(0x00);
  items.push_back({bombName, std::move(stream), 8, static_cast<std::uint32_t>(crc),
                   statedSize.value_or(static_cast<std::uint32_t>(std::uint64_t{mebibytes} << 20))});

  ByteArray out, directory;
  for (const Item& item : items) {
    const auto offset = static_cast<std::uint32_t>(out.size());
    const auto header = [&](ByteArray& to, bool central) {
      detail::Put32(to, central ? 0x02014b50u : 0x04034b50u);
      if (central) detail::Put16(to, 20);
      detail::Put16(to, 20);  // version needed
      detail::Put16(to, 0);   // flags
      detail::Put16(to, item.method);
      detail::Put16(to, 0);     // time 00:00
      detail::Put16(to, 0x21);  // date 1980-01-01
      detail::Put32(to, item.crc);
      detail::Put32(to, static_cast<std::uint32_t>(item.data.size()));
      detail::Put32(to, item.size);
      detail::Put16(to, static_cast<unsigned>(item.name.size()));
      detail::Put16(to, 0);  // extra field
      if (central) {
        for (int i = 0; i < 3; ++i) detail::Put16(to, 0);  // comment, disk, internal attributes
        detail::Put32(to, 0);                              // external attributes
        detail::Put32(to, offset);
      }
      to.insert(to.end(), item.name.begin(), item.name.end());
    };
    header(out, false);
    out.insert(out.end(), item.data.begin(), item.data.end());
    header(directory, true);
  }
  const auto directoryOffset = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  detail::Put32(out, 0x06054b50u);
  detail::Put16(out, 0);
  detail::Put16(out, 0);
  detail::Put16(out, static_cast<unsigned>(items.size()));
  detail::Put16(out, static_cast<unsigned>(items.size()));
  detail::Put32(out, static_cast<std::uint32_t>(directory.size()));
  detail::Put32(out, directoryOffset);
  detail::Put16(out, 0);
  return out;
}

}  // namespace platform::testing
