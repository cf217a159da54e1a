#include "platform/core/ZipArchive.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/core/Exception.h"
#include "platform/core/FileRead.h"
#include "platform/core/Text.h"

namespace platform {

namespace {

constexpr std::size_t kBlock = 16384;
// 1980-01-01 00:00:00 in MS-DOS form (date: day 1, month 1, year 0 since 1980).
constexpr zip_uint16_t kDosTime = 0;
constexpr zip_uint16_t kDosDate = (1u << 5) | 1u;

std::string ErrorText(zip_error_t* error) {
  std::string text = zip_error_strerror(error);
  zip_error_fini(error);
  return text;
}

std::string ArchiveError(zip_t* za) { return zip_error_strerror(zip_get_error(za)); }

}  // namespace

struct ZipArchive::Handle {
  ByteArray bytes;
  zip_t* zip = nullptr;
  ~Handle() {
    if (zip) zip_discard(zip);
  }
};

ZipArchive::ZipArchive(std::unique_ptr<Handle> handle, std::string name)
    : m_handle(std::move(handle)), m_name(std::move(name)) {
  zip_t* za = m_handle->zip;
  const zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0)
      throw IOException(Concat("Could not read the entry ", std::to_string(i), " of the zip", m_name, ": ", ArchiveError(za)));
    Entry e;
    e.name = st.name ? st.name : "";
    e.cleanName = CleanName(e.name);
    e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    e.method = (st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : 0;
    e.index = static_cast<std::uint64_t>(i);
    e.hasCrc = (st.valid & ZIP_STAT_CRC) != 0;
    e.crc = e.hasCrc ? st.crc : 0;
    e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && st.encryption_method != ZIP_EM_NONE;
    m_exact.try_emplace(e.cleanName, m_entries.size());
    m_folded.try_emplace(FoldCase(e.cleanName), m_entries.size());
    m_entries.push_back(std::move(e));
  }
}

ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

ZipArchive ZipArchive::OpenFile(const std::string& path) {
  ByteArray bytes;
  if (const auto failure = ReadWholeFile(path, bytes)) {
    if (*failure == FileReadFailure::NotFound) throw IOException(Concat("Could not find file '", path, "'."));
    throw IOException(Concat("Could not read the file '", path, "'."));
  }
  return OpenBytes(std::move(bytes), path);
}

ZipArchive ZipArchive::OpenBytes(ByteArray bytes, std::string name) {
  // libzip takes zero bytes for an empty archive; a stream without any
  // bytes is no archive at all.
  if (bytes.empty()) {
    zip_error_t error;
    zip_error_init_with_code(&error, ZIP_ER_NOZIP);
    throw IOException(ErrorText(&error));
  }
  auto handle = std::make_unique<Handle>();
  handle->bytes = std::move(bytes);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(handle->bytes.data(), handle->bytes.size(), 0, &error);
  if (!src) throw IOException(ErrorText(&error));
  handle->zip = zip_open_from_source(src, ZIP_RDONLY, &error);
  if (!handle->zip) {
    zip_source_free(src);
    throw IOException(ErrorText(&error));
  }
  zip_error_fini(&error);
  return ZipArchive(std::move(handle), std::move(name));
}

const ZipArchive::Entry* ZipArchive::Find(std::string_view name, bool ignoreCase) const {
  const std::string clean = CleanName(name);
  if (auto it = m_exact.find(clean); it != m_exact.end()) return &m_entries[it->second];
  if (!ignoreCase) return nullptr;
  auto it = m_folded.find(FoldCase(clean));
  return it == m_folded.end() ? nullptr : &m_entries[it->second];
}

