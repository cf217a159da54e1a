/*
 * Reads files through frame-by-frame requests and turns failed reads into the error texts that get
 * logged. ReadFromSollerby wraps ReadFile and leaves its result in a shared FileRead, which the
 * caller inspects once the routine has ended. The failure functions unwrap an exception to its
 * causes; for archives, the bytes are read a second time to find the entry at fault.
 */
#include "content/loader/detail/FileRead.h"

#include <cmath>

#include "casedata/records/DataFileCheck.h"
#include "content/archive/CaseArchiveCheck.h"
#include "content/archive/CaseLoader.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/core/XmlObjectSerializer.h"
#include "platform/engine/FileRequest.h"
#include "platform/engine/RealClock.h"

namespace content::detail {

// Both parameters are taken by value because the routine outlives the call that created it;
// references could dangle after the first yield.
platform::engine::Routine ReadFile(std::string path, std::shared_ptr<FileRead> out) {
  auto request = platform::engine::FileRequest::Get(path);
  while (!request->IsDone()) co_yield nullptr;
  if (request->Error()) {
    out->error = DataFiles::ContentName(path) + ": " + *request->Error();
  } else {
    out->bytes = request->Bytes();
    out->text = request->Text();
  }
  request->Dispose();
}

std::string SollerbyPath(const std::string& folder, const std::string& name, const std::string& extension) {
  const std::string prefix = DataFiles::GetPlatformspecificFilePath(folder + "/");
  // With the extension ".kxc", "Erster" gains the prefix and the ending, while "Anders.kxc" gains
  // only the prefix.
  std::string path = name.find(prefix) != std::string::npos ? name : prefix + name;
  if (!path.ends_with(extension)) path += extension;
  return path;
}

platform::engine::Routine ReadFromSollerby(std::string path, std::shared_ptr<FileRead> out) {
  co_yield ReadFile(path, out);
  // Also true for a file that was read without error but is empty, so that gets the warning too.
  if (out->bytes.empty()) {
    platform::Log::Warning("Error loading file: " + path + " from Sollerby");
  } else if (out->error) {
    out->bytes.clear();
    out->text.clear();
  }
}

std::string DataFileFailure(const std::string& name, const std::exception& e) {
  const std::shared_ptr<const platform::Exception> error = platform::ToInner(e);
  return casedata::FormatDataFileError(name, casedata::ReportOfReadError(*error));
}

std::string ArchiveFailure(const std::string& name, const DataFiles::Bytes& bytes, bool machine,
                           const std::exception& e, std::uint64_t readBudget) {
  content::ArchiveReport report;
  const std::shared_ptr<const platform::Exception> error = platform::ToInner(e);
  report.message = content::InnermostMessage(*error);
  // Walks from the outermost cause inwards and takes the first XML position. A second line
  // "<Name>Haupt</Nam>" is reported as 2:14, the N of the wrong end tag.
  for (const platform::Exception* at = error.get(); at; at = at->InnerException().get())
    if (const auto* xml = dynamic_cast<const platform::XmlDocumentException*>(at)) {
      report.line = xml->Line();
      report.column = xml->Column();
      break;
    }
  // Read again, only to learn the entry: this runs on failures alone. A
  // read that goes through now failed for another reason than its bytes
  // (none of its entries is to blame).
  content::ArchivePosition where;
  // A fresh budget of the same size makes an archive that ran out do so again; a larger one could
  // let the read pass and name no entry.
  platform::InflateBudget budget(readBudget);
  try {
    if (machine)
      CaseLoader::ReadState(bytes, &where, budget);
    else
      CaseLoader::ReadCase(bytes, &where, budget);
  } catch (...) {
    // A lone machine archive has no outer entry, so its inner one moves up: "data.kcd" instead of
    // "Haupt.kcf!data.kcd".
    report.entry = machine ? where.innerEntry : where.entry;
    report.innerEntry = machine ? "" : where.innerEntry;
  }
  return content::FormatArchiveError(name, report);
}

std::string MillisecondsSince(double start) {
  // The clock counts seconds; 0.0129 becomes 12.9 and is cut to "12".
  const double ms = (platform::engine::RealClock::Now() - start) * 1000.0;
  return platform::num::FormatInt(static_cast<std::int64_t>(std::floor(ms)));
}

}  // namespace content::detail
