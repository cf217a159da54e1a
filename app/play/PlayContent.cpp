#include "app/play/PlayContent.h"

#include <algorithm>
#include <filesystem>
#include <type_traits>

#include "casedata/base/KovantException.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/base/VersionData.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/DataFileCheck.h"
#include "casedata/records/StateMachineData.h"
#include "casedata/records/GameData.h"
#include "casedata/records/GameDataEntries.h"
#include "casedata/records/MedicalData.h"
#include "platform/core/AuthorError.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace play {

const Ptr<::MedicalData>& PlayContent::Catalogue() const { return gameData->MedicalData(); }

namespace {

namespace fs = std::filesystem;

// Reads one content file as T. Whatever keeps it from reading fails with
// KovantFileException "<file>:<line>:<column>: <cause>", the file named
// from the content folder (the position left out when there is none): a
// missing file, a text that is not well-formed or not of T, a null record.
template <class T>
DocValue<T> ReadContentFile(const std::string& folder, const fs::path& file) {
  const std::string shown = platform::Paths::ContentRelative(file.string(), folder);
  if (!fs::is_regular_file(file))
    throw KovantFileException(platform::FormatAuthorError(shown, 0, 0, "the file does not exist"), shown);
  DocValue<T> record{};
  try {
    record = SerializationHelper::ReadDataFromXML<T>(file.string());
  } catch (const platform::Exception& e) {
    throw KovantFileException(casedata::FormatDataFileError(shown, casedata::ReportOfReadError(e)), shown,
                              e.Clone());
  }
  if constexpr (std::is_same_v<DocValue<T>, Ptr<T>>) {
    if (!record) throw KovantFileException(platform::FormatAuthorError(shown, 0, 0, "the file holds no record"), shown);
  }
  return record;
}

// A machine's source: "<name>.kcf/data.kcd" (the archive entry unpacked
// into a folder) or "<name>.kcd".
fs::path MachineSource(const fs::path& folder, const std::string& name) {
  const fs::path unpacked = folder / (name + ".kcf") / "data.kcd";
  if (fs::is_regular_file(unpacked)) return unpacked;
  return folder / (name + ".kcd");
}

}  // namespace

PlayContent LoadPlayContent(const std::string& folder) {
  casedata::EnsureCaseRecordTypesRegistered();
  const std::string version = VersionData::CurrentVersion()->ToString();
  // The shipped game-data folder, as the content loader reads it by default.
  const fs::path root = fs::path(folder) / "GameData" / "develop";
  PlayContent content;
  content.gameData = ReadContentFile<GameData>(folder, root / ("GameData_" + version + ".kgd"));
  if (!content.gameData->MedicalData())
    content.gameData->SetMedicalData(ReadContentFile<MedicalData>(folder, root / ("MedicalData_" + version + ".kmd")));
  content.names = ReadContentFile<std::vector<Ptr<PatientNameData>>>(folder, root / "Names.xml");
  return content;
}

Case LoadCaseSource(const std::string& folder, const std::string& caseName) {
  casedata::EnsureCaseRecordTypesRegistered();
  const fs::path dir = fs::path(folder) / "cases" / caseName;
  if (!fs::is_regular_file(dir / "case.dat"))
    throw platform::IOException(platform::FormatAuthorError(
        platform::Paths::ContentRelative((dir / "case.dat").string(), folder), 0, 0, "there is no case source"));
  Ptr<CaseData> data = ReadContentFile<CaseData>(folder, dir / "case.dat");
  // The content loader names the case after the name it loaded it under.
  data->SetName(caseName);

  // The machines in name order (the order of the archive's entries). An
  // unpacked entry folder without its data.kcd is an error, not skipped.
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const fs::path& p = entry.path();
    if (entry.is_directory() && p.extension() == ".kcf") {
      if (!fs::is_regular_file(p / "data.kcd")) {
        const std::string shown = platform::Paths::ContentRelative(p.string(), folder);
        throw KovantFileException(platform::FormatAuthorError(shown, 0, 0, "the machine folder holds no data.kcd"),
                                  shown);
      }
      files.push_back(p / "data.kcd");
    } else if (entry.is_regular_file() && p.extension() == ".kcd") {
      files.push_back(p);
    }
  }
  std::sort(files.begin(), files.end());
  std::vector<Ptr<StateMachineData>> machines;
  for (const auto& f : files) machines.push_back(ReadContentFile<StateMachineData>(folder, f));

  // Then a copy of every default sub machine the case names.
  const fs::path substates = fs::path(folder) / "Substates";
  for (const Str& name : data->DefaultSubStateMachines()) {
    const fs::path source = MachineSource(substates, platform::TextOf(name));
    if (!fs::is_regular_file(source)) {
      platform::Log::Error("Cannot find DefaultSubStateMachine " + platform::TextOf(name));
      continue;
    }
    machines.push_back(ReadContentFile<StateMachineData>(folder, source));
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
