/*
 * Turns XML bytes, text and files into records through the type registry, replaces files with
 * finished XML text, and reads image entries out of archives. The header's templates create the
 * result object and pass its address with its type; the non-template readers here fill it through
 * that untyped pointer, so type and pointer must belong together. Failures leave as exceptions,
 * and no state is kept between calls.
 */
#include "casedata/base/SerializationHelper.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/base/KovantException.h"
#include "platform/core/FileRead.h"
#include "platform/core/FileReplace.h"
#include "platform/core/ZipArchive.h"

namespace {

constexpr std::size_t kBlockSize = 16384;

}  // namespace

// An exhausted stream gives an empty string as a closed one does, so callers tell them apart with
// IsClosed.
std::string TextReader::ReadToEnd() {
  if (!m_stream) return {};
  std::ostringstream ss;
  ss << m_stream->rdbuf();
  return ss.str();
}

std::string IArchiveReader::CleanEntryName(std::string_view name) { return platform::ZipArchive::CleanName(name); }

// Registration comes before the registry is handed out, so a caller's type lookup already finds
// the record base's types.
const platform::TypeRegistry& SerializationHelper::Types() {
  casedata_base::EnsureTypesRegistered();
  return platform::TypeRegistry::Global();
}

void SerializationHelper::ReadBytes(const platform::TypeInfo& t, std::string_view bytes, void* out) {
  platform::XmlObjectSerializer::ReadBytes(Types(), t, bytes, out);
}

void SerializationHelper::ReadBytes(const platform::TypeInfo& t, const platform::ByteArray& bytes, void* out) {
  ReadBytes(t, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), out);
}

void SerializationHelper::ReadText(const platform::TypeInfo& t, const Str& text, void* out) {
  if (!text) throw platform::ArgumentNullException("s");
  platform::XmlObjectSerializer::ReadText(Types(), t, *text, out);
}

void SerializationHelper::ReadFile(const platform::TypeInfo& t, const std::string& path, void* out) {
  platform::ByteArray bytes;
  if (const auto failure = platform::ReadWholeFile(path, bytes)) {
    if (*failure == platform::FileReadFailure::NotFound)
      throw platform::IOException(platform::Concat("Could not find file '", path, "'."));
    throw platform::IOException(platform::Concat("Could not read the file '", path, "'."));
  }
  // The view owns no characters, so the byte array and this string must both outlive the parse
  // below.
  std::string storage;
  std::string_view text = platform::XmlBytesToUtf8(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), false, storage);
  platform::XmlObjectSerializer::ReadText(Types(), t, text, out);
}

void SerializationHelper::ReplaceFile(const std::string& path, const std::string& text) {
  // Written beside the target and moved over it once complete, so that the
  // old file stays whole when anything fails.
  const std::optional<platform::FileReplaceFailure> failure =
      platform::ReplaceFile(path, text, platform::MissingFolders::Fail);
  if (!failure) return;
  if (failure->step == platform::FileReplaceFailure::Step::Rename)
    throw platform::IOException(platform::Concat("Could not replace the file '", path, "': ", failure->reason));
  throw platform::IOException(platform::Concat("Could not write the file '", path, "'."));
}

Str SerializationHelper::Utf16ToUtf8(const Str& text) {
  if (!text) throw platform::ArgumentNullException("s");
  std::string out;
  out.reserve(text->size());
  // The loop has no increment of its own: decoding takes the index by reference and moves it past
  // each character. An empty text stays empty rather than becoming null.
  for (std::size_t i = 0; i < text->size();) platform::AppendUtf8(out, platform::DecodeUtf8(*text, i));
  return out;
}

std::string SerializationHelper::GetCleanImageName(std::string_view path) {
  // The length is given because the array has no terminating zero. Whichever separator comes last
  // wins: for a\b/c.png it is at position 3, leaving c.png; a path ending in a separator gives an
  // empty name.
  std::size_t pos = path.find_last_of(std::string_view(kPathSeparators, 2));
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

platform::ByteArray SerializationHelper::LoadTexture(IArchiveReader& zip, std::string_view id) {
  std::string name = zip.CleanName(platform::Concat("Images/", id));
  std::unique_ptr<std::istream> entry = zip.OpenEntry(name);
  if (!entry) entry = zip.OpenEntry(zip.CleanName(platform::Concat("Images/", id, ".raw")));
  // Reached when both lookups gave null; the message carries the first name tried, without the
  // added .raw.
  if (!entry) throw KovantException(platform::Concat("Could not find image ", name, " in the zip", zip.FileName()));
  return ReadFully(*entry);
}

platform::ByteArray SerializationHelper::ReadFully(std::istream& stream) {
  platform::ByteArray out;
  char block[kBlockSize];
  while (stream) {
    stream.read(block, kBlockSize);
    // A short last block sets the stream's fail state but still delivers bytes, so the count
    // decides: 20000 bytes arrive as 16384 and then 3616, after which the loop ends.
    std::streamsize n = stream.gcount();
    if (n <= 0) break;
    out.insert(out.end(), block, block + n);
  }
  // A failing read ends the loop too; its bytes so far are no whole stream.
  if (stream.bad()) throw platform::IOException("Could not read the stream to its end.");
  return out;
}
