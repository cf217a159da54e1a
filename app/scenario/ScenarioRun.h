#pragma once

// The "scenario" command: a whole scenario of the shipped content played
// headless from its start to the scenario-finished menu, with its report.

#include <cstdint>
#include <iosfwd>
#include <string>

namespace play {

// What one scenario run plays.
struct ScenarioOptions {
  // The content folder (level, catalogue, game data, names, cases,
  // downloadable content with the scenarios and the pack list); empty: the
  // process's content folder.
  std::string contentFolder;
  // The scenario's ID; empty: the first scenario of the pack list's first
  // pack.
  std::string scenarioID;
  // The seed of every random source of the run.
  std::uint64_t seed = 1;
  // The run ends at the latest once the game clock has passed this second.
  int seconds = 3700;
  // The persistent data folder of the run (progression, log and evaluation
  // files); empty: the process's.
  std::string outFolder;
  // Also print the engine's information lines.
  bool verbose = false;
};

// Plays the scenario and answers the exit status: 0 after a run, 1 when the
// content, the scenario or the level cannot be read (named on `err`; an ID
// no pack of the pack list holds is named with the known ones), or after a
// run that logged errors.
//
// The run boots as the game does, builds the shipped level (patient models
// from the catalogue, no visitors), unlocks and selects the scenario's pack
// as the selection window would and starts the scenario through a
// ScenarioManager whose doctor template is the player's doctor's, with the
// level's ward staff (PlayScene) and the stand-in of the front end; the
// scenario's start credits its budget. A scripted triage beds the waiting
// patients; each patient lying in its bed gets the course of
// courses/<case>.txt, played by the player's doctor from the second it
// lies there: the orders go through the patient's action manager and take
// their catalogue durations (doctor and lab orders by the doctor, the
// others by a ward nurse or the specialist). The run ends once the scenario has stopped and the
// scenario-finished menu was asked for, at the latest after `seconds` game
// seconds, and then quits through GameStateManager::QuitGame (the process
// goes on), which writes the evaluation. While it runs, the wall clock
// (2027-01-04 07:00:00 UTC, advancing with the frames), the time zone
// (UTC), the user and machine names, the seeds, the worker pool
// (deterministic) and the persistent data folder (`outFolder`, made when
// missing) are fixed, and log and evaluation files are on; all of them are
// put back afterwards. One seed and an empty folder give the same bytes.
// Prints one line "[ssss] kind text" per event (the actions and budget
// changes as ActionLog prints them), then the summary.
int RunScenario(const ScenarioOptions& options, std::ostream& out, std::ostream& err);

}  // namespace play
