#include "content/archive/CasePacker.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "casedata/base/KovantException.h"
#include "platform/core/FileRead.h"
#include "platform/core/Text.h"
#include "platform/core/ZipArchive.h"

namespace content {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMachineSuffix = ".kcf";

platform::ByteArray ReadFile(const fs::path& path) {
  platform::ByteArray bytes;
  if (platform::ReadWholeFile(path.string(), bytes))
    throw KovantFileException("Could not read the file.", path.generic_string());
  return bytes;
}

// The files and ".kcf" folders below `folder`, as "/"-separated relative
// names, in the packing order: the given first names (when present), then
// the rest in byte order.
std::vector<std::string> Listing(const fs::path& folder, std::initializer_list<std::string_view> first) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string leaf = it->path().filename().string();
    if (leaf.starts_with(".")) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    const std::string rel = fs::relative(it->path(), folder).generic_string();
    if (it->is_directory()) {
      if (leaf.ends_with(kMachineSuffix)) {
        names.push_back(rel);
        it.disable_recursion_pending();
      }
      continue;
    }
    if (it->is_regular_file()) names.push_back(rel);
  }
  if (ec) throw KovantFileException(platform::Concat("Could not list the folder: ", ec.message()), folder.generic_string());
  auto rank = [&](const std::string& name) {
    std::size_t i = 0;
    for (std::string_view f : first) {
      if (name == f) return i;
      ++i;
    }
    return i;
  };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    const std::size_t ra = rank(a), rb = rank(b);
    return ra != rb ? ra < rb : a < b;
  });
  return names;
}

platform::ByteArray PackFolder(const fs::path& folder, std::initializer_list<std::string_view> first, bool nested) {
  platform::ZipWriter zip;
  for (const std::string& name : Listing(folder, first)) {
    const fs::path path = folder / fs::path(name);
    if (fs::is_directory(path)) {
      if (nested)
        throw KovantFileException("A state machine archive cannot hold another one.", path.generic_string());
      zip.Add(name, PackFolder(path, {"data.kcd"}, true));
    } else {
      zip.Add(name, ReadFile(path));
    }
  }
  return zip.Finish();
}

// The entry's name as a path below the folder; none for a name that would
// leave it or that names no file.
fs::path SafePath(const std::string& name, const std::string& archive) {
  const fs::path rel(platform::ZipArchive::CleanName(name));
  bool ok = !name.empty() && !rel.empty() && !name.starts_with("/") && !name.starts_with("\\");
  for (const fs::path& part : rel) ok = ok && part != ".." && part != "." && !part.has_root_name();
  if (!ok) throw KovantFileException(platform::Concat("The entry [", name, "] would be written outside the folder."), archive);
  return rel;
}

void WriteFile(const fs::path& path, const platform::ByteArray& bytes) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw KovantFileException("Could not write the file.", path.generic_string());
}

struct Planned {
  fs::path path;
  platform::ByteArray bytes;
};

void Plan(const platform::ZipArchive& zip, const fs::path& base, const std::string& label, bool nested,
          std::vector<Planned>& out) {
  for (const auto& entry : zip.Entries()) {
    if (entry.name.ends_with('/')) continue;  // a folder entry; folders come with their files
    const fs::path rel = SafePath(entry.name, label);
    platform::ByteArray bytes = zip.Read(entry);
    if (!nested && entry.name.ends_with(kMachineSuffix)) {
      const platform::ZipArchive inner = platform::ZipArchive::OpenBytes(std::move(bytes), entry.name);
      Plan(inner, base / rel, label + "!" + entry.name, true, out);
    } else {
      out.push_back({base / rel, std::move(bytes)});
    }
  }
}

}  // namespace

platform::ByteArray PackCaseFolder(const fs::path& folder) {
  if (!fs::is_regular_file(folder / "case.dat"))
    throw KovantFileException("The case folder has no case.dat.", folder.generic_string());
  return PackFolder(folder, {"case.dat", "case.info"}, false);
}

void UnpackCaseArchive(const platform::ByteArray& archive, const fs::path& folder) {
  const platform::ZipArchive zip = platform::ZipArchive::OpenBytes(archive);
  std::vector<Planned> files;
  Plan(zip, folder, "", false, files);
  for (const Planned& f : files) WriteFile(f.path, f.bytes);
}

}  // namespace content