namespace {

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using EntryFile = std::unique_ptr<zip_file_t, FileCloser>;

EntryFile OpenEntry(zip_t* za, const ZipArchive::Entry& entry, bool compressed, const std::string& archive) {
  zip_file_t* file = zip_fopen_index(za, entry.index, compressed ? ZIP_FL_COMPRESSED : 0);
  if (!file) throw IOException(Concat("Could not open the entry ", entry.name, " of the zip", archive, ": ", ArchiveError(za)));
  return EntryFile(file);
}

// The next bytes of the entry into `into`; 0 at its end. A damaged entry
// (bad deflate data, a wrong CRC at the end) raises IOException.
std::size_t ReadSome(zip_file_t* file, std::uint8_t* into, std::size_t size, const ZipArchive::Entry& entry,
                     const std::string& archive) {
  const zip_int64_t n = zip_fread(file, into, size);
  if (n < 0)
    throw IOException(Concat("Could not read the entry ", entry.name, " of the zip", archive, ": ",
                             zip_error_strerror(zip_file_get_error(file))));
  return static_cast<std::size_t>(n);
}

}  // namespace

void ZipArchive::OverBudget(const Entry& entry, const InflateBudget& budget) const {
  throw InflateBudgetException(Concat("The entry ", entry.name, " of the zip", m_name, " inflates past ",
                                      BudgetText(budget.Limit()), ", the budget of one read."));
}

ByteArray ZipArchive::Read(const Entry& entry) const {
  InflateBudget budget;
  return Read(entry, budget);
}

ByteArray ZipArchive::Read(const Entry& entry, InflateBudget& budget) const {
  if (entry.size > budget.Remaining()) OverBudget(entry, budget);
  // Stored entries whose two sizes disagree are damaged; libzip's stream
  // tells how, as it always did.
  const bool plain = entry.method == ZIP_CM_DEFLATE || (entry.method == ZIP_CM_STORE && entry.size == entry.compressedSize);
  if (plain && entry.hasCrc && !entry.encrypted) return ReadWhole(entry, budget);
  return ReadStreamed(entry, budget);
}

namespace {

// libzip's text for an error code, as its own stream would report it.
std::string LibzipText(int code, int system = 0) {
  zip_error_t error;
  zip_error_init(&error);
  zip_error_set(&error, code, system);
  return ErrorText(&error);
}

struct InflateEnd {
  void operator()(z_stream* z) const { inflateEnd(z); }
};

}  // namespace

