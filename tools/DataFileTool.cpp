// datafile: the content author's check of the game's data files.
//
//   datafile check FILE    reads FILE as the data file its root element
//                             names; prints nothing and exits 0 when it
//                             reads, else prints the first error with its
//                             position to standard error and exits 1
//                             (a case archive, FILE.kxc, or a state
//                             machine archive, FILE.kcf, is read as the
//                             game reads it, pictures included)
//   datafile format FILE   writes FILE in the canonical form of the case
//                             editor (UTF-8, two blanks per level) to
//                             standard output; errors as for check
//
// Wrong usage or an unreadable file exits 2.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "casedata/records/DataFileCheck.h"
#include "content/archive/CaseArchiveCheck.h"

namespace {

int Usage() {
  std::cerr << "usage: datafile check FILE\n       datafile format FILE\nknown data files (root element):";
  for (const auto& root : casedata::DataFileRoots()) std::cerr << ' ' << root;
  std::cerr << '\n';
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  const std::string command = argv[1];
  const std::string file = argv[2];
  if (command != "check" && command != "format") return Usage();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << file << ": cannot be read\n";
    return 2;
  }
  std::stringstream bytes;
  bytes << in.rdbuf();
  if (content::IsArchiveFile(file)) {
    // Case and state machine archives are checked as the game reads them;
    // they have no canonical text form.
    if (command != "check") return Usage();
    const std::string raw = bytes.str();
    const content::ArchiveReport archive =
        content::CheckCaseArchive(platform::ByteArray(raw.begin(), raw.end()), file.ends_with(".kcf"));
    if (archive.ok) return 0;
    std::cerr << content::FormatArchiveError(file, archive) << '\n';
    return 1;
  }
  const casedata::DataFileReport report = casedata::CheckDataFile(bytes.str());
  if (!report.ok) {
    std::cerr << casedata::FormatDataFileError(file, report) << '\n';
    return 1;
  }
  if (command == "format") std::cout << report.canonical;
  return 0;
}
