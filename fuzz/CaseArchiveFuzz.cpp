// The case archive reader on any bytes: a case archive (or a state machine
// archive) reads or fails with one KovantException, never a crash, a leak
// or a hang. What reads is copied both ways and its pictures' layouts are
// checked; the content author's check reports on the same bytes. A read
// under a small budget takes the budget's way out on ordinary inputs.

#include <cstddef>
#include <cstdint>

#include "casedata/base/KovantException.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/ImageInfo.h"
#include "casedata/records/StateMachineData.h"
#include "content/archive/CaseArchiveCheck.h"
#include "content/archive/CaseLoader.h"
#include "content/archive/ImageEntry.h"
#include "platform/core/InflateBudget.h"
#include "platform/core/Log.h"

namespace {

void Pictures(const std::vector<Ptr<ImageInfo>>& images) {
  for (const auto& image : images) {
    if (!image) continue;
    try {
      content::ReadImageLayout(image->Data(), platform::TextOf(image->ID()));
    } catch (const KovantException&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (platform::Log::SetSink([](const platform::LogEntry&) {}), true);
  (void)quiet;
  const platform::ByteArray bytes(data, data + size);
  try {
    const Case c = CaseLoader::GetCaseDataFromBytes(bytes);
    Pictures(c.CaseData()->ImageIDs());
    for (const auto& m : c.StateMachineData()) Pictures(m->ImageIDs());
    c.Copy(false);
    c.Copy(true);
  } catch (const KovantException&) {
    // The one error form of a bad archive.
  }
  try {
    CaseLoader::GetState(bytes);
  } catch (const platform::Exception&) {
  }
  content::CheckCaseArchive(bytes, false);
  content::CheckCaseArchive(bytes, true);
  platform::InflateBudget small(4096);
  try {
    CaseLoader::ReadCase(bytes, nullptr, small);
  } catch (const platform::Exception&) {
  }
  return 0;
}
