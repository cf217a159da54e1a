#pragma once

// The "ward" command: three patients of a case in the shipped hospital,
// seated, assigned to beds, a bed brought by a porter, saved and resumed.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace play {

// The game seconds the spawning ward plays when the call gives none: up to
// the colleague doctor's release of the first emergency and its freed bed
// taking the next one.
inline constexpr int kSpawnWardSeconds = 890;

// What one ward run plays.
struct WardOptions {
  // The content folder (level, catalogue, game data, names, cases).
  std::string contentFolder;
  // The case every patient is made from; empty: the first case of the
  // case list.
  std::string caseName;
  // The run ends once the game clock has passed this second.
  int seconds = 180;
  // Saves at this game second under saveName (UniqueIDManager::SaveGame).
  std::optional<int> saveAt;
  std::string saveName;
  // Resumes from this save file instead of starting a new game.
  std::string loadFile;
  std::uint64_t seed = 1;
  bool verbose = false;
  // Spawns instead: the case list's cases walk in on the spawner's periodic
  // timer (caseName, saveAt and loadFile are not used).
  bool spawn = false;
};

// Plays the ward: boots the content as the game does, builds the shipped
// level and, in a new game, makes three patients from the case prototype
// at the spawn places and sends them to seats the waiting room draws for
// them (registered as waiting; they walk there and sit down; their case
// engines start), assigns the first two to the two spots of the first
// treatment room at game second 40 (they walk there and lie down), and at
// second 20 empties the first Ready spot of the second treatment room, so
// that a porter brings it a new bed. That course does the triage itself:
// the level's triage nurse only takes idle breaks (IdleAfterXPatients 0). Every frame is kFrame of game time;
// the random sources are seeded and the worker pool runs deterministically
// (the start-up load ends in the same frame however fast the threads are),
// so a run repeats. Prints what happens:
// seats taken (walked to) and left, assignments, spot states, beds made, linked and
// gone, porters, the patients' beds and every state entered by a case.
// Unless the run saves or loads, the level's crowd comes too: each visitor ("Besucher <n>", numbered in
// arrival order, with its idle tag) and every idle place it heads for; at
// game second 60 one incident is drawn from the level's incident manager
// (the characters' seeded random source picks it), and fixtures breaking
// or mended and the player's messages are printed.
//
// At saveAt it prints the summary (patients with their cases' current
// states, beds, spots, assignments), saves through SaveGame(saveName)
// into the save folder and prints the file written. With loadFile the
// level is built for a load (the spots make no first beds), the save is
// loaded (UniqueIDManager::LoadSaveGame), the summary printed and the run
// plays on to `seconds`. Answers the exit status: 0 after a run, 1 when
// the content, the case, the level or the save file cannot be read, and 1
// after a run that logged errors (counted at the end).
//
// With `spawn` the ward plays the spawner instead: a scenario whose cases
// are the case list's (in order) is set as the ScenarioManager's and handed
// to the spawner's StartAutoSpawn, so the first case is spawned at once and
// then one every 150 game seconds (the patient models come from the model
// catalogue). A walk-in walks to the reception, where its case starts, and
// sits down on a free seat. From two waiting walk-ins on the level's triage
// nurse admits the first seated one (it walks to it, treats it and assigns
// it a free bed); the player (ScriptedTriage, a look every 10 game seconds)
// assigns a walk-in only once it has waited alone for one round of the case
// list and 30 game seconds more, so the next walk-in comes meanwhile and
// the nurse admits. An emergency case ("AT_Ambulance", "AT_EmergencyDoctor")
// is spawned into the ambulance bay: its crew wheels the stretcher into a
// bay place, the player is told who was brought and its case starts; the
// solver's bay step (AutoSolver::SolveBay, every 5 game seconds; not the
// full auto-play, which would also play the player's walk-ins) hands it to
// the first treatment room with a free bed. Nobody attends it, so the
// level's colleague doctor (its countdown started with the scenario, 30
// game seconds between patients) visits it and takes one case step through
// the solver per visit until the visit releases it. At second 20 a spot of
// the second treatment room loses its bed and a porter brings a new one; at
// second 60 one incident is drawn and the janitor repairs the fixture it
// breaks, as in the plain ward. Each walk-in lying in its bed gets the nurse
// orders of its case's course (courses/<case>.txt: the examinations, treatments and
// drugs the staff carry out) at their seconds counted from its entering the
// bed, ordered by the player's doctor (the budget starts at 1000); the
// ward's nurses carry them out at the bed, an external examination through
// the trip. Prints arrivals, seats, the triage nurse's admissions, idle
// places and bed assignments, the player's assignments, spots, beds, case
// states and starts, the orders and every step of each action, the crews,
// the bay, the solver's hand-overs, the colleague's visits, case steps and
// releases, the porter, the incident, the janitor and the player's messages;
// the worker pool runs deterministically and the random sources are seeded,
// so a run repeats.
// A course that does not read ends the run with exit status 1.
int RunWard(const WardOptions& options, std::ostream& out, std::ostream& err);

}  // namespace play
