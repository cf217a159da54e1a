#include "content/archive/CasePacker.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "casedata/records/DataFileCheck.h"
#include "content/archive/CaseArchiveCheck.h"
#include "platform/core/AuthorError.h"
#include "platform/core/FileRead.h"
#include "platform/core/Text.h"
#include "platform/core/ZipArchive.h"

namespace content {

namespace fs = std::filesystem;

CasePackException::CasePackException(std::string message, std::string file, int line, int column, Where where)
    : KovantFileException(std::move(message), std::move(file), where), m_line(line), m_column(column) {}

std::string CasePackException::AuthorLine(std::string_view shownFile) const {
  return platform::FormatAuthorError(shownFile, m_line, m_column, MessageText());
}

namespace {

constexpr std::string_view kMachineSuffix = ".kcf";
constexpr std::string_view kImages = "Images";

// What stands at the path (links followed), found without opening it: a
// FIFO is never opened, as a read of it would wait for a writer.
fs::file_type TypeAt(const fs::path& path) {
  std::error_code ec;
  return fs::status(path, ec).type();
}

bool Hidden(const fs::path& path) { return path.filename().string().starts_with("."); }

// The bytes of a file that goes into the archive; anything but a regular
// file is refused unopened.
platform::ByteArray ReadSource(const fs::path& path) {
  platform::ByteArray bytes;
  if (const auto failure = platform::ReadWholeFile(path.string(), bytes, platform::FileKinds::PlainOnly))
    throw CasePackException(*failure == platform::FileReadFailure::NotAFile ? "The file is not a regular file."
                                                                            : "Could not read the file.",
                            path.generic_string());
  return bytes;
}

// An XML file that goes in: it must pass the content author's check and
// hold the record its place calls for.
platform::ByteArray ReadRecord(const fs::path& path, std::string_view root) {
  platform::ByteArray bytes = ReadSource(path);
  const casedata::DataFileReport report =
      casedata::CheckDataFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!report.ok) throw CasePackException(report.message, path.generic_string(), report.line, report.column);
  if (report.root != root)
    throw CasePackException(platform::Concat("The file holds a ", report.root, " record, not ", root, "."),
                            path.generic_string());
  return bytes;
}

using Entries = std::vector<std::pair<std::string, platform::ByteArray>>;

// The pictures below `folder`/Images as entries "Images/<path>".
void AddPictures(const fs::path& folder, Entries& out) {
  const fs::path images = folder / kImages;
  const fs::file_type type = TypeAt(images);
  if (type == fs::file_type::not_found) return;
  if (type != fs::file_type::directory) throw CasePackException("Images is not a folder.", images.generic_string());
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(images, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (Hidden(it->path())) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (TypeAt(it->path()) == fs::file_type::directory) continue;
    out.emplace_back(fs::relative(it->path(), folder).generic_string(), ReadSource(it->path()));
  }
  if (ec) throw CasePackException(platform::Concat("Could not list the folder: ", ec.message()), images.generic_string());
}

// The nested archive of one state machine folder: data.kcd first, then
// its pictures in byte order of their names.
platform::ByteArray PackMachine(const fs::path& folder) {
  if (TypeAt(folder) != fs::file_type::directory)
    throw CasePackException("A state machine is packed from a folder holding data.kcd, not from a file.",
                            folder.generic_string());
  const fs::path data = folder / "data.kcd";
  if (TypeAt(data) == fs::file_type::not_found)
    throw CasePackException("The state machine folder has no data.kcd.", folder.generic_string());
  platform::ZipWriter zip;
  zip.Add("data.kcd", ReadRecord(data, "StateMachineData"));
  Entries pictures;
  AddPictures(folder, pictures);
  std::sort(pictures.begin(), pictures.end());
  for (auto& [name, bytes] : pictures) zip.Add(std::move(name), std::move(bytes));
  return zip.Finish();
}

// Every ".kcf" below the case folder outside its Images folder, packed.
void AddMachines(const fs::path& folder, Entries& out) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path& path = it->path();
    const bool directory = TypeAt(path) == fs::file_type::directory;
    if (Hidden(path) || (it.depth() == 0 && path.filename() == fs::path(kImages))) {
      if (directory) it.disable_recursion_pending();
      continue;
    }
    // Other folders are searched; other files are left out.
    if (!path.filename().string().ends_with(kMachineSuffix)) continue;
    if (directory) it.disable_recursion_pending();
    out.emplace_back(fs::relative(path, folder).generic_string(), PackMachine(path));
  }
  if (ec) throw CasePackException(platform::Concat("Could not list the folder: ", ec.message()), folder.generic_string());
}

// The source file of a checked archive's entry: "<machine>.kcf" and its
// entries are files below the folder of that name.
std::string SourceOf(const fs::path& folder, const ArchiveReport& report) {
  fs::path path = folder;
  if (!report.entry.empty()) path /= fs::path(report.entry);
  if (!report.innerEntry.empty()) path /= fs::path(report.innerEntry);
  return path.generic_string();
}

}  // namespace

platform::ByteArray PackCaseFolder(const fs::path& folder) {
  switch (TypeAt(folder)) {
    case fs::file_type::directory:
      break;
    case fs::file_type::not_found:
      throw CasePackException("The case folder does not exist.", folder.generic_string());
    default:
      throw CasePackException("The case folder is not a folder.", folder.generic_string());
  }
  if (TypeAt(folder / "case.dat") == fs::file_type::not_found)
    throw CasePackException("The case folder has no case.dat.", folder.generic_string());
  platform::ZipWriter zip;
  zip.Add("case.dat", ReadRecord(folder / "case.dat", "CaseData"));
  if (TypeAt(folder / "case.info") != fs::file_type::not_found)
    zip.Add("case.info", ReadRecord(folder / "case.info", "CaseInfo"));
  Entries rest;
  AddPictures(folder, rest);
  AddMachines(folder, rest);
  std::sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [name, bytes] : rest) zip.Add(std::move(name), std::move(bytes));
  platform::ByteArray archive = zip.Finish();
  // The archive as the game will read it: pictures a record names but the
  // folder lacks, pictures whose layout is broken, a case too large to read.
  const ArchiveReport report = CheckCaseArchive(archive, false);
  if (!report.ok) throw CasePackException(report.message, SourceOf(folder, report), report.line, report.column);
  return archive;
}

}  // namespace content
