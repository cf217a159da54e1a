/*
 * Compresses and decompresses gzip data in memory with zlib, each into a buffer sized beforehand.
 * Compression sizes it by zlib's upper bound and trims it; decompression sizes it by the expected
 * length and treats a mismatch as a format error.
 */
#include "platform/core/Gzip.h"

#include <zlib.h>

#include <limits>

namespace platform {

namespace {

// zlib's window bits for a gzip wrapper.
constexpr int kGzipWindow = 15 + 16;

}  // namespace

std::string GzipCompress(std::string_view bytes) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw InvalidOperationException("The compressor could not be set up.");
  // The bound needs the initialized stream, as it depends on its settings. With this much room a
  // single Z_FINISH call can complete the stream.
  std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  const std::size_t produced = z.total_out;
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw InvalidOperationException("The data could not be compressed.");
  out.resize(produced);
  return out;
}

std::string GzipDecompressExact(std::string_view gzip, std::size_t expectedSize) {
  // zlib counts the available input and output in uInt, so larger sizes would be cut short by the
  // casts below.
  if (gzip.size() > std::numeric_limits<uInt>::max() || expectedSize > std::numeric_limits<uInt>::max())
    throw FormatException("The compressed data is too large.");
  z_stream z{};
  if (inflateInit2(&z, kGzipWindow) != Z_OK) throw InvalidOperationException("The decompressor could not be set up.");
  // One spare byte shows a stream that inflates to more than expected.
  std::string out(expectedSize + 1, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.data()));
  z.avail_in = static_cast<uInt>(gzip.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = Z_OK;
  while (rc == Z_OK) rc = inflate(&z, Z_NO_FLUSH);
  // With expectedSize 10 the buffer holds 11 bytes. A stream of 12 fills it and stops with
  // Z_BUF_ERROR and no room; one of 11 ends normally with produced at 11; a cut-off one runs out
  // of input with room left.
  const std::size_t produced = z.total_out;
  const std::size_t left = z.avail_in;
  const bool roomLeft = z.avail_out > 0;
  inflateEnd(&z);
  // Z_BUF_ERROR only says that no progress was possible; the remaining room tells missing input
  // from excess output.
  if (rc == Z_BUF_ERROR && roomLeft) throw FormatException("The compressed data is truncated.");
  if (rc != Z_STREAM_END) {
    if (rc == Z_BUF_ERROR) throw FormatException("The compressed data is longer than its stated length.");
    throw FormatException("The compressed data is corrupt.");
  }
  // The spare byte filled means the stream ended one byte beyond the length.
  if (produced > expectedSize) throw FormatException("The compressed data is longer than its stated length.");
  if (produced < expectedSize) throw FormatException("The compressed data is shorter than its stated length.");
  // Inflating stops at the end of the first member, so a second member appended to it counts as
  // leftover input.
  if (left != 0) throw FormatException("Data follows the end of the compressed stream.");
  out.resize(produced);
  return out;
}

}  // namespace platform
