#pragma once

// What the headless programs read from a content folder: the content
// loader's start-up load as the game boots (catalogue, game data, names,
// default sub machines), and cases from their XML sources through the
// content loader's case reader.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "casedata/base/Record.h"
#include "casedata/records/Case.h"

class GameData;
class MedicalData;
class PatientNameData;

namespace play {

// The scene the boot scene loads once the content loader is initialized.
inline constexpr const char* kPlayScene = "Notaufnahme";

// What the headless player takes from the content loader: the game data of
// the current data version with its catalogue, and the patient name pool.
struct PlayContent {
  Ptr<::GameData> gameData;
  std::vector<Ptr<PatientNameData>> names;

  // The catalogue of the game data.
  const Ptr<::MedicalData>& Catalogue() const;
};

// The scene's identity registry ("UniqueIDManager"), made when none lives:
// a run after another in the same process brings its own, as a scene does.
void EnsureIdentityRegistry();

// Steps frames of 1/60 s until done() holds or maxFrames have run; between
// frames the content loader's decoding workers get the processor. Answers
// done().
bool StepFrames(const std::function<bool()>& done, int maxFrames);

// Boots as the game does: the boot scene's initializer creates the content
// loader, whose start-up load reads the content folder (names, options
// script, catalogue and game data, case list, default sub state machines,
// scenario packs); once it is initialized the play scene kPlayScene is
// loaded, built by `playScene`. Steps frames until the play scene is built
// (at most maxFrames); false when it was not. A content file that does not
// read is logged by the loader, which goes on as the game does.
bool BootContent(const std::function<void()>& playScene, int maxFrames = 60 * 60);

// The first case of the content loader's case list (sub-areas in name
// order); empty when it names none.
std::string FirstListedCase();
// Every case of the case list, in that order.
std::vector<std::string> ListedCases();

// Asks the booted content loader for the prototype of a case (read from
// its archive, else downloadable content, and decoded on a worker) and
// steps frames until it is delivered or the request ends (at most
// maxFrames); null when the case could not be loaded (the loader logs
// why).
std::shared_ptr<const Case> RequestCasePrototype(const std::string& name, int maxFrames = 60 * 60);

// The game data (with its catalogue) and the names the content loader read.
// Fails with KovantException naming the data version when the loader has
// no game data of the current version.
PlayContent LoadedContent();

// Reads a case from its XML sources "cases/<name>" of the content folder as
// the content loader reads a case archive: the folder is packed in memory
// (content::PackCaseFolder, which checks every file the archive takes) and
// read as the archive, named caseName, followed by a copy of every default
// sub machine it names from the content loader (boot it first; a name the
// loader does not hold is logged as "Cannot find DefaultSubStateMachine
// <name>"). A file that does not read fails with KovantFileException
// "<file>:<line>:<column>: <cause>" naming the file from the content folder;
// a case without "case.dat" fails with platform::IOException
// ("cases/<name>/case.dat: there is no case source").
Case LoadCaseSource(const std::string& folder, const std::string& caseName);

// The case names the content folder holds XML sources for (sub folders of
// "cases" with a "case.dat"), sorted.
std::vector<std::string> ListCaseSources(const std::string& folder);

// The case a call without case name plays from its sources: the first case
// of the folder's case list (CaseList.xml, in its order) that has sources,
// as the booted game's first listed case; without such a case (no list, a
// list that does not read, none of its cases with sources) the first of
// ListCaseSources; empty when the folder holds no case sources.
std::string DefaultCaseSource(const std::string& folder);

}  // namespace play
