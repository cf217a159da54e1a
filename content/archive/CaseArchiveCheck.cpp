/*
 * Reads an archive through CaseLoader and turns the first exception into a report, which
 * FormatArchiveError joins into one text. The loader updates an ArchivePosition as it goes, so
 * after a throw it still names the entry being read.
 */
#include "content/archive/CaseArchiveCheck.h"

#include "casedata/records/ImageInfo.h"
#include "content/archive/CaseLoader.h"
#include "content/archive/ImageEntry.h"
#include "platform/core/AuthorError.h"
#include "platform/core/Exception.h"
#include "platform/core/Text.h"
#include "platform/core/XmlObjectSerializer.h"

namespace content {

bool IsArchiveFile(std::string_view file) { return file.ends_with(".kxc") || file.ends_with(".kcf"); }

ArchiveReport CheckCaseArchive(const platform::ByteArray& bytes, bool stateMachine) {
  ArchiveReport report;
  ArchivePosition where;
  where.picture = [](const ImageInfo& image) { ReadImageLayout(image.Data(), platform::TextOf(image.ID())); };
  try {
    if (stateMachine) CaseLoader::ReadState(bytes, &where);
    else CaseLoader::ReadCase(bytes, &where);
    report.ok = true;
    return report;
  } catch (const platform::Exception& e) {
    report.message = InnermostMessage(e);
    // The message comes from the innermost exception, but the XML position may sit further out, so
    // the chain is walked from the outside in; with no XML exception both numbers stay 0.
    for (const platform::Exception* x = &e; x; x = x->InnerException().get())
      if (const auto* xml = dynamic_cast<const platform::XmlDocumentException*>(x)) {
        report.line = xml->Line();
        report.column = xml->Column();
        break;
      }
  } catch (const std::exception& e) {
    report.message = e.what();
  }
  // A state machine archive on its own has no outer entry.
  report.entry = stateMachine ? where.innerEntry : where.entry;
  report.innerEntry = stateMachine ? "" : where.innerEntry;
  return report;
}

std::string FormatArchiveError(std::string_view file, const ArchiveReport& report) {
  std::string text(file);
  // Bad XML in data.kcd of m.kcf inside a.kxc starts "a.kxc!m.kcf!data.kcd".
  if (!report.entry.empty()) text += "!" + report.entry;
  if (!report.innerEntry.empty()) text += "!" + report.innerEntry;
  return platform::FormatAuthorError(text, report.line, report.column, report.message);
}

}  // namespace content
