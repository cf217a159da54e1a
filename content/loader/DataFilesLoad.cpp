// The start-up load: the data files read one after another in a fixed
// order. A missing or unreadable file is logged and its data stays absent;
// the load always goes on with the next step.
#include <functional>
#include <optional>
#include <memory>

#include "casedata/base/SerializationHelper.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/GameData.h"
#include "casedata/records/GameDataEntries.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/StateMachineData.h"
#include "content/loader/DataFiles.h"
#include "content/loader/DataLoader.h"
#include "content/loader/detail/FileRead.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/engine/RealClock.h"
#include "platform/engine/Time.h"

using content::detail::FileRead;
using content::detail::ReadFile;
using platform::Log;
using platform::engine::Routine;

namespace {

// The end of a text for the log: its last 100 bytes, not starting inside a
// UTF-8 sequence.
std::string Tail(const std::string& text) {
  // For 150 bytes the tail starts at byte 50; if bytes 50 and 51 are continuation bytes (binary
  // 10xxxxxx) it starts at 52, so the result can be a little shorter than 100 bytes.
  if (text.size() <= 100) return text;
  std::size_t from = text.size() - 100;
  while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) ++from;
  return text.substr(from);
}

// The document of a data file's text, or none after logging why it does not
// read ("Could not read <file>:<line>:<column>: <cause>").
template <class T>
std::optional<DocValue<T>> ReadOrLog(const std::string& text, const std::string& path) {
  // An empty optional means that reading threw and was logged. A document that reads without error
  // may still hold a null record, which the caller has to check separately.
  try {
    return SerializationHelper::ReadUTF8DataFromXMLString<T>(text);
  } catch (const std::exception& e) {
    Log::Error("Could not read " + content::detail::DataFileFailure(DataFiles::ContentName(path), e));
    return std::nullopt;
  }
}

// The texts of one of the two versioned data files.
struct VersionedFile {
  const char* prefix;     // "MedicalData_"
  const char* extension;  // ".kmd"
  const char* logName;    // "MedicalData"
  const char* tailPrefix; // before the file's last characters
};

// Reads one versioned data file into map under the asked version.
template <class T, class Map>
Routine LoadVersioned(DataFiles& loader, Map& map, Ptr<VersionData> version, VersionedFile names) {
  // loader and map are held by reference across the yields, so both must outlive the routine. A
  // null version stands for the current one and has to be replaced before it is used as key and in
  // the file name.
  if (!version) version = VersionData::CurrentVersion();
  // A version already in the map is not read again. Since a failed read stores nothing, a later
  // call for that version tries the file once more.
  if (map.count(version) != 0) co_return;
  const std::string path =
      DataFiles::GetPlatformspecificFilePath(loader.GameDataPath() + names.prefix + version->ToString() + names.extension);
  Log::Info(std::string("Loading ") + names.logName + " file from " + path);
  auto read = std::make_shared<FileRead>();
  co_yield ReadFile(path, read);
  if (read->error) {
    Log::Error("ERROR while downloading [" + path + "]:!" + *read->error);
    co_return;
  }
  if (read->text.empty()) co_return;
  const double start = platform::engine::RealClock::Now();
  Log::Info(names.tailPrefix + Tail(read->text));
  // A broken file is reported with its name and position and skipped.
  const std::optional<Ptr<T>> parsed = ReadOrLog<T>(read->text, path);
  if (!parsed) co_return;
  const Ptr<T>& record = *parsed;
  if (!record) {
    Log::Error(std::string("Could not parse ") + names.logName);
    co_return;
  }
  // A record without a version is only reported; it is still stored below, under the version that
  // was asked for and not under its own.
  if (!record->Version()) Log::Error(std::string(names.logName) + " Version is null!");
  Log::Info(std::string(names.logName) + " loading time: " + content::detail::MillisecondsSince(start) + "ms");
  map[version] = record;
}

std::string RealTimeText() {
  return platform::num::FormatGeneral(static_cast<float>(platform::engine::Time::RealtimeSinceStartup()));
}

}  // namespace

// Runs the start-up steps strictly in sequence, each yield waiting for one step. Later steps
// depend on earlier ones, so the order must be kept.
Routine DataFiles::LoadData() {
  const float start = static_cast<float>(platform::engine::Time::RealtimeSinceStartup());
  Log::Info("StartLoading cases at: " + RealTimeText());
  // Holds the start time until the end of the load, where it is turned into the duration: a start
  // at 2.5 and an end at 6 leave 3.5.
  LOADINGTIME = start;

  co_yield LoadRandomNamesFromFile();
  // The options script can set the user data path, from which the case list and the sub machine
  // folder are built, so it has to run before those steps.
  co_yield LoadOptions();
  co_yield LoadMedicalDataFromFile(VersionData::CurrentVersion());
  co_yield LoadGameDataFromFile(VersionData::CurrentVersion());
  co_yield ParseAvailableCases();
  // Must be done before any case is decoded, because StartDecoder copies DefaultSubStateMachines
  // for each job; a case decoded earlier would lack its default sub machines.
  co_yield StartCoroutine(LoadDefaultSubStateMachines());
  co_yield LoadScenarioPackContainers();

  Log::Info("LoadingFinished = true");
  // Set before the queued names are started: from here on PreloadCase starts its request directly
  // instead of adding to a list that is no longer read.
  LoadingCompleted = true;
  for (const std::string& name : preloadCaseList) StartCoroutine(GetCase(name));
  const float now = static_cast<float>(platform::engine::Time::RealtimeSinceStartup());
  LOADINGTIME = now - LOADINGTIME;
  Log::Info("Finished Loading Cases at: " + platform::num::FormatGeneral(now) +
            " Duration: " + platform::num::FormatGeneral(LOADINGTIME));
  // Set last, after every step has ended. The preloaded cases were merely started above and may
  // still be decoding.
  m_initialized = true;
}

