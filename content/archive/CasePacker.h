#pragma once

// Packing a case's XML source folder into a case archive and unpacking it
// again, with the error that names the file at fault.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "casedata/base/KovantException.h"
#include "platform/core/InflateBudget.h"
#include "platform/core/TypeInfo.h"

namespace content {

// A case source folder or archive that cannot be packed or unpacked.
// FileName() names the file at fault: a path as the caller gave the folder
// (a file below it, or the folder itself), or "<archive>!<entry>" for an
// entry of an archive ("<archive>!<machine>.kcf!<entry>" inside a nested
// one). Line() and Column() give the position inside an XML file (0 when
// the error has none).
class CasePackException : public KovantFileException {
public:
  CasePackException(std::string message, std::string file, int line = 0, int column = 0,
                    Where where = Where::current());

  int Line() const { return m_line; }
  int Column() const { return m_column; }
  // The error line an author reads, "<file>:<line>:<column>: <cause>", with
  // the file shown as `shownFile` (the caller's view of FileName()).
  std::string AuthorLine(std::string_view shownFile) const;

  const char* TypeName() const override { return "CasePackException"; }
  std::shared_ptr<const platform::Exception> Clone() const override {
    return std::make_shared<CasePackException>(*this);
  }

private:
  int m_line = 0;
  int m_column = 0;
};

// Packs the XML source folder of a case into a case archive, and back.
//
// What goes in is what a case archive holds, and nothing else:
//   case.dat             required, a regular file holding a CaseData record;
//   case.info            when present, a regular file holding a CaseInfo;
//   Images/...           every file below the folder Images: the case
//                        record's pictures;
//   <name>.kcf/          a state machine, at any depth outside Images: a
//                        folder holding data.kcd (a StateMachineData record)
//                        and its pictures under Images/.
// Anything else (an old .kxc, notes, backups, names starting with ".") is
// left out. The source is refused, with CasePackException naming the file,
// when case.dat is missing, when a file that goes in is not a regular file
// (a FIFO, a device, a folder named case.dat), when an XML file fails the
// content author's check (casedata::CheckDataFile; the error carries its
// position) or holds another record, when a .kcf is not a folder or has no
// data.kcd, and when the archive it gives does not read back as the game
// reads it (content::CheckCaseArchive; the error names the source file of
// the entry at fault). A missing folder is reported as missing.
//
// Entry order and time stamps are fixed, so the same folder always gives
// the same bytes: "case.dat", "case.info", then every other entry in byte
// order of its name ("/" separated); a ".kcf" folder becomes one entry
// holding a nested archive in the same order with "data.kcd" first.
platform::ByteArray PackCaseFolder(const std::filesystem::path& folder);

// Writes every entry of a case archive below the folder, unpacking each
// ".kcf" entry into a folder of that name; PackCaseFolder of the result
// gives the archive again when it was packed so. Each entry is inflated in
// blocks straight into a temporary file beside its target (a nested archive
// is held in memory while its entries are written); only when every entry
// is written are they renamed into place, so a failure (a damaged entry, a
// name that would leave the folder, the budget, a full disk) writes
// nothing, and removes the folders it made. The entries together may
// inflate `budget` bytes (nested archives counted with their entries).
// Errors are CasePackException naming "<archiveName>!<entry>" (the entry
// alone when archiveName is empty), or the file that could not be written.
// Files that stand in the folder already are overwritten when the archive
// holds them and kept otherwise; whether to write into a folder that is not
// empty is the caller's decision.
void UnpackCaseArchive(const platform::ByteArray& archive, const std::filesystem::path& folder,
                       std::string_view archiveName = {},
                       std::uint64_t budget = platform::InflateBudget::kDefaultBytes);

}  // namespace content
