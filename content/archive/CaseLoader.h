#pragma once

#include <functional>
#include <istream>
#include <string>

#include "casedata/base/Record.h"
#include "casedata/records/Case.h"
#include "platform/core/Exception.h"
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
class CaseLoader {
public:
  // Reads the file at the path as a case archive (see the stream form).
  static Case GetCaseData(const std::string& file);
  // Reads a case archive from a stream (to its end). Any failure raises one
  // KovantException whose message is that of the innermost cause and whose
  // inner error is the caught one; no partial case is returned.
  static Case GetCaseData(std::istream& dataStream);
  // The same over bytes in memory.
  static Case GetCaseDataFromBytes(platform::ByteArray bytes);
  // Reads a nested state machine archive with its pictures. A picture that
  // cannot be read raises KovantException "Could not load the texture [id]"
  // carrying the cause; other failures (not a zip, no "data.kcd", bad XML)
  // reach the caller as raised.
  static Ptr<StateMachineData> GetState(platform::ByteArray temp);

  // The reads above without the wrapping of errors, telling `where` which
  // entry they are at (null: not told). For the content author's check.
  static Case ReadCase(platform::ByteArray bytes, content::ArchivePosition* where);
  static Ptr<StateMachineData> ReadState(platform::ByteArray bytes, content::ArchivePosition* where);
};
