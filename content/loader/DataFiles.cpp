#include "content/loader/DataFiles.h"

#include <utility>

#include "baselib/UniqueIDManager.h"
#include "casedata/records/CaseRecordTypes.h"
#include "content/loader/detail/CaseLoad.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Screen.h"

using platform::Log;
using platform::engine::GameObject;
using platform::engine::Handle;

namespace {

constexpr const char* kFileScheme = "file://";

// The loader of this run; reads as null once its object is gone.
Handle<DataFiles>& InstanceHandle() {
  static Handle<DataFiles> handle;
  return handle;
}

// Texts that worker threads write and the main thread reads.
struct SharedTexts {
  std::mutex mutex;
  std::string loadInfo = "Loading...";
  std::string error;
};
SharedTexts& Texts() {
  static SharedTexts texts;
  return texts;
}

}  // namespace

float DataFiles::LOADINGTIME = 0.0f;

DataFiles& DataFiles::Instance() {
  Handle<DataFiles>& handle = InstanceHandle();
  if (DataFiles* existing = handle.Get()) return *existing;
  GameObject* go = GameObject::Create("DataFiles");
  DataFiles* loader = go->AddComponent<DataFiles>();
  handle = loader;
  loader->Initialize();
  return *loader;
}

bool DataFiles::Exists() { return InstanceHandle().Get() != nullptr; }

void DataFiles::ResetStatics() {
  JoinDecoders();
  InstanceHandle() = nullptr;
  LOADINGTIME = 0.0f;
  {
    std::lock_guard lock(Texts().mutex);
    Texts().loadInfo = "Loading...";
    Texts().error.clear();
  }
  SetDecodeHook(nullptr);
  content::detail::ResetCounter();
}

void DataFiles::Awake() {
  // Creating the component makes it the instance.
  InstanceHandle() = this;
}

void DataFiles::OnDestroy() {
  // Workers read nothing of this object, but they must not outlive a test
  // or the run that started them.
  JoinDecoders();
  if (InstanceHandle().Get() == this) InstanceHandle() = nullptr;
}

void DataFiles::Initialize() {
  casedata::EnsureCaseRecordTypesRegistered();
  // 1. Empty containers.
  m_cases.clear();
  MedicalDataFiles.clear();
  GameDataFiles.clear();
  CategorizedCases.clear();
  DefaultSubStateMachines.clear();
  // 2. Folders.
  scenario_path = Sollerby() + "Scenarios";
  userDataPath = Sollerby();
  // 3. A new configuration.
  Config = ::Config{};
  // 4. Who and where.
  Username = platform::engine::Platform::UserName();
  HostName = platform::engine::Platform::HostName();
  xRes = platform::engine::Screen::Width();
  yRes = platform::engine::Screen::Height();
  // 5. The configured folders.
  // Log and evaluation files are written, so they lie in the persistent data
  // folder, not in the read-only content folder.
  Config.Path_LogFiles = platform::Paths::Combine(platform::Paths::PersistentDataFolder(), "Logs");
  Config.Path_SaveGames = platform::Paths::ApplicationDataFolder() + "/" + "KOVANT";
  Config.Path_Evaluation = platform::Paths::Combine(platform::Paths::PersistentDataFolder(), "Evaluation");
  Config.Path_Cases = userDataPath + "CaseFiles";
  Config.Path_Scenarios = userDataPath + "Scenarios";
  if (UniqueIDManager* registry = UniqueIDManager::Instance()) registry->SaveGamePath = Config.Path_SaveGames;
  // 6. Content defaults.
  Config.GameData = "develop";
  Config.Localization = "de_de";
  // 7. The start-up load.
  if (!LoadingCompleted) StartCoroutine(LoadData());
}

std::string DataFiles::Sollerby() { return platform::Paths::ContentFolder() + "/"; }

void DataFiles::SetUserDataPath(const std::string&) {
  Log::Error(
      "Can not set UserDataPath in non Standalone builds (but maybe we should allow it to support things like loading "
      "cases from AWS server?");
}

std::string DataFiles::GameDataPath() const { return userDataPath + "GameData" + "/" + Config.GameData + "/"; }

std::string DataFiles::GetPlatformspecificFilePath(const std::string& path) {
  if (platform::engine::Platform::IsEditor() && path.rfind(kFileScheme, 0) != 0) return kFileScheme + path;
  return path;
}

std::string DataFiles::ContentName(const std::string& path) {
  std::string name = path;
  if (name.rfind(kFileScheme, 0) == 0) name.erase(0, std::char_traits<char>::length(kFileScheme));
  const std::string folder = Sollerby();
  if (name.rfind(folder, 0) == 0) name.erase(0, folder.size());
  return name;
}

std::string DataFiles::LOADINFO() {
  std::lock_guard lock(Texts().mutex);
  return Texts().loadInfo;
}

void DataFiles::SetLOADINFO(std::string text) {
  std::lock_guard lock(Texts().mutex);
  Texts().loadInfo = std::move(text);
}

std::string DataFiles::Error() {
  std::lock_guard lock(Texts().mutex);
  return Texts().error;
}

void DataFiles::ThrowError(const std::string& message) {
  {
    std::lock_guard lock(Texts().mutex);
    Texts().error = message;
  }
  // The failing case ends its own load; no other routine of the loader is
  // stopped (the start-up load and other cases go on).
  Log::Error(message);
}
