// kovant-pack: packs a case's XML source folder into a case archive, and
// unpacks one for authors.
//
//   kovant-pack FOLDER OUT.kxc
//       packs FOLDER. Only what a case archive holds goes in: case.dat,
//       case.info, the case's pictures under Images/, and one folder per
//       state machine named *.kcf (its data.kcd and its pictures under
//       Images/). Anything else in FOLDER (an old .kxc, notes, backups,
//       names starting with ".") is left out. FOLDER is refused when it is
//       missing, has no case.dat, holds an XML file that fails the check of
//       `kovant-data check` or a .kcf without data.kcd, or when a file that
//       would go in is not a regular file; the archive is then read back as
//       the game reads it, and refused unless it reads. OUT is replaced
//       through a temporary file only when all of this passed, so a failure
//       keeps the previous OUT.
//   kovant-pack --unpack [--force] IN.kxc FOLDER
//       writes the archive's entries below FOLDER, nested archives as
//       folders; each entry is streamed to a temporary file, and all are
//       renamed into place once every entry is written. A FOLDER that is
//       not empty is refused unless --force is given (then the files the
//       archive holds are overwritten, the others kept).
//
// The same folder always gives the same archive bytes. Wrong usage exits 2;
// bad input prints one error line to standard error ("file:line:column:
// cause", files relative to the content folder, an archive's entry as
// "archive!entry") and exits 1.

#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "casedata/base/KovantException.h"
#include "content/archive/CasePacker.h"
#include "platform/core/Exception.h"
#include "platform/core/FileRead.h"
#include "platform/core/FileReplace.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

namespace {

namespace fs = std::filesystem;

int Usage() {
  std::cerr << "usage: kovant-pack FOLDER OUT.kxc\n       kovant-pack --unpack [--force] IN.kxc FOLDER\n";
  return 2;
}

int Fail(std::string_view line) {
  std::cerr << line << '\n';
  return 1;
}

// An error's file as the author reads it: paths relative to the content
// folder; "archive!entry" names are already shown so.
std::string Shown(const std::string& file, std::string_view archive) {
  if (!archive.empty() && (file == archive || file.starts_with(std::string(archive) + "!"))) return file;
  return platform::Paths::ContentRelative(file);
}

std::string Describe(const std::exception& e, std::string_view archive) {
  if (auto* p = dynamic_cast<const content::CasePackException*>(&e))
    return p->AuthorLine(Shown(platform::TextOf(p->FileName()), archive));
  if (auto* p = dynamic_cast<const platform::Exception*>(&e)) return p->MessageText();
  return e.what();
}

int Pack(const std::string& folder, const std::string& out) {
  const platform::ByteArray bytes = content::PackCaseFolder(folder);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (const auto failure = platform::ReplaceFile(out, text, platform::MissingFolders::Fail))
    return Fail(platform::Paths::ContentRelative(out) + ": cannot be written (" + failure->reason + ")");
  return 0;
}

int Unpack(const std::string& in, const std::string& folder, bool force) {
  const std::string shownIn = platform::Paths::ContentRelative(in);
  const std::string shownFolder = platform::Paths::ContentRelative(folder);
  std::error_code ec;
  const fs::file_type type = fs::status(in, ec).type();
  if (type == fs::file_type::not_found) return Fail(shownIn + ": the file does not exist");
  // A FIFO or a device is never opened: a read of it may wait for ever.
  if (type != fs::file_type::regular && type != fs::file_type::none)
    return Fail(shownIn + ": the file is not a regular file");
  switch (fs::status(folder, ec).type()) {
    case fs::file_type::not_found:
      break;
    case fs::file_type::directory:
      if (!force && !fs::is_empty(folder, ec))
        return Fail(shownFolder + ": the folder is not empty (--force writes the archive's files into it)");
      if (ec) return Fail(shownFolder + ": the folder cannot be read (" + ec.message() + ")");
      break;
    default:
      return Fail(shownFolder + ": is not a folder");
  }
  platform::ByteArray bytes;
  if (platform::ReadWholeFile(in, bytes, platform::FileKinds::PlainOnly))
    return Fail(shownIn + ": the file cannot be read");
  content::UnpackCaseArchive(bytes, folder, shownIn);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string first = argv[1];
  const bool unpack = first == "--unpack";
  const bool force = unpack && argc == 5 && std::string(argv[2]) == "--force";
  if (unpack ? argc != 4 + (force ? 1 : 0) : (argc != 3 || first.starts_with("--"))) return Usage();
  const std::string in = argv[argc - 2];
  const std::string out = argv[argc - 1];
  try {
    return unpack ? Unpack(in, out, force) : Pack(in, out);
  } catch (const std::exception& e) {
    return Fail(Describe(e, unpack ? platform::Paths::ContentRelative(in) : std::string()));
  }
}
