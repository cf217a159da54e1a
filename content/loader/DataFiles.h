#pragma once

// The content loader: the start-up load of the data files, the cache of case
// prototypes decoded on worker threads, and scenarios and scenario packs.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "casedata/base/Record.h"
#include "casedata/base/VersionData.h"
#include "casedata/records/Case.h"
#include "content/loader/Config.h"
#include "platform/core/Text.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ScriptBehaviour.h"

class CaseInfo;
class GameData;
class MedicalData;
class PatientNameData;
class ScenarioData;
class ScenarioPackContainer;
class StateMachineData;

namespace content::detail {
struct CaseLoad;
}

// A loaded case as the cache hands it out: shared by every request, never
// changed while shared. A patient takes its own copy (Case::Copy).
using CasePrototype = std::shared_ptr<const Case>;

// The content loader: the single access point to the game's content. It
// lives on a scene object "DataFiles" made by the first Instance read, reads
// the data files at start one after another (LoadData), loads cases on
// demand into its cache, and reads scenarios and the scenario-pack list
// from downloadable content. Everything runs on the main thread as routines
// of this component, except the decoding of case archives, which runs on
// worker threads.
//
// Routines whose result the game reads hand it over through an out slot
// (a shared pointer the caller keeps) and also yield it as their last value.
class DataFiles : public platform::engine::ScriptBehaviour {
public:
  using VersionMap = std::unordered_map<Ptr<VersionData>, Ptr<::MedicalData>, VersionDataHash, VersionDataEqual>;
  using GameDataMap = std::unordered_map<Ptr<VersionData>, Ptr<::GameData>, VersionDataHash, VersionDataEqual>;
  using Bytes = std::vector<std::uint8_t>;

  // ---- The loader object and its paths --------------------------------

  // The loader; made (a scene object "DataFiles" with this component) and
  // initialized on the first read.
  static DataFiles& Instance();
  // True when a loader exists (no read creates one).
  static bool Exists();
  // Puts the statics back to their start: no loader, counters 0, LOADINGTIME
  // 0, Error empty, LOADINFO "Loading...". Waits for running decoders first.
  static void ResetStatics();

  // Builds the loader's state and starts the start-up load.
  void Initialize();

  // The read-only content folder followed by "/".
  static std::string Sollerby();
  const std::string& UserDataPath() const { return userDataPath; }
  // Never changes the folder: logs an error and returns.
  void SetUserDataPath(const std::string& value);
  // userDataPath + "GameData/" + Config.GameData + "/", built on each read.
  std::string GameDataPath() const;
  // Inside the editor a path gets "file://" in front unless it has it.
  static std::string GetPlatformspecificFilePath(const std::string& path);

  std::string userDataPath;
  std::string scenario_path;
  ::Config Config;
  std::string Username;
  std::string HostName;
  std::int32_t xRes = 0;
  std::int32_t yRes = 0;

  // ---- Start-up load ---------------------------------------------------

  bool Initialized() const { return m_initialized; }
  bool LoadingCompleted = false;
  // Unset until the names step has read a non-empty file.
  std::optional<std::vector<Ptr<PatientNameData>>> MaleNames;
  std::optional<std::vector<Ptr<PatientNameData>>> FemaleNames;
  VersionMap MedicalDataFiles;
  GameDataMap GameDataFiles;
  std::map<std::string, std::vector<Ptr<CaseInfo>>> CategorizedCases;
  std::map<std::string, Ptr<::StateMachineData>> DefaultSubStateMachines;
  std::vector<Ptr<ScenarioPackContainer>> ScenarioPackContainers;
  std::vector<std::string> preloadCaseList;

  static float LOADINGTIME;
  // The progress text and the last error text; set from worker threads too.
  static std::string LOADINFO();
  static void SetLOADINFO(std::string text);
  static std::string Error();

