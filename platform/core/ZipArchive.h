#pragma once

// Zip archives over libzip: reading entries under an inflate budget, and
// writing archives in memory that come out the same for the same entries.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/InflateBudget.h"
#include "platform/core/TypeInfo.h"

namespace platform {

// An entry would inflate past what the read's InflateBudget has left; the
// message names the entry and the archive.
NA_DECLARE_EXCEPTION(InflateBudgetException, IOException);

// A zip archive opened for reading, over libzip. The archive is read from a
// file or from bytes held in memory (a nested archive is the bytes of an
// entry of another); the object owns those bytes and its libzip handle, so
// separate objects may be used on separate threads at once. One object is
// not safe to use from two threads.
//
// Failures (not a zip archive, a damaged entry, a file that cannot be read)
// raise IOException with libzip's text of the cause; an entry that would
// pass the read's budget raises InflateBudgetException.
class ZipArchive {
public:
  // One entry as the central directory lists it.
  struct Entry {
    // The stored name, byte for byte.
    std::string name;
    // The name cleaned by CleanName.
    std::string cleanName;
    // Uncompressed and stored size in bytes.
    std::uint64_t size = 0;
    std::uint64_t compressedSize = 0;
    // The zip compression method (0 stored, 8 deflated).
    std::uint16_t method = 0;
    // The position in the central directory.
    std::uint64_t index = 0;
    // The CRC-32 of the content as the central directory states it, and
    // whether the directory states one.
    std::uint32_t crc = 0;
    bool hasCrc = false;
    // Whether the entry is encrypted.
    bool encrypted = false;
  };

  // Reads the whole file and opens it; the archive's name is the path.
  static ZipArchive OpenFile(const std::string& path);
  // Opens an archive held in memory; name is what errors call it ("" for a
  // stream). Zero bytes are not an archive.
  static ZipArchive OpenBytes(ByteArray bytes, std::string name = {});

  ZipArchive(ZipArchive&&) noexcept;
  ZipArchive& operator=(ZipArchive&&) noexcept;
  ~ZipArchive();

  const std::string& Name() const { return m_name; }
  // Every entry in central-directory order.
  const std::vector<Entry>& Entries() const { return m_entries; }
  // The entry whose cleaned name equals CleanName(name); with ignoreCase an
  // exact match wins, else the first entry equal up to ASCII letter case.
  // Null when there is none.
  const Entry* Find(std::string_view name, bool ignoreCase) const;
  // Receives the inflated bytes of an entry block by block, in order.
  using BlockSink = std::function<void(const std::uint8_t* data, std::size_t size)>;

  // The entry's whole uncompressed content (CRC checked), taken from the
  // budget: an entry whose stated size passes what remains is refused
  // before it is inflated, and one that inflates past it (whatever its
  // stated size) is refused once its output does. Nothing is taken for a
  // refused entry beyond what it had produced.
  ByteArray Read(const Entry& entry, InflateBudget& budget) const;
  // Read with a budget of its own (InflateBudget::kDefaultBytes).
  ByteArray Read(const Entry& entry) const;
  // Inflates the entry in blocks of at most 16384 bytes into the sink,
  // under the budget as Read; the CRC is checked once the last block was
  // handed over, so a sink must not treat its bytes as good before the call
  // returns. What the sink raises passes to the caller.
  void ReadTo(const Entry& entry, InflateBudget& budget, const BlockSink& sink) const;
  // The entry's stored bytes as they are (deflate data for method 8); they
  // lie within the archive, so no budget applies.
  ByteArray ReadCompressed(const Entry& entry) const;

  // The zip rules for entry names: every '\' becomes '/', then a drive
  // prefix ("C:") and leading '/' characters are dropped.
  static std::string CleanName(std::string_view name);
  // The text lower-cased in ASCII.
  static std::string FoldCase(std::string_view text);

private:
  struct Handle;
  ZipArchive(std::unique_ptr<Handle> handle, std::string name);
  [[noreturn]] void OverBudget(const Entry& entry, const InflateBudget& budget) const;
  // Read for a stored or deflated entry with a CRC: the stored bytes are
  // taken at once and inflated in one pass.
  ByteArray ReadWhole(const Entry& entry, InflateBudget& budget) const;
  // Read through libzip's stream, for every other entry.
  ByteArray ReadStreamed(const Entry& entry, InflateBudget& budget) const;

  std::unique_ptr<Handle> m_handle;
  std::string m_name;
  std::vector<Entry> m_entries;
  std::unordered_map<std::string, std::size_t> m_exact;
  std::unordered_map<std::string, std::size_t> m_folded;
};

// Writes a zip archive into memory, entries in the order added. The output
// depends only on the entries: every entry carries the same fixed time
// stamp (1980-01-01 00:00, the earliest a zip can hold) and no extra
// fields, so packing the same input twice gives the same bytes. The result
// opens in any zip tool.
class ZipWriter {
public:
  // Adds an entry; deflated unless store is asked (an empty entry is always
  // stored). A name added twice fails with ArgumentException.
  void Add(std::string name, ByteArray data, bool store = false);
  // The archive's bytes.
  ByteArray Finish() const;

private:
  struct Item {
    std::string name;
    ByteArray data;
    bool store;
  };
  std::vector<Item> m_items;
};

}  // namespace platform
