// kovant-data: the content author's check of the game's data files.
//
//   kovant-data check FILE    reads FILE as the data file its root element
//                             names; prints nothing and exits 0 when it
//                             reads, else prints the first error with its
//                             position to standard error and exits 1 (a
//                             case archive, FILE.kxc, or a state machine
//                             archive, FILE.kcf, is read as the game reads
//                             it, pictures included)
//   kovant-data format FILE   writes FILE in the canonical form of the case
//                             editor (UTF-8, two blanks per level) to
//                             standard output; errors as for check
//                             (archives have no canonical text form)
//
// Errors name the file relative to the content folder when it lies inside
// it. A wrong call exits 2 with the usage; a file that cannot be read exits 1,
// and so does one that is not a regular file (a FIFO, a device, a folder),
// which is refused before it is opened: a read of it could wait for ever.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "casedata/records/DataFileCheck.h"
#include "content/archive/CaseArchiveCheck.h"
#include "platform/core/FileRead.h"
#include "platform/core/Paths.h"

namespace {

// One command of the program: its name, its usage line and what it runs
// on the file's bytes (the file as errors name it).
struct Command {
  std::string_view name;
  std::string_view usage;
  int (*run)(const std::string& shownName, const std::string& bytes);
};

int ReportOrPrint(const std::string& shownName, const std::string& bytes, bool print) {
  const casedata::DataFileReport report = casedata::CheckDataFile(bytes);
  if (!report.ok) {
    std::cerr << casedata::FormatDataFileError(shownName, report) << '\n';
    return 1;
  }
  if (print) std::cout << report.canonical;
  return 0;
}

// Case and state machine archives are checked as the game reads them.
int CheckArchive(const std::string& shownName, const std::string& bytes) {
  const content::ArchiveReport report =
      content::CheckCaseArchive(platform::ByteArray(bytes.begin(), bytes.end()), shownName.ends_with(".kcf"));
  if (report.ok) return 0;
  std::cerr << content::FormatArchiveError(shownName, report) << '\n';
  return 1;
}

int Check(const std::string& shownName, const std::string& bytes) {
  if (content::IsArchiveFile(shownName)) return CheckArchive(shownName, bytes);
  return ReportOrPrint(shownName, bytes, false);
}
int Format(const std::string& shownName, const std::string& bytes) {
  if (content::IsArchiveFile(shownName)) {
    std::cerr << shownName << ": an archive has no canonical text form (use check)\n";
    return 2;
  }
  return ReportOrPrint(shownName, bytes, true);
}

constexpr Command kCommands[] = {
    {"check", "check FILE     report the first error of a data file or a .kxc / .kcf archive", &Check},
    {"format", "format FILE    print a data file in its canonical form", &Format},
};

int Usage() {
  std::cerr << "usage:";
  for (const Command& c : kCommands) std::cerr << "\n  kovant-data " << c.usage;
  std::cerr << "\nknown data files (root element):";
  for (const auto& root : casedata::DataFileRoots()) std::cerr << ' ' << root;
  std::cerr << '\n';
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  const std::string_view name = argv[1];
  const std::string file = argv[2];
  for (const Command& c : kCommands) {
    if (c.name != name) continue;
    const std::string shown = platform::Paths::ContentRelative(file);
    // Only a plain file is read: anything else is refused before it is
    // opened.
    std::string bytes;
    if (const auto failure = platform::ReadWholeFile(file, bytes, platform::FileKinds::PlainOnly)) {
      std::cerr << shown
                << (*failure == platform::FileReadFailure::NotAFile ? ": the file is not a regular file\n"
                                                                     : ": the file cannot be read\n");
      return 1;
    }
    // The commands report the faults of a file themselves; anything else
    // ends the tool with one line, not an abort.
    try {
      return c.run(shown, bytes);
    } catch (const std::exception& e) {
      std::cerr << shown << ": " << e.what() << '\n';
      return 1;
    }
  }
  return Usage();
}
