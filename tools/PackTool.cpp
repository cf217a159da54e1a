// kovant-pack: packs a case's XML source folder into a case archive, and
// unpacks one for authors.
//
//   kovant-pack FOLDER OUT.kxc            packs FOLDER (case.dat, case.info,
//                                         one FOLDER per state machine named
//                                         *.kcf, pictures under Images/)
//   kovant-pack --unpack IN.kxc FOLDER    writes the archive's entries below
//                                         FOLDER, nested archives as folders
//
// The same folder always gives the same archive bytes. Wrong usage exits 2;
// bad input prints one error line to standard error and exits 1.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "casedata/base/KovantException.h"
#include "content/archive/CasePacker.h"
#include "platform/core/Exception.h"
#include "platform/core/FileRead.h"

namespace {

int Usage() {
  std::cerr << "usage: kovant-pack FOLDER OUT.kxc\n       kovant-pack --unpack IN.kxc FOLDER\n";
  return 2;
}

std::string Describe(const std::exception& e) {
  if (auto* f = dynamic_cast<const KovantFileException*>(&e)) return platform::TextOf(f->FileName()) + ": " + f->MessageText();
  if (auto* p = dynamic_cast<const platform::Exception*>(&e)) return p->MessageText();
  return e.what();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return Usage();
  const bool unpack = argc == 4;
  if (unpack != (std::string(argv[1]) == "--unpack")) return Usage();
  try {
    if (unpack) {
      const std::string in = argv[2];
      platform::ByteArray bytes;
      if (platform::ReadWholeFile(in, bytes)) {
        std::cerr << in << ": cannot be read\n";
        return 1;
      }
      try {
        content::UnpackCaseArchive(bytes, argv[3]);
      } catch (const std::exception& e) {
        std::cerr << in << ": " << Describe(e) << '\n';
        return 1;
      }
      return 0;
    }
    const std::string out = argv[2];
    const platform::ByteArray bytes = content::PackCaseFolder(argv[1]);
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    if (file) file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
      std::cerr << out << ": cannot be written\n";
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << Describe(e) << '\n';
    return 1;
  }
}
