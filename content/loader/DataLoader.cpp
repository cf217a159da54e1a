/*
 * Serves catalogues and game data by version, and keeps one process-wide list of the images that
 * decoded archives bring along. Decoding a case or state machine appends its images as raw bytes;
 * PreloadImages later turns those bytes into textures, and GetImageData finds an entry by id. One
 * non-recursive mutex guards the list, so code holding it must not call a function here that locks
 * it again. Entries are shared pointers, so one already handed out outlives Init.
 */
#include "content/loader/DataLoader.h"

#include <mutex>

#include "casedata/base/KovantException.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/GameData.h"
#include "casedata/records/ImageInfo.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/StateMachineData.h"
#include "content/archive/CaseLoader.h"
#include "content/archive/ImageEntry.h"
#include "content/loader/DataFiles.h"
#include "content/loader/detail/FileRead.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/RealClock.h"
#include "platform/engine/Texture.h"

using platform::Log;

namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::shared_ptr<ImageData>> images;
};

// The static is built on the first call, and C++ makes that thread-safe, so whichever worker
// arrives first may create it.
Registry& Images() {
  static Registry registry;
  return registry;
}

// Null means past the end: with 3 entries, index 3 gives null. The returned pointer keeps the
// entry alive after the lock is released.
std::shared_ptr<ImageData> ImageAt(std::size_t index) {
  std::lock_guard lock(Images().mutex);
  return index < Images().images.size() ? Images().images[index] : nullptr;
}

Ptr<VersionData> OrCurrent(const Ptr<VersionData>& version) {
  return version ? version : VersionData::CurrentVersion();
}

}  // namespace

namespace {

// The record of a version (null: the current one) in one of the loader's
// maps; KovantException "The <what> version <v> does not exist" otherwise.
template <class Map>
auto Lookup(const Map& files, const Ptr<VersionData>& version, const char* what) {
  // Resolved before the search so that the error names the actual version even when the caller
  // passed null.
  const Ptr<VersionData> v = OrCurrent(version);
  const auto it = files.find(v);
  if (it == files.end()) throw KovantException(std::string("The ") + what + " version " + v->ToString() + " does not exist");
  return it->second;
}

}  // namespace

Ptr<MedicalData> DataLoader::GetMedicalData(const Ptr<VersionData>& version) {
  return Lookup(DataFiles::Instance().MedicalDataFiles, version, "MedData");
}

Ptr<MedicalData> DataLoader::GetMedicalData() { return GetMedicalData(nullptr); }

Ptr<GameData> DataLoader::GetGameData(const Ptr<VersionData>& version) {
  return Lookup(DataFiles::Instance().GameDataFiles, version, "GameData");
}

Ptr<GameData> DataLoader::GetGameData() { return GetGameData(nullptr); }

Case DataLoader::GetCaseData(const platform::ByteArray& bytes, std::uint64_t readBudget) {
  Case c = CaseLoader::GetCaseDataFromBytes(bytes, readBudget);
  // Machines go before the case data, and this order matters: GetImageData returns the first
  // match, so a machine's image wins over a case image with the same id.
  for (const Ptr<StateMachineData>& machine : c.StateMachineData())
    if (machine) LoadTextureList(machine->ImageIDs());
  if (c.CaseData()) LoadTextureList(c.CaseData()->ImageIDs());
  return c;
}

Ptr<StateMachineData> DataLoader::GetStateData(const platform::ByteArray& bytes) {
  Ptr<StateMachineData> machine = CaseLoader::GetState(bytes);
  if (machine) LoadTextureList(machine->ImageIDs());
  return machine;
}

void DataLoader::LoadTextureList(const std::vector<Ptr<ImageInfo>>& images) {
  // Registers only; no texture is built here. The lock is taken anew for each image, so images of
  // cases decoded in parallel may interleave.
  for (const Ptr<ImageInfo>& info : images)
    if (info) AddImage(*info);
}

void DataLoader::AddImage(const ImageInfo& info) {
  auto entry = std::make_shared<ImageData>();
  entry->SetID(info.ID());
  entry->SetImageHash(info.ImageHash());
  entry->SetSourceAuthor(info.SourceAuthor());
  entry->SetSourceLicense(info.SourceLicense());
  entry->SetSourceURL(info.SourceURL());
  entry->data = info.Data();
  // Locked only once the entry is complete, so other threads never find a half-filled one and wait
  // just for the append.
  std::lock_guard lock(Images().mutex);
  Images().images.push_back(std::move(entry));
}

std::shared_ptr<ImageData> DataLoader::GetImageData(const std::string& id) {
  std::lock_guard lock(Images().mutex);
  // An entry without an id is skipped, so it matches no search, not even one for an empty string.
  for (const auto& entry : Images().images)
    if (entry->ID() && *entry->ID() == id) return entry;
  return nullptr;
}

std::size_t DataLoader::ImageCount() {
  std::lock_guard lock(Images().mutex);
  return Images().images.size();
}

platform::engine::Routine DataLoader::PreloadImages() {
  // The end is looked up afresh on each pass, so images appended between frames are still reached.
  for (std::size_t i = 0;; ++i) {
    const std::shared_ptr<ImageData> entry = ImageAt(i);
    if (!entry) break;
    const std::string id = platform::TextOf(entry->ID());
    try {
      entry->SetTexture(GetTexture(entry->data, id));
    } catch (const std::exception& e) {
      // One broken picture leaves its entry without a texture; the case and
      // the other pictures still load.
      Log::Error("Could not build the texture [" + id + "]: " + platform::MessageWithCauses(e));
    }
    // Outside the handler because C++ forbids co_yield in a catch block; a failed picture
    // therefore also uses up its frame.
    co_yield nullptr;
  }
}

std::shared_ptr<platform::engine::Texture2D> DataLoader::GetTexture(const platform::ByteArray& bytes,
                                                                   const std::string& name) {
  double start = platform::engine::RealClock::Now();
  Log::Info("DataLoader.GetTexture() for name: " + name);
  const content::ImageLayout layout = content::ReadImageLayout(bytes, name);
  auto texture = std::make_shared<platform::engine::Texture2D>(layout.width, layout.height,
                                                               platform::engine::TextureFormat::RGB24, false, false);
  texture->SetName(name);
  Log::Info("DataLoader.GetTexture() Time Copy: " + content::detail::MillisecondsSince(start) + " (" + name + ")");
  // Restarted so that the second log line times only the upload and Apply.
  start = platform::engine::RealClock::Now();
  texture->LoadRawTextureData(bytes.data() + layout.pixelOffset, layout.pixelBytes);
  texture->Apply();
  Log::Info("DataLoader.GetTexture() Time Apply: " + content::detail::MillisecondsSince(start) + " (" + name + ")");
  return texture;
}

void DataLoader::Init() {
  std::lock_guard lock(Images().mutex);
  Images().images.clear();
}
