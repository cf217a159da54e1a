#pragma once

// What the headless player reads from a content folder: the game data with
// its catalogue, the name pool, and cases from their XML sources.

#include <string>
#include <vector>

#include "casedata/base/Record.h"
#include "casedata/records/Case.h"

class GameData;
class MedicalData;
class PatientNameData;

namespace play {

// What the headless player reads from the content folder: the game data of
// the current data version with its catalogue, and the patient name pool.
struct PlayContent {
  Ptr<::GameData> gameData;
  std::vector<Ptr<PatientNameData>> names;

  // The catalogue of the game data.
  const Ptr<::MedicalData>& Catalogue() const;
};

// Reads "GameData_<version>.kgd" (its catalogue "MedicalData_<version>.kmd"
// when the game data carries none) and "Names.xml" from the folder's
// "GameData/develop". A file
// that is missing or does not read fails with KovantFileException whose
// message names the file from the content folder and the error's position
// ("GameData/develop/GameData_0.2.3.kgd:3:7: ...").
PlayContent LoadPlayContent(const std::string& folder);

// Reads a case from its XML sources in the content folder: the case data
// "cases/<name>/case.dat" and its state machines, followed by the default
// sub machines it names. A file that does not read, and a machine folder
// "<name>.kcf" without its "data.kcd", fail with KovantFileException naming
// the file from the content folder and the position; a case without
// "case.dat" fails with platform::IOException ("cases/<name>/case.dat:
// there is no case source").
Case LoadCaseSource(const std::string& folder, const std::string& caseName);

// The case names the content folder holds XML sources for (sub folders of
// "cases" with a "case.dat"), sorted.
std::vector<std::string> ListCaseSources(const std::string& folder);

}  // namespace play