Routine DataFiles::LoadRandomNamesFromFile() {
  const std::string path = GetPlatformspecificFilePath(GameDataPath() + "Names.xml");
  Log::Info("Loading Names file from " + path);
  auto read = std::make_shared<FileRead>();
  co_yield ReadFile(path, read);
  // An error does not return by itself; the routine ends on the empty text that follows.
  if (read->error) Log::Error("ERROR:!" + *read->error);
  if (read->text.empty()) co_return;
  const auto names = ReadOrLog<std::vector<Ptr<PatientNameData>>>(read->text, path);
  if (!names) co_return;
  // The lists are filled aside and moved in at the end, so a missing or unreadable file leaves the
  // present names untouched. An entry with neither of the two genders goes into no list.
  std::vector<Ptr<PatientNameData>> male;
  std::vector<Ptr<PatientNameData>> female;
  for (const Ptr<PatientNameData>& entry : *names) {
    if (!entry) continue;
    if (entry->Gender() == Genders::Male) male.push_back(entry);
    if (entry->Gender() == Genders::Female) female.push_back(entry);
  }
  MaleNames = std::move(male);
  FemaleNames = std::move(female);
}

Routine DataFiles::LoadMedicalDataFromFile(Ptr<VersionData> version) {
  return LoadVersioned<::MedicalData>(*this, MedicalDataFiles, std::move(version),
                                      {"MedicalData_", ".kmd", "MedicalData", "Read Medical Data: "});
}

Routine DataFiles::LoadGameDataFromFile(Ptr<VersionData> version) {
  return LoadVersioned<::GameData>(*this, GameDataFiles, std::move(version), {"GameData_", ".kgd", "GameData", ""});
}

Routine DataFiles::ParseAvailableCases() {
  // Cleared before the read, so a failed read leaves no categories rather than outdated ones.
  CategorizedCases.clear();
  const std::string path = GetPlatformspecificFilePath(userDataPath + "CaseList.xml");
  Log::Info("Loading CaseList.xml from " + path);
  auto read = std::make_shared<FileRead>();
  co_yield ReadFile(path, read);
  if (read->error) {
    Log::Error("Error loading CaseList.xml from: " + path + "; Error: " + *read->error);
    co_return;
  }
  if (read->text.empty()) co_return;
  const auto list = ReadOrLog<std::vector<Ptr<CaseInfo>>>(read->text, path);
  if (!list) co_return;
  for (const Ptr<CaseInfo>& entry : *list) {
    if (!entry) continue;
    // A case with two subareas appears under both, sharing one record; a case with none appears
    // nowhere.
    for (const Str& area : entry->MedicalSubareas()) CategorizedCases[platform::TextOf(area)].push_back(entry);
  }
}

// Each file is handled on its own: a read error, an empty file or a broken archive leaves that
// name out of the map and the loop goes on. StartDecoder then logs the absent name for each case
// that asks for it.
Routine DataFiles::LoadDefaultSubStateMachines() {
  const std::string folder = GetPlatformspecificFilePath(userDataPath + "Substates" + "/");
  for (const std::string& name : CaseData::GLOBAL_SUBSTATES) {
    const std::string path = folder + name + ".kcf";
    Log::Info("Loading substate from " + path);
    auto read = std::make_shared<FileRead>();
    co_yield ReadFile(path, read);
    if (read->error) {
      Log::Error("ERROR:!" + *read->error + " for file: " + path);
      continue;
    }
    if (read->bytes.empty()) continue;
    try {
      // The key is the bare name, without folder or extension, as cases refer to it. The right
      // side is evaluated first, so a read that throws does not leave a null entry behind.
      DefaultSubStateMachines[name] = DataLoader::GetStateData(read->bytes);
    } catch (const std::exception& e) {
      Log::Error("Could not read " + content::detail::ArchiveFailure(ContentName(path), read->bytes, true, e));
    }
  }
}

Routine DataFiles::UpdateAvailableCases() {
  Log::Error("UpdateAvailableCases should only be called on Standalone Players (Mac, Win, Linux). Skipping!");
  co_return;
}

void DataFiles::OnQueryString(const std::string& value) {
  Log::Error("QUERY STRING!: " + value);
  // The empty value has to return here, because substr(1) on an empty string throws
  // std::out_of_range.
  if (value.empty()) {
    Log::Error("Query string was empty! Trying to read cases from Cookie");
    // There is no hosting web page to ask for the cookie "cases".
    return;
  }
  // Drops the first character, so "?abc" is passed on as "abc".
  ParseAvailableCases(value.substr(1));
}

void DataFiles::OnCookie(const std::string& value) {
  Log::Error("COOKIE STRING!: " + value);
  if (value.empty()) Log::Error("Cookie string was empty!");
  ParseAvailableCases(value);
}

void DataFiles::ParseAvailableCases(const std::string&) { throw platform::Exception(std::string("Remove this function")); }