ByteArray ZipArchive::ReadWhole(const Entry& entry, InflateBudget& budget) const {
  // libzip opens the entry (its local header checked) and hands over the
  // stored bytes; this side inflates them in one pass straight into the
  // result and checks the CRC, as libzip's stream does. One pass spares the
  // stream's small steps, each of which copies inflate's window.
  ByteArray stored;
  {
    const EntryFile file = OpenEntry(m_handle->zip, entry, true, m_name);
    // The stored size is outside input too, but the stored bytes lie within
    // the archive.
    stored.resize(static_cast<std::size_t>(std::min<std::uint64_t>(entry.compressedSize, m_handle->bytes.size())));
    std::size_t have = 0;
    while (const std::size_t n = ReadSome(file.get(), stored.data() + have, stored.size() - have, entry, m_name)) {
      have += n;
      if (have == stored.size()) break;
    }
    stored.resize(have);
  }
  const auto fail = [&](const std::string& cause) -> void {
    throw IOException(Concat("Could not read the entry ", entry.name, " of the zip", m_name, ": ", cause));
  };
  ByteArray out;
  if (entry.method == ZIP_CM_STORE) {
    if (!budget.Take(stored.size())) OverBudget(entry, budget);
    out = std::move(stored);
  } else {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) fail(LibzipText(ZIP_ER_ZLIB, Z_MEM_ERROR));
    const std::unique_ptr<z_stream, InflateEnd> end(&z);
    z.next_in = stored.data();
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(stored.size(), UINT32_MAX));
    // Room for the stated size, but for no more than the stored bytes can
    // expand to (deflate stays below 1:1032); past the stated size the
    // buffer grows, never beyond what the budget leaves.
    const std::uint64_t possible = entry.compressedSize * 1032u + kBlock;
    out.resize(static_cast<std::size_t>(std::min(entry.size, possible)));
    std::size_t have = 0;
    int rc = Z_OK;
    // Inflates into [at, at + room), takes what came out from the budget.
    const auto step = [&](std::uint8_t* at, std::size_t room) -> std::size_t {
      z.next_out = at;
      z.avail_out = static_cast<uInt>(std::min<std::size_t>(room, UINT32_MAX));
      const uInt before = z.avail_out;
      rc = inflate(&z, Z_FINISH);
      const std::size_t n = before - z.avail_out;
      if (rc != Z_STREAM_END && rc != Z_OK && rc != Z_BUF_ERROR) fail(LibzipText(ZIP_ER_ZLIB, rc));
      if (!budget.Take(n)) OverBudget(entry, budget);
      return n;
    };
    for (;;) {
      if (have == out.size()) {
        // Full: a probe in a small block tells the end from more data, so an
        // entry of exactly its stated size is never copied.
        std::uint8_t probe[kBlock];
        const std::size_t n = step(probe, sizeof probe);
        if (n > 0) {
          const std::uint64_t room = std::max<std::uint64_t>(out.size(), kBlock);
          out.resize(have + static_cast<std::size_t>(std::min<std::uint64_t>(room, n + budget.Remaining() + 1)));
          std::copy(probe, probe + n, out.begin() + static_cast<std::ptrdiff_t>(have));
          have += n;
        }
      } else {
        have += step(out.data() + have, out.size() - have);
      }
      if (rc == Z_STREAM_END) break;
      // The stored bytes end before the deflate data does: what came so far
      // is the content, and the CRC below tells whether it is whole.
      if (z.avail_in == 0 && z.avail_out > 0) break;
      // A stream step that neither read nor wrote would never end.
      if (rc == Z_BUF_ERROR && z.avail_out > 0) break;
    }
    out.resize(have);
  }
  // An entry without stored bytes reads as empty and unchecked, as libzip
  // reads it.
  if (entry.compressedSize == 0) return out;
  if (static_cast<std::uint32_t>(crc32_z(0, out.data(), out.size())) != entry.crc) fail(LibzipText(ZIP_ER_CRC));
  return out;
}

ByteArray ZipArchive::ReadStreamed(const Entry& entry, InflateBudget& budget) const {
  const EntryFile file = OpenEntry(m_handle->zip, entry, false, m_name);
  // The sizes in the directory are outside input and may promise less or
  // more than the data holds. Room is made once for the stated size, but
  // for no more than the stored bytes can expand to (deflate stays below
  // 1:1032), and the entry is inflated straight into it; past the stated
  // size the buffer grows, never beyond what the budget leaves.
  const std::uint64_t possible = entry.method == 0 ? entry.compressedSize : entry.compressedSize * 1032u + kBlock;
  const std::size_t stated = static_cast<std::size_t>(std::min(entry.size, possible));
  ByteArray out(stated);
  std::size_t have = 0;
  for (;;) {
    if (have == out.size()) {
      // Full: a probe in a small block tells the end from more data, so an
      // entry of exactly its stated size is never copied.
      std::uint8_t probe[kBlock];
      const std::size_t n = ReadSome(file.get(), probe, sizeof probe, entry, m_name);
      if (n == 0) break;
      if (!budget.Take(n)) OverBudget(entry, budget);
      const std::uint64_t room = std::max<std::uint64_t>(out.size(), kBlock);
      out.resize(have + static_cast<std::size_t>(std::min<std::uint64_t>(room, n + budget.Remaining() + 1)));
      std::copy(probe, probe + n, out.begin() + static_cast<std::ptrdiff_t>(have));
      have += n;
      continue;
    }
    const std::size_t n = ReadSome(file.get(), out.data() + have, out.size() - have, entry, m_name);
    if (n == 0) break;
    if (!budget.Take(n)) OverBudget(entry, budget);
    have += n;
  }
  out.resize(have);
  return out;
}

