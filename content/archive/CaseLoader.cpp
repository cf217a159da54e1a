#include "content/archive/CaseLoader.h"

#include <fstream>

#include "casedata/base/KovantException.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/ImageInfo.h"
#include "casedata/records/StateMachineData.h"
#include "content/archive/ZipArchiveReader.h"
#include "platform/core/Exception.h"
#include "platform/core/FileRead.h"
#include "platform/core/Text.h"
#include "platform/core/ZipArchive.h"

namespace {

constexpr const char* kMachineSuffix = ".kcf";
constexpr const char* kNoName = "NO NAME PROVIDED";

void Tell(content::ArchivePosition* where, std::string_view entry) {
  if (where) where->entry = std::string(entry);
}
void TellInner(content::ArchivePosition* where, std::string_view entry) {
  if (where) where->innerEntry = std::string(entry);
}

// Fills the pictures the list names from the archive: "Images/" + id, else
// "Images/" + id + ".raw", any letter case.
void LoadPicture(ImageInfo& image, IArchiveReader& zip, const content::ArchivePosition* where) {
  platform::ByteArray bytes = SerializationHelper::LoadTexture(zip, platform::TextOf(image.ID()));
  if (bytes.empty())
    throw KovantException(platform::Concat("Could not load the image [", image.ID(), "] from zip-casefile: ", zip.FileName()));
  image.SetData(std::move(bytes));
  if (where && where->picture) where->picture(image);
}

std::string PictureEntry(const ImageInfo& image) { return platform::Concat("Images/", image.ID()); }

// The text of an XML entry with a UTF-8 byte-order mark dropped.
std::string Utf8Text(const platform::ByteArray& bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return std::string(text);
}

}  // namespace

std::string content::InnermostMessage(const platform::Exception& e) {
  const platform::Exception* inner = &e;
  while (inner->InnerException()) inner = inner->InnerException().get();
  return inner->MessageText();
}

Case CaseLoader::GetCaseData(const std::string& file) {
  platform::ByteArray bytes;
  if (const auto failure = platform::ReadWholeFile(file, bytes)) {
    if (*failure == platform::FileReadFailure::NotFound)
      throw KovantException(platform::Concat("Could not find file '", file, "'."));
    throw KovantException(platform::Concat("Could not read the file '", file, "'."));
  }
  return GetCaseDataFromBytes(std::move(bytes));
}

Case CaseLoader::GetCaseData(std::istream& dataStream) {
  platform::ByteArray bytes;
  try {
    bytes = SerializationHelper::ReadFully(dataStream);
  } catch (...) {
    std::shared_ptr<const platform::Exception> caught = platform::CurrentAsInner();
    throw KovantException(caught->MessageText(), caught);
  }
  return GetCaseDataFromBytes(std::move(bytes));
}

Case CaseLoader::GetCaseDataFromBytes(platform::ByteArray bytes) {
  try {
    return ReadCase(std::move(bytes), nullptr);
  } catch (...) {
    // The caller sees the root cause's message; the whole chain stays
    // reachable as the inner error.
    std::shared_ptr<const platform::Exception> caught = platform::CurrentAsInner();
    throw KovantException(content::InnermostMessage(*caught), caught);
  }
}

Case CaseLoader::ReadCase(platform::ByteArray bytes, content::ArchivePosition* where) {
  casedata::EnsureCaseRecordTypesRegistered();
  Case result;
  const platform::ZipArchive zip = platform::ZipArchive::OpenBytes(std::move(bytes));
  content::ZipArchiveReader reader(zip);
  for (const platform::ZipArchive::Entry& entry : zip.Entries()) {
    Tell(where, entry.name);
    TellInner(where, "");
    const std::string& name = entry.cleanName;
    if (name == "case.dat") {
      auto in = content::MakeByteStream(zip.Read(entry));
      Ptr<CaseData> data = SerializationHelper::ReadDataFromStream<CaseData>(*in);
      if (!data) throw KovantException("The entry case.dat holds no case record.");
      for (const Ptr<ImageInfo>& image : data->ImageIDs()) {
        if (!image) continue;
        Tell(where, PictureEntry(*image));
        LoadPicture(*image, reader, where);
      }
      result.SetCaseData(std::move(data));
    }
    if (name == "case.info") {
      auto in = content::MakeByteStream(zip.Read(entry));
      result.SetInfoData(SerializationHelper::ReadDataFromStream<CaseInfo>(*in));
    }
    if (name.ends_with(kMachineSuffix)) result.StateMachineData().push_back(ReadState(zip.Read(entry), where));
  }
  return result;
}

Ptr<StateMachineData> CaseLoader::GetState(platform::ByteArray temp) { return ReadState(std::move(temp), nullptr); }

Ptr<StateMachineData> CaseLoader::ReadState(platform::ByteArray bytes, content::ArchivePosition* where) {
  casedata::EnsureCaseRecordTypesRegistered();
  TellInner(where, "");
  const platform::ZipArchive zip = platform::ZipArchive::OpenBytes(std::move(bytes));
  TellInner(where, "data.kcd");
  const platform::ZipArchive::Entry* data = zip.Find("data.kcd", true);
  if (!data) throw platform::IOException(platform::Concat("The entry data.kcd does not exist in the zip", zip.Name()));
  Ptr<StateMachineData> machine = SerializationHelper::ReadDataFromString<StateMachineData>(Utf8Text(zip.Read(*data)));
  if (!machine) throw KovantException("The entry data.kcd holds no state machine.");
  content::ZipArchiveReader reader(zip);
  for (const Ptr<ImageInfo>& image : machine->ImageIDs()) {
    if (!image) continue;
    TellInner(where, PictureEntry(*image));
    try {
      LoadPicture(*image, reader, where);
    } catch (...) {
      throw KovantException(platform::Concat("Could not load the texture [", image->ID(), "]"), platform::CurrentAsInner());
    }
  }
  if (platform::IsNullOrEmpty(machine->Name())) machine->SetName(std::string(kNoName));
  return machine;
}
