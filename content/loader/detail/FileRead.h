#pragma once

// Inside the content loader: local file requests, and the error texts it logs
// for data files and archives that do not read.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "content/archive/CaseLoader.h"
#include "content/loader/DataFiles.h"
#include "platform/engine/Routine.h"

namespace content::detail {

// What a local file request gave: its error text naming the file from the
// content folder ("GameData/develop/Names.xml: File not found"), or its bytes.
struct FileRead {
  std::optional<std::string> error;
  DataFiles::Bytes bytes;
  std::string text;  // the bytes as UTF-8, without a byte-order mark
};

// Sends a local file request for path, waits frame by frame until it is
// done, and keeps what it gave; the request is disposed.
platform::engine::Routine ReadFile(std::string path, std::shared_ptr<FileRead> out);

// The file of an item in a folder of the content folder: the name itself
// when it already holds the folder, the extension added unless it ends so.
std::string SollerbyPath(const std::string& folder, const std::string& name, const std::string& extension);

// Reads a packed case or scenario file of the content folder. No bytes:
// the warning "Error loading file: <path> from Sollerby". Bytes with an
// error: nothing. The bytes are kept only when the read succeeded.
platform::engine::Routine ReadFromSollerby(std::string path, std::shared_ptr<FileRead> out);


// Why a data file of the content folder does not read, in the authors'
// form: its name, the position the XML reader names and the innermost
// cause ("CaseList.xml:44:14: <cause>"; "<name>: <cause>" without a
// position).
std::string DataFileFailure(const std::string& name, const std::exception& e);

// Why an archive does not read, in the authors' form: its name, the entry
// the reader failed in, the position in that entry and the innermost cause
// ("CaseFiles/Kaputt.kxc!Haupt.kcf!data.kcd:3:7: <cause>"); the name alone
// when the bytes are no archive at all. machine: the bytes are one state
// machine archive, not a case archive. The entry is learnt by reading the
// bytes again, within `readBudget` as the failed read was.
std::string ArchiveFailure(const std::string& name, const DataFiles::Bytes& bytes, bool machine,
                           const std::exception& e, std::uint64_t readBudget = CaseLoader::kDefaultReadBudget);

// Milliseconds of real time since start, as whole-number text.
std::string MillisecondsSince(double start);

}  // namespace content::detail