void ZipArchive::ReadTo(const Entry& entry, InflateBudget& budget, const BlockSink& sink) const {
  if (entry.size > budget.Remaining()) OverBudget(entry, budget);
  const EntryFile file = OpenEntry(m_handle->zip, entry, false, m_name);
  std::uint8_t block[kBlock];
  while (const std::size_t n = ReadSome(file.get(), block, sizeof block, entry, m_name)) {
    if (!budget.Take(n)) OverBudget(entry, budget);
    sink(block, n);
  }
}

ByteArray ZipArchive::ReadCompressed(const Entry& entry) const {
  const EntryFile file = OpenEntry(m_handle->zip, entry, true, m_name);
  ByteArray out;
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entry.compressedSize, m_handle->bytes.size())));
  std::uint8_t block[kBlock];
  while (const std::size_t n = ReadSome(file.get(), block, sizeof block, entry, m_name)) out.insert(out.end(), block, block + n);
  return out;
}

std::string ZipArchive::CleanName(std::string_view name) {
  std::string s(name);
  for (char& c : s)
    if (c == '\\') c = '/';
  if (s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) s.erase(0, 2);
  std::size_t lead = 0;
  while (lead < s.size() && s[lead] == '/') ++lead;
  return s.substr(lead);
}

std::string ZipArchive::FoldCase(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

void ZipWriter::Add(std::string name, ByteArray data, bool store) {
  for (const Item& item : m_items)
    if (item.name == name) throw ArgumentException(Concat("The entry ", name, " is already in the archive."), "name");
  m_items.push_back({std::move(name), std::move(data), store});
}

ByteArray ZipWriter::Finish() const {
  if (m_items.empty()) {
    // The end record of an archive without entries.
    ByteArray empty(22, 0);
    empty[0] = 'P', empty[1] = 'K', empty[2] = 5, empty[3] = 6;
    return empty;
  }
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!out) throw IOException(ErrorText(&error));
  zip_source_keep(out);
  zip_t* za = zip_open_from_source(out, ZIP_TRUNCATE, &error);
  if (!za) {
    zip_source_free(out);
    zip_source_free(out);
    throw IOException(ErrorText(&error));
  }
  zip_error_fini(&error);
  auto fail = [&](const std::string& what) {
    std::string cause = ArchiveError(za);
    zip_discard(za);
    zip_source_free(out);
    throw IOException(Concat(what, ": ", cause));
  };
  for (const Item& item : m_items) {
    zip_source_t* s = zip_source_buffer(za, item.data.data(), item.data.size(), 0);
    if (!s) fail(Concat("Could not add the entry ", item.name));
    zip_int64_t idx = zip_file_add(za, item.name.c_str(), s, ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
      zip_source_free(s);
      fail(Concat("Could not add the entry ", item.name));
    }
    const auto i = static_cast<zip_uint64_t>(idx);
    const bool store = item.store || item.data.empty();
    if (zip_set_file_compression(za, i, store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, store ? 0 : 9) != 0 ||
        zip_file_set_dostime(za, i, kDosTime, kDosDate, 0) != 0 ||
        zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, 0100644u << 16) != 0)
      fail(Concat("Could not set up the entry ", item.name));
  }
  if (zip_close(za) != 0) fail("Could not write the archive");
  ByteArray bytes;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(out, &st) != 0 || zip_source_open(out) != 0) {
    zip_source_free(out);
    throw IOException("Could not read back the written archive");
  }
  bytes.resize(static_cast<std::size_t>(st.size));
  zip_int64_t n = zip_source_read(out, bytes.data(), bytes.size());
  zip_source_close(out);
  zip_source_free(out);
  if (n < 0 || static_cast<std::uint64_t>(n) != st.size) throw IOException("Could not read back the written archive");
  return bytes;
}

}  // namespace platform
