#pragma once

// The reader of case and state machine archives into records, under a budget
// of inflated bytes, telling error reports which entry it is at.

#include <cstdint>
#include <functional>
#include <istream>
#include <string>

#include "casedata/base/Record.h"
#include "casedata/records/Case.h"
#include "platform/core/Exception.h"
#include "platform/core/InflateBudget.h"
#include "platform/core/TypeInfo.h"

class ImageInfo;
class StateMachineData;

namespace content {

// Where a read of a case archive stands, for reports that name the entry:
// the entry of the outer archive being read and, inside a nested state
// machine archive, the entry of that one ("" outside). When `picture` is
// set, it sees every picture once its bytes are in, and may raise.
struct ArchivePosition {
  std::string entry;
  std::string innerEntry;
  std::function<void(const ImageInfo&)> picture;
};

// The message of the innermost error of the chain: the root cause.
std::string InnermostMessage(const platform::Exception& e);

}  // namespace content

// Reads case archives (".kxc") and state machine archives (".kcf") into
// records. Keeps no state: calls may run on several threads at once, each
// on its own archive objects.
//
// A case archive is a zip holding "case.dat" (CaseData), "case.info"
// (CaseInfo), one nested zip per state machine (entries ending ".kcf", each
// with "data.kcd" and its own pictures under "Images/") and the case
// record's pictures under "Images/"; other entries are ignored.
//
// Every read has a budget: the bytes it may inflate, counted over every
// entry it inflates (case.dat, case.info, each nested archive and what is
// inflated inside it, pictures) and every copy of a picture it hands out
// again. A picture entry is inflated once per archive however often the
// image lists name it; a second record of the same picture gets a copy of
// the bytes. A read that would pass its budget fails with KovantException
// "Reading the case archive[ <name>] inflates more than <budget> (at the
// entry <entry>)." ("state machine archive" for GetState; a nested entry is
// named "<machine>.kcf!<entry>"), and keeps nothing.
class CaseLoader {
public:
  // The budget of a read unless the caller names one (512 MiB).
  static constexpr std::uint64_t kDefaultReadBudget = platform::InflateBudget::kDefaultBytes;

  // Reads the file at the path as a case archive (see the stream form); a
  // budget failure names the file.
  static Case GetCaseData(const std::string& file, std::uint64_t budget = kDefaultReadBudget);
  // Reads a case archive from a stream (to its end). Any failure raises one
  // KovantException whose message is that of the innermost cause and whose
  // inner error is the caught one; no partial case is returned.
  static Case GetCaseData(std::istream& dataStream, std::uint64_t budget = kDefaultReadBudget);
  // The same over bytes in memory.
  static Case GetCaseDataFromBytes(platform::ByteArray bytes, std::uint64_t budget = kDefaultReadBudget);
  // Reads a nested state machine archive with its pictures. A picture that
  // cannot be read raises KovantException "Could not load the texture [id]"
  // carrying the cause; other failures (not a zip, no "data.kcd", bad XML,
  // the budget) reach the caller as raised.
  static Ptr<StateMachineData> GetState(platform::ByteArray temp, std::uint64_t budget = kDefaultReadBudget);

  // The reads above without the wrapping of errors, telling `where` which
  // entry they are at (null: not told). For the content author's check. The
  // forms with a budget take from it, so a caller learns what was inflated.
  static Case ReadCase(platform::ByteArray bytes, content::ArchivePosition* where);
  static Case ReadCase(platform::ByteArray bytes, content::ArchivePosition* where, platform::InflateBudget& budget);
  static Ptr<StateMachineData> ReadState(platform::ByteArray bytes, content::ArchivePosition* where);
  static Ptr<StateMachineData> ReadState(platform::ByteArray bytes, content::ArchivePosition* where,
                                         platform::InflateBudget& budget);
};