  platform::engine::Routine LoadData();
  platform::engine::Routine LoadRandomNamesFromFile();
  platform::engine::Routine LoadOptions();
  platform::engine::Routine LoadMedicalDataFromFile(Ptr<VersionData> version);
  platform::engine::Routine LoadGameDataFromFile(Ptr<VersionData> version);
  platform::engine::Routine ParseAvailableCases();
  platform::engine::Routine LoadDefaultSubStateMachines();
  platform::engine::Routine UpdateAvailableCases();
  void OnQueryString(const std::string& value);
  void OnCookie(const std::string& value);
  // Always raises "Remove this function".
  void ParseAvailableCases(const std::string& identifier);

  // ---- Case prototypes ---------------------------------------------------

  // Delivers the loaded prototype of a case, loading it first when needed.
  // The prototype goes into *out (when given) and is the last value yielded;
  // a case that cannot be loaded ends the routine with none.
  platform::engine::Routine GetCase(std::string name, std::shared_ptr<CasePrototype> out = nullptr);
  void PreloadCase(const std::string& name);
  std::vector<std::string> ActiveCases() const;
  std::vector<std::string> LoadedCaseNames() const;
  void RemoveFromCache(const std::string& name);
  // The cache entry: none when absent, a null prototype while loading.
  std::optional<CasePrototype> CachedCase(const std::string& name) const;
  platform::engine::Routine LoadCasesFromFile(std::vector<std::string> caseNames);
  platform::engine::Routine GetSollerbyCaseData(std::string name, std::shared_ptr<std::optional<Bytes>> out);
  platform::engine::Routine GetParvaneCaseData(std::string key, std::shared_ptr<std::optional<Bytes>> out);
  // Stores the message as Error (logged as an error too).
  static void ThrowError(const std::string& message);

  std::int32_t casefiles = 0;
  std::int32_t numCasesToLoad = 0;
  std::int32_t casefiles_loaded = 0;
  static std::int32_t LoadedCasesCounter();

  // A hook the decoding workers call before they decode (tests use it to
  // show that decodings run at the same time). Empty by default.
  using DecodeHook = std::function<void(const std::string& caseName)>;
  static void SetDecodeHook(DecodeHook hook);
  // Waits until the shared worker pool, which decodes the cases, is idle
  // (shutdown and tests); in its deterministic mode the decodings kept for
  // the next frame run there instead.
  static void JoinDecoders();

  // ---- Scenarios and packs -------------------------------------------------

  platform::engine::Routine LoadScenarios(std::vector<std::string> ids,
                                          std::shared_ptr<std::vector<Ptr<ScenarioData>>> out);
  platform::engine::Routine LoadScenario(std::string id, std::shared_ptr<Ptr<ScenarioData>> out);
  platform::engine::Routine GetScenarioFromParvane(std::string id, std::shared_ptr<Ptr<ScenarioData>> out);
  platform::engine::Routine GetScenarioFromSollerby(std::string id, std::shared_ptr<Ptr<ScenarioData>> out);
  platform::engine::Routine LoadScenarioPackContainers();
  platform::engine::Routine LoadScenarioPacksFromParvane();

  // The name of a file for error texts: the path without "file://" and
  // without the content folder in front.
  static std::string ContentName(const std::string& path);

protected:
  void Awake() override;
  void OnDestroy() override;

private:
  platform::engine::Routine UnzipWait(std::shared_ptr<content::detail::CaseLoad> load);
  void StartDecoder(Bytes bytes, const std::string& name, int index,
                    const std::shared_ptr<content::detail::CaseLoad>& load);
  void ForgetFailedCase(const std::string& name);

  bool m_initialized = false;
  // The case cache: a null prototype means "being loaded".
  std::vector<std::pair<std::string, CasePrototype>> m_cases;
  // Loads in flight per name, so that one failing load does not clear an
  // entry that another load of the same name may still fill.
  std::map<std::string, int> m_loadsInFlight;
};
