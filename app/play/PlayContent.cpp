/*
 * Boots the content loader by stepping engine frames, then hands out the cases and shared data it
 * holds. BootContent and RequestCasePrototype start work that proceeds across frames and give
 * StepFrames a condition to poll. The listed cases, LoadedContent and the default sub machines
 * come from the loader's state, so the boot has to be complete before they are asked for.
 * ListCaseSources and DefaultCaseSource look only at the folder on disk, while LoadCaseSource
 * joins both worlds: the case from disk, its default sub machines from the loader.
 */
#include "app/play/PlayContent.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "baselib/UniqueIDManager.h"
#include "casedata/base/KovantException.h"
#include "casedata/base/ObjectCopier.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/GameData.h"
#include "casedata/records/StateMachineData.h"
#include "content/archive/CasePacker.h"
#include "content/loader/DataFiles.h"
#include "content/loader/DataFilesIntializer.h"
#include "content/loader/DataLoader.h"
#include "platform/core/AuthorError.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"

namespace play {

const Ptr<::MedicalData>& PlayContent::Catalogue() const { return gameData->MedicalData(); }

void EnsureIdentityRegistry() {
  if (UniqueIDManager::Existing() == nullptr)
    platform::engine::GameObject::Create("UniqueIDManager")->AddComponent<UniqueIDManager>();
}

bool StepFrames(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    // Tested before the step, so a condition that already holds costs no frame; the test after the
    // loop catches one that came true in the last frame.
    if (done()) return true;
    platform::engine::Engine::Step(1.0 / 60.0);
    // Stepped frames are not tied to real time, so without this pause the loop could use up
    // maxFrames before a worker is done. With 60 * 60 frames the pauses alone leave the workers at
    // least 3.6 real seconds.
    if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

bool BootContent(const std::function<void()>& playScene, int maxFrames) {
  EnsureIdentityRegistry();
  // Shared with the scene builder, which stays registered after this call returns: if maxFrames
  // runs out first, a later build still writes to a living flag.
  auto built = std::make_shared<bool>(false);
  platform::engine::SceneManager::RegisterScene(kPlayScene, [playScene, built](platform::engine::Scene) {
    if (playScene) playScene();
    *built = true;
  });
  auto* initializer = platform::engine::GameObject::Create("Boot")->AddComponent<DataFilesIntializer>();
  initializer->SceneToLoad = kPlayScene;
  return StepFrames([&] { return *built; }, maxFrames);
}

std::string FirstListedCase() {
  const std::vector<std::string> cases = ListedCases();
  return cases.empty() ? std::string() : cases.front();
}

std::vector<std::string> ListedCases() {
  std::vector<std::string> names;
  // Null entries and entries without a file name are skipped, so FirstListedCase may answer with a
  // case from further down the list.
  for (const auto& [area, cases] : DataFiles::Instance().CategorizedCases)
    for (const Ptr<CaseInfo>& info : cases)
      if (info && !platform::IsNullOrEmpty(info->FileName())) names.push_back(*info->FileName());
  return names;
}

std::shared_ptr<const Case> RequestCasePrototype(const std::string& name, int maxFrames) {
  DataFiles& loader = DataFiles::Instance();
  // The coroutine and this function both hold the slot, so a request still running after maxFrames
  // can deliver into it. A request that ends with the slot empty stops the wait at once instead of
  // using up the remaining frames.
  auto slot = std::make_shared<CasePrototype>();
  const platform::engine::Coroutine request = loader.StartCoroutine(loader.GetCase(name, slot));
  StepFrames([&] { return *slot != nullptr || !request.IsRunning(); }, maxFrames);
  return *slot;
}

PlayContent LoadedContent() {
  PlayContent content;
  content.gameData = DataLoader::GetGameData();
  // A catalogue already attached to the game data is kept; the loader's is attached only where
  // there is none.
  if (!content.gameData->MedicalData()) content.gameData->SetMedicalData(DataLoader::GetMedicalData());
  const DataFiles& loader = DataFiles::Instance();
  // Either list may be absent, which leaves the pool shorter or empty; PickName in the play scene
  // falls back to a fixed name when nothing fits.
  if (loader.MaleNames) content.names = *loader.MaleNames;
  if (loader.FemaleNames) content.names.insert(content.names.end(), loader.FemaleNames->begin(), loader.FemaleNames->end());
  return content;
}

Case LoadCaseSource(const std::string& folder, const std::string& caseName) {
  namespace fs = std::filesystem;
  casedata::EnsureCaseRecordTypesRegistered();
  const fs::path dir = fs::path(folder) / "cases" / caseName;
  // Tested ahead of packing, so a missing case is reported as such and not as a packing fault.
  // Only packing faults are translated below; what GetCaseData throws passes through unchanged.
  if (!fs::is_regular_file(dir / "case.dat"))
    throw platform::IOException(platform::FormatAuthorError(
        platform::Paths::ContentRelative((dir / "case.dat").string(), folder), 0, 0, "there is no case source"));
  platform::ByteArray archive;
  try {
    archive = content::PackCaseFolder(dir);
  } catch (const content::CasePackException& e) {
    const std::string shown = platform::Paths::ContentRelative(platform::TextOf(e.FileName()), folder);
    throw KovantFileException(e.AuthorLine(shown), shown);
  }
  Case read = DataLoader::GetCaseData(archive);
  // The content loader names the case after the name it loaded it under.
  read.CaseData()->SetName(caseName);
  const DataFiles& loader = DataFiles::Instance();
  for (const Str& name : read.CaseData()->DefaultSubStateMachines()) {
    const auto it = loader.DefaultSubStateMachines.find(platform::TextOf(name));
    if (it == loader.DefaultSubStateMachines.end()) {
      platform::Log::Error("Cannot find DefaultSubStateMachine " + platform::TextOf(name));
      continue;
    }
    // Cloned because the loader's machine serves every case that names it. The copies go behind
    // the case's own machines, in the order of the names, and a name listed twice adds two copies.
    read.StateMachineData().push_back(ObjectCopier::Clone<::StateMachineData>(it->second, true));
  }
  return read;
}

std::vector<std::string> ListCaseSources(const std::string& folder) {
  std::vector<std::string> names;
  const std::filesystem::path cases = std::filesystem::path(folder) / "cases";
  // With the error code, a missing or unopenable "cases" folder gives an empty list instead of an
  // exception.
  std::error_code ec;
  if (!std::filesystem::is_directory(cases, ec)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(cases, ec)) {
    if (entry.is_directory() && std::filesystem::is_regular_file(entry.path() / "case.dat"))
      names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no defined order; sorting keeps the fallback of DefaultCaseSource,
  // which takes the front, the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

std::string DefaultCaseSource(const std::string& folder) {
  const std::vector<std::string> sources = ListCaseSources(folder);
  if (sources.empty()) return {};
  std::ifstream in(std::filesystem::path(folder) / "CaseList.xml", std::ios::binary);
  if (in) {
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
      casedata::EnsureCaseRecordTypesRegistered();
      // The list's order wins over the sorted one: with sources A and B and a list of C, B, A, the
      // answer is B, since C has no source. Without a usable list it would be A.
      for (const Ptr<CaseInfo>& info : SerializationHelper::ReadUTF8DataFromXMLString<std::vector<Ptr<CaseInfo>>>(text)) {
        const std::string name = info ? platform::TextOf(info->FileName()) : std::string();
        if (std::find(sources.begin(), sources.end(), name) != sources.end()) return name;
      }
    } catch (const std::exception&) {
      // A list that does not read names no case here; the boot reports it.
    }
  }
  return sources.front();
}

}  // namespace play
