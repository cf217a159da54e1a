#pragma once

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
// "GameData/develop". Fails
// with the reader's error naming the file.
PlayContent LoadPlayContent(const std::string& folder);

// Reads a case from its XML sources in the content folder: the case data
// "cases/<name>/case.dat" and its state machines, followed by the default
// sub machines it names. Fails with the reader's error naming the file, or
// with platform::IOException when the case folder does not exist.
Case LoadCaseSource(const std::string& folder, const std::string& caseName);

// The case names the content folder holds XML sources for (sub folders of
// "cases" with a "case.dat"), sorted.
std::vector<std::string> ListCaseSources(const std::string& folder);

}  // namespace play
