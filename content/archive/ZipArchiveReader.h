#pragma once

// A zip archive as the record base's archive reader sees it, and a byte stream
// that owns its bytes.

#include <istream>
#include <memory>
#include <string>

#include "casedata/base/IArchiveReader.h"
#include "platform/core/ZipArchive.h"

namespace content {

// The record base's view of a zip archive: entries found by their cleaned
// name without regard to letter case, each opened as a stream over its
// whole content. Borrows the archive, which must outlive it.
class ZipArchiveReader : public IArchiveReader {
public:
  explicit ZipArchiveReader(const platform::ZipArchive& zip) : m_zip(zip) {}

  std::string FileName() const override { return m_zip.Name(); }
  std::unique_ptr<std::istream> OpenEntry(const std::string& cleanedName) override;

private:
  const platform::ZipArchive& m_zip;
};

// A read-only stream that owns the bytes it reads.
std::unique_ptr<std::istream> MakeByteStream(platform::ByteArray bytes);

}  // namespace content
