#include "content/archive/CaseLoader.h"

#include <fstream>
#include <unordered_map>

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

using platform::ZipArchive;

constexpr const char* kMachineSuffix = ".kcf";
constexpr const char* kNoName = "NO NAME PROVIDED";

// One read of an archive: its budget, where it stands (the caller's
// position, or one of its own) and how a budget failure names the archive.
struct Reading {
  platform::InflateBudget& budget;
  content::ArchivePosition& where;
  // "case" or "state machine", and the archive's name ("" when unknown).
  const char* kind;
  std::string name;
  // Inside a nested archive: the outer entry that holds it.
  std::string nestedIn;

  // The reader's error for an entry that would pass the budget.
  [[noreturn]] void OverBudget(std::string_view entry) const {
    const std::string at = nestedIn.empty() ? std::string(entry) : platform::Concat(nestedIn, "!", entry);
    throw KovantException(platform::Concat("Reading the ", kind, " archive", name.empty() ? "" : " ", name,
                                           " inflates more than ", platform::BudgetText(budget.Limit()),
                                           " (at the entry ", at, ")."));
  }

  platform::ByteArray Inflate(const ZipArchive& zip, const ZipArchive::Entry& entry) const {
    try {
      return zip.Read(entry, budget);
    } catch (const platform::InflateBudgetException&) {
      OverBudget(entry.name);
    }
  }
};

// The pictures already read from one archive, by entry: each entry is
// inflated once, and the record that holds its bytes gives copies to the
// later records that name it (kept alive here, as a later "case.dat" may
// replace the record list that holds it).
using PictureCache = std::unordered_map<std::uint64_t, Ptr<ImageInfo>>;

// Fills the record's picture from the archive: "Images/" + id, else
// "Images/" + id + ".raw", any letter case, as SerializationHelper::LoadTexture
// looks it up (which raises the error for a picture that is not there).
void LoadPicture(const Ptr<ImageInfo>& image, const ZipArchive& zip, PictureCache& cache, const Reading& r) {
  const std::string id = platform::TextOf(image->ID());
  const ZipArchive::Entry* entry = zip.Find(IArchiveReader::CleanEntryName(platform::Concat("Images/", id)), true);
  if (!entry) entry = zip.Find(IArchiveReader::CleanEntryName(platform::Concat("Images/", id, ".raw")), true);
  platform::ByteArray bytes;
  if (!entry) {
    // Not there: LoadTexture raises the reader's error for that.
    content::ZipArchiveReader reader(zip);
    bytes = SerializationHelper::LoadTexture(reader, id);
  } else if (const auto held = cache.find(entry->index); held != cache.end()) {
    const platform::ByteArray& first = held->second->Data();
    if (!r.budget.Take(first.size(), false)) r.OverBudget(entry->name);
    bytes = first;
  } else {
    bytes = r.Inflate(zip, *entry);
  }
  if (bytes.empty())
    throw KovantException(platform::Concat("Could not load the image [", image->ID(), "] from zip-casefile: ", zip.Name()));
  image->SetData(std::move(bytes));
  if (entry) cache.try_emplace(entry->index, image);
  if (r.where.picture) r.where.picture(*image);
}

std::string PictureEntry(const ImageInfo& image) { return platform::Concat("Images/", image.ID()); }

// The text of an XML entry with a UTF-8 byte-order mark dropped.
std::string Utf8Text(const platform::ByteArray& bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return std::string(text);
}

Ptr<StateMachineData> ReadMachine(platform::ByteArray bytes, Reading& r) {
  casedata::EnsureCaseRecordTypesRegistered();
  r.where.innerEntry.clear();
  const ZipArchive zip = ZipArchive::OpenBytes(std::move(bytes));
  r.where.innerEntry = "data.kcd";
  const ZipArchive::Entry* data = zip.Find("data.kcd", true);
  if (!data) throw platform::IOException(platform::Concat("The entry data.kcd does not exist in the zip", zip.Name()));
  Ptr<StateMachineData> machine = SerializationHelper::ReadDataFromString<StateMachineData>(Utf8Text(r.Inflate(zip, *data)));
  if (!machine) throw KovantException("The entry data.kcd holds no state machine.");
  PictureCache cache;
  for (const Ptr<ImageInfo>& image : machine->ImageIDs()) {
    if (!image) continue;
    r.where.innerEntry = PictureEntry(*image);
    try {
      LoadPicture(image, zip, cache, r);
    } catch (...) {
      throw KovantException(platform::Concat("Could not load the texture [", image->ID(), "]"), platform::CurrentAsInner());
    }
  }
  if (platform::IsNullOrEmpty(machine->Name())) machine->SetName(std::string(kNoName));
  return machine;
}

