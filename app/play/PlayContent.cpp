#include "app/play/PlayContent.h"

#include <algorithm>
#include <filesystem>

#include "casedata/base/SerializationHelper.h"
#include "casedata/base/VersionData.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/StateMachineData.h"
#include "casedata/records/GameData.h"
#include "casedata/records/GameDataEntries.h"
#include "casedata/records/MedicalData.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace play {

const Ptr<::MedicalData>& PlayContent::Catalogue() const { return gameData->MedicalData(); }

PlayContent LoadPlayContent(const std::string& folder) {
  casedata::EnsureCaseRecordTypesRegistered();
  const std::string version = VersionData::CurrentVersion()->ToString();
  // The shipped game-data folder, as the content loader reads it by default.
  const std::string data = platform::Paths::Combine(folder, "GameData/develop");
  PlayContent content;
  content.gameData =
      SerializationHelper::ReadDataFromXML<GameData>(platform::Paths::Combine(data, "GameData_" + version + ".kgd"));
  if (!content.gameData) throw platform::InvalidOperationException("The game data file holds no game data");
  if (!content.gameData->MedicalData()) {
    content.gameData->SetMedicalData(SerializationHelper::ReadDataFromXML<MedicalData>(
        platform::Paths::Combine(data, "MedicalData_" + version + ".kmd")));
  }
  if (!content.gameData->MedicalData()) throw platform::InvalidOperationException("No medical catalogue was found");
  content.names =
      SerializationHelper::ReadDataFromXML<std::vector<Ptr<PatientNameData>>>(platform::Paths::Combine(data, "Names.xml"));
  return content;
}

namespace {

// A machine's source: "<name>.kcf/data.kcd" (the archive entry unpacked
// into a folder) or "<name>.kcd".
std::filesystem::path MachineSource(const std::filesystem::path& folder, const std::string& name) {
  const std::filesystem::path unpacked = folder / (name + ".kcf") / "data.kcd";
  if (std::filesystem::is_regular_file(unpacked)) return unpacked;
  return folder / (name + ".kcd");
}

}  // namespace

Case LoadCaseSource(const std::string& folder, const std::string& caseName) {
  casedata::EnsureCaseRecordTypesRegistered();
  const std::filesystem::path dir = std::filesystem::path(folder) / "cases" / caseName;
  if (!std::filesystem::is_regular_file(dir / "case.dat"))
    throw platform::IOException("There is no case source " + (dir / "case.dat").string());
  Ptr<CaseData> data = SerializationHelper::ReadDataFromXML<CaseData>((dir / "case.dat").string());
  if (!data) throw platform::InvalidOperationException("The case file holds no case");
  // The content loader names the case after the name it loaded it under.
  data->SetName(caseName);

  // The machines in name order (the order of the archive's entries).
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::filesystem::path& p = entry.path();
    if (entry.is_directory() && p.extension() == ".kcf" && std::filesystem::is_regular_file(p / "data.kcd"))
      files.push_back(p / "data.kcd");
    else if (entry.is_regular_file() && p.extension() == ".kcd")
      files.push_back(p);
  }
  std::sort(files.begin(), files.end());
  std::vector<Ptr<StateMachineData>> machines;
  for (const auto& f : files) machines.push_back(SerializationHelper::ReadDataFromXML<StateMachineData>(f.string()));

  // Then a copy of every default sub machine the case names.
  const std::filesystem::path substates = std::filesystem::path(folder) / "Substates";
  for (const Str& name : data->DefaultSubStateMachines()) {
    const std::filesystem::path source = MachineSource(substates, platform::TextOf(name));
    if (!std::filesystem::is_regular_file(source)) {
      platform::Log::Error("Cannot find DefaultSubStateMachine " + platform::TextOf(name));
      continue;
    }
    machines.push_back(SerializationHelper::ReadDataFromXML<StateMachineData>(source.string()));
  }
  return Case(data, std::move(machines));
}

std::vector<std::string> ListCaseSources(const std::string& folder) {
  std::vector<std::string> names;
  const std::filesystem::path cases = std::filesystem::path(folder) / "cases";
  std::error_code ec;
  if (!std::filesystem::is_directory(cases, ec)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(cases, ec)) {
    if (entry.is_directory() && std::filesystem::is_regular_file(entry.path() / "case.dat"))
      names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace play
