// The content loader's read of a medical catalogue or game data file on any
// bytes: the records or a clean read error, never a crash or a leak. What
// was read answers the look-ups, writes and reads back. The first byte
// chooses the document ("G": game data, else the catalogue); the rest is
// the document.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "casedata/base/SerializationHelper.h"
#include "casedata/records/CaseDataTypes.h"
#include "casedata/records/GameData.h"
#include "platform/core/XmlObjectSerializer.h"

namespace {

void Exercise(const MedicalData& md) {
  md.GetName(std::string("EX_EKG"));
  md.GetMeasurementInfo(std::string("K"));
  md.GetGeneralValue(std::string("Age"));
  md.GetProfilesThatIncludeLab(std::string("CRP"));
  md.AllExaminations();
  md.AllTreatments();
  for (const auto& lab : md.NumericLabs()) {
    try {
      lab->GetLabResult();
      lab->GetNorm();
    } catch (const platform::Exception&) {
      // A broken value (decimals out of range, a urine value of -1) fails
      // with a clear error.
    }
  }
  for (const auto& r : md.ActionResults)
    if (r) md.GetActionResult(r->ActionID());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  casedata::EnsureTypesRegistered();
  if (size == 0) return 0;
  const bool asGameData = data[0] == 'G';
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    if (asGameData) {
      auto gd = SerializationHelper::ReadUTF8DataFromXMLString<GameData>(std::string(bytes));
      if (!gd) return 0;
      gd->GetName(std::string("EX_EKG"));
      if (gd->MedicalData()) Exercise(*gd->MedicalData());
      SerializationHelper::ReadDataFromString<GameData>(SerializationHelper::WriteDataToString<GameData>(gd, true));
    } else {
      auto md = SerializationHelper::ReadUTF8DataFromXMLString<MedicalData>(std::string(bytes));
      if (!md) return 0;
      Exercise(*md);
      SerializationHelper::ReadDataFromString<MedicalData>(
          SerializationHelper::WriteDataToString<MedicalData>(md, false));
    }
  } catch (const platform::XmlDocumentException&) {
  }
  return 0;
}