Case ReadArchive(platform::ByteArray bytes, Reading& r) {
  casedata::EnsureCaseRecordTypesRegistered();
  Case result;
  const ZipArchive zip = ZipArchive::OpenBytes(std::move(bytes));
  PictureCache cache;
  for (const ZipArchive::Entry& entry : zip.Entries()) {
    r.where.entry = entry.name;
    r.where.innerEntry.clear();
    const std::string& name = entry.cleanName;
    if (name == "case.dat") {
      auto in = content::MakeByteStream(r.Inflate(zip, entry));
      Ptr<CaseData> data = SerializationHelper::ReadDataFromStream<CaseData>(*in);
      if (!data) throw KovantException("The entry case.dat holds no case record.");
      for (const Ptr<ImageInfo>& image : data->ImageIDs()) {
        if (!image) continue;
        r.where.entry = PictureEntry(*image);
        LoadPicture(image, zip, cache, r);
      }
      result.SetCaseData(std::move(data));
    }
    if (name == "case.info") {
      auto in = content::MakeByteStream(r.Inflate(zip, entry));
      result.SetInfoData(SerializationHelper::ReadDataFromStream<CaseInfo>(*in));
    }
    if (name.ends_with(kMachineSuffix)) {
      platform::ByteArray nested = r.Inflate(zip, entry);
      r.nestedIn = entry.name;
      result.StateMachineData().push_back(ReadMachine(std::move(nested), r));
      r.nestedIn.clear();
    }
  }
  return result;
}

Case ReadNamedCase(platform::ByteArray bytes, content::ArchivePosition* where, platform::InflateBudget& budget,
                   std::string name) {
  content::ArchivePosition own;
  Reading r{budget, where ? *where : own, "case", std::move(name), {}};
  return ReadArchive(std::move(bytes), r);
}

// The caller sees the root cause's message; the whole chain stays
// reachable as the inner error.
[[noreturn]] void RaiseRootCause() {
  std::shared_ptr<const platform::Exception> caught = platform::CurrentAsInner();
  throw KovantException(content::InnermostMessage(*caught), caught);
}

}  // namespace

std::string content::InnermostMessage(const platform::Exception& e) {
  const platform::Exception* inner = &e;
  while (inner->InnerException()) inner = inner->InnerException().get();
  return inner->MessageText();
}

Case CaseLoader::GetCaseData(const std::string& file, std::uint64_t budget) {
  platform::ByteArray bytes;
  if (const auto failure = platform::ReadWholeFile(file, bytes)) {
    if (*failure == platform::FileReadFailure::NotFound)
      throw KovantException(platform::Concat("Could not find file '", file, "'."));
    throw KovantException(platform::Concat("Could not read the file '", file, "'."));
  }
  platform::InflateBudget left(budget);
  try {
    return ReadNamedCase(std::move(bytes), nullptr, left, file);
  } catch (...) {
    RaiseRootCause();
  }
}

Case CaseLoader::GetCaseData(std::istream& dataStream, std::uint64_t budget) {
  platform::ByteArray bytes;
  try {
    bytes = SerializationHelper::ReadFully(dataStream);
  } catch (...) {
    std::shared_ptr<const platform::Exception> caught = platform::CurrentAsInner();
    throw KovantException(caught->MessageText(), caught);
  }
  return GetCaseDataFromBytes(std::move(bytes), budget);
}

Case CaseLoader::GetCaseDataFromBytes(platform::ByteArray bytes, std::uint64_t budget) {
  platform::InflateBudget left(budget);
  try {
    return ReadNamedCase(std::move(bytes), nullptr, left, {});
  } catch (...) {
    RaiseRootCause();
  }
}

Case CaseLoader::ReadCase(platform::ByteArray bytes, content::ArchivePosition* where) {
  platform::InflateBudget budget;
  return ReadNamedCase(std::move(bytes), where, budget, {});
}

Case CaseLoader::ReadCase(platform::ByteArray bytes, content::ArchivePosition* where, platform::InflateBudget& budget) {
  return ReadNamedCase(std::move(bytes), where, budget, {});
}

Ptr<StateMachineData> CaseLoader::GetState(platform::ByteArray temp, std::uint64_t budget) {
  platform::InflateBudget left(budget);
  return ReadState(std::move(temp), nullptr, left);
}

Ptr<StateMachineData> CaseLoader::ReadState(platform::ByteArray bytes, content::ArchivePosition* where) {
  platform::InflateBudget budget;
  return ReadState(std::move(bytes), where, budget);
}

Ptr<StateMachineData> CaseLoader::ReadState(platform::ByteArray bytes, content::ArchivePosition* where,
                                            platform::InflateBudget& budget) {
  content::ArchivePosition own;
  Reading r{budget, where ? *where : own, "state machine", {}, {}};
  return ReadMachine(std::move(bytes), r);
}
