// UnpackCaseArchive (declared in CasePacker.h): entries streamed to
// temporary files, renamed into place once all are written.

#include <string>
#include <system_error>
#include <vector>

#include "content/archive/CasePacker.h"
#include "platform/core/FileReplace.h"
#include "platform/core/Text.h"
#include "platform/core/ZipArchive.h"

namespace content {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMachineSuffix = ".kcf";

// The entry's name as a path below the folder; refused when it would leave
// the folder or names no file.
fs::path SafePath(const std::string& name, const std::string& label) {
  const fs::path rel(platform::ZipArchive::CleanName(name));
  bool ok = !name.empty() && !rel.empty() && !name.starts_with("/") && !name.starts_with("\\");
  for (const fs::path& part : rel) ok = ok && part != ".." && part != "." && !part.has_root_name();
  if (!ok) throw CasePackException("The entry would be written outside the folder.", label);
  return rel;
}

class Unpacker {
public:
  Unpacker(const fs::path& folder, std::string_view archiveName, std::uint64_t budget)
      : m_folder(folder), m_archive(archiveName), m_budget(budget) {}

  // Removes what an unfinished unpack made: the writers remove their
  // temporary files as they go, then the folders made for them (deepest
  // first, and only while empty).
  ~Unpacker() {
    m_files.clear();
    for (auto it = m_madeFolders.rbegin(); it != m_madeFolders.rend(); ++it) {
      std::error_code ignored;
      fs::remove(*it, ignored);
    }
  }

  void Archive(const platform::ByteArray& bytes) {
    Entries(Open(bytes, m_archive, {}), {}, m_archive, false);
  }

  // Renames every written file into place, in the archive's order.
  void Commit() {
    for (platform::FileReplaceWriter& file : m_files)
      if (const auto failure = file.Commit())
        throw CasePackException(platform::Concat("Could not write the file: ", failure->reason), file.Path());
    m_madeFolders.clear();
  }

private:
  std::string Label(const std::string& within, const std::string& entry) const {
    return within.empty() ? entry : platform::Concat(within, "!", entry);
  }

  static platform::ZipArchive Open(platform::ByteArray bytes, const std::string& label, const std::string& name) {
    try {
      return platform::ZipArchive::OpenBytes(std::move(bytes), name);
    } catch (const platform::Exception& e) {
      throw CasePackException(e.MessageText(), label);
    }
  }

  void Entries(const platform::ZipArchive& zip, const fs::path& base, const std::string& within, bool nested) {
    for (const platform::ZipArchive::Entry& entry : zip.Entries()) {
      if (entry.name.ends_with('/')) continue;  // a folder entry; folders come with their files
      const std::string label = Label(within, entry.name);
      const fs::path rel = base / SafePath(entry.name, label);
      try {
        if (!nested && entry.name.ends_with(kMachineSuffix)) {
          // One nested archive at a time is held in memory, within the budget.
          Entries(Open(zip.Read(entry, m_budget), label, entry.name), rel, label, true);
        } else {
          Write(zip, entry, rel);
        }
      } catch (const platform::InflateBudgetException&) {
        throw CasePackException(platform::Concat("Unpacking the archive inflates more than ",
                                                 platform::BudgetText(m_budget.Limit()), " (the budget of one read)."),
                                label);
      } catch (const CasePackException&) {
        throw;
      } catch (const platform::Exception& e) {
        throw CasePackException(e.MessageText(), label);
      }
    }
  }

  void Write(const platform::ZipArchive& zip, const platform::ZipArchive::Entry& entry, const fs::path& rel) {
    const fs::path target = m_folder / rel;
    MakeFolders(rel.parent_path());
    platform::FileReplaceWriter file;
    const auto fail = [&target](const platform::FileReplaceFailure& failure) {
      throw CasePackException(platform::Concat("Could not write the file: ", failure.reason), target.generic_string());
    };
    if (const auto failure = file.Open(target.string(), platform::MissingFolders::Fail)) fail(*failure);
    zip.ReadTo(entry, m_budget, [&](const std::uint8_t* data, std::size_t size) {
      if (const auto failure = file.Write(data, size)) fail(*failure);
    });
    if (const auto failure = file.Close()) fail(*failure);
    m_files.push_back(std::move(file));
  }

  // Makes the missing folders down to the unpack folder's `rel`, noting
  // those it made so that a failure can take them away again.
  void MakeFolders(const fs::path& rel) {
    fs::path dir;
    for (const fs::path& part : m_folder / rel) {
      dir /= part;
      std::error_code ec;
      if (fs::is_directory(dir, ec)) continue;
      if (!fs::create_directory(dir, ec) || ec)
        throw CasePackException(platform::Concat("Could not make the folder: ",
                                                 ec ? ec.message() : std::string("a file stands in its place")),
                                dir.generic_string());
      m_madeFolders.push_back(dir);
    }
  }

  const fs::path m_folder;
  const std::string m_archive;
  platform::InflateBudget m_budget;
  std::vector<platform::FileReplaceWriter> m_files;
  std::vector<fs::path> m_madeFolders;
};

}  // namespace

void UnpackCaseArchive(const platform::ByteArray& archive, const fs::path& folder, std::string_view archiveName,
                       std::uint64_t budget) {
  Unpacker unpacker(folder, archiveName, budget);
  unpacker.Archive(archive);
  unpacker.Commit();
}

}  // namespace content
