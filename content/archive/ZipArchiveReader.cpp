/*
 * Opens a zip entry as a stream by reading its bytes whole and moving them into a stream object
 * that owns them.
 */
#include "content/archive/ZipArchiveReader.h"

#include <streambuf>

namespace content {

namespace {

class ByteBuffer : public std::streambuf {
public:
  explicit ByteBuffer(platform::ByteArray bytes) : m_bytes(std::move(bytes)) {
    char* begin = reinterpret_cast<char*>(m_bytes.data());
    setg(begin, begin, begin + m_bytes.size());
  }

private:
  platform::ByteArray m_bytes;
};

class ByteStream : public std::istream {
public:
  // The base is built before m_buffer exists, so it starts with a null buffer; rdbuf then attaches
  // the real one and clears the bad state the null one set.
  explicit ByteStream(platform::ByteArray bytes) : std::istream(nullptr), m_buffer(std::move(bytes)) {
    rdbuf(&m_buffer);
  }

private:
  ByteBuffer m_buffer;
};

}  // namespace

std::unique_ptr<std::istream> MakeByteStream(platform::ByteArray bytes) {
  return std::make_unique<ByteStream>(std::move(bytes));
}

std::unique_ptr<std::istream> ZipArchiveReader::OpenEntry(const std::string& cleanedName) {
  const platform::ZipArchive::Entry* entry = m_zip.Find(cleanedName, true);
  if (!entry) return nullptr;
  return MakeByteStream(m_zip.Read(*entry));
}

}  // namespace content
