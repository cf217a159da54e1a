#pragma once

// The content author's check of a data file: read exactly as the game reads
// the record its root element names, and written back in canonical form.

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Exception;
}

namespace casedata {

// What checking a file found.
struct DataFileReport {
  // The file reads as a record of its kind.
  bool ok = false;
  // The root element's name ("" when the text holds none).
  std::string root;
  // Where the first error lies (1-based; 0 when unknown) and what it is.
  int line = 0;
  int column = 0;
  std::string message;
  // The canonical form of the case editor (UTF-8, two blanks per level);
  // empty unless ok.
  std::string canonical;
};

// The root elements of the data files, in this order: catalogue, game data,
// case data, case info, state machine, scenario, name pool, case list.
const std::vector<std::string>& DataFileRoots();

// Reads the bytes (encoding from the byte-order mark or the declaration,
// UTF-8 when neither names one) as the data file their root names and
// writes the record back. Never throws for bad input: the first error and
// its position are in the report.
DataFileReport CheckDataFile(std::string_view bytes);

// The report of a failed read: the position an XmlDocumentException names
// (0 when the error names none) and the innermost cause's message.
DataFileReport ReportOfReadError(const platform::Exception& error);

// "<file>:<line>:<column>: <message>" (the position left out when unknown).
std::string FormatDataFileError(std::string_view file, const DataFileReport& report);

}  // namespace casedata
