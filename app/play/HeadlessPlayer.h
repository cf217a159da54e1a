#pragma once

// The headless player: plays a case of the content folder on a patient lying
// in a bed of the shipped hospital, on the game clock, and prints its course.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/play/PlayContent.h"
#include "app/play/PlayerOrder.h"

namespace play {

// What one headless run plays.
struct PlayOptions {
  // The content folder (catalogue, game data, names, case sources).
  std::string contentFolder;
  // The case folder name under "cases".
  std::string caseName;
  // Game seconds to play (the loop runs seconds 1 .. seconds).
  int seconds = 1800;
  // The scene's budget before the first order (the budget manager is
  // credited the difference to its start of 0).
  int budget = 1000;
  // The player's orders, applied at their second before that second's tick.
  std::vector<PlayerOrder> orders;
  // Seed of every random source of the run, so that a run repeats.
  std::uint64_t seed = 1;
  // Also print the engine's own log lines.
  bool verbose = false;
};

// Boots the content as the game does (the content loader's start-up load),
// reads the case from its XML sources through the content loader's case
// reader and plays it as PlayPrototype does. Answers the exit status: 0
// after a played run, 1 when the content, the case or the hospital could not
// be loaded or an order names nothing in the catalogue, and 1 after a run
// that logged errors (the case's scripts failing, a default sub machine
// missing): the run plays on after them, as the game does, and then counts
// them on `err` ("content errors: 1 (see above)").
int PlayCase(const PlayOptions& options, std::ostream& out, std::ostream& err);

// Plays a loaded case prototype (left unchanged: the patient plays its own
// copy) with the content given: builds the shipped hospital, makes a
// patient of the case a few steps from the first spot of the first
// treatment room, starts its case engine at game second 0 and assigns it to
// that spot, so that it walks to the bed and lies down. The patient's own
// game-clock timers tick its case every game second and let its shown vital
// signs drift. Every order must name an entry of the catalogue (or a
// question of the case) before anything is printed. The orders' seconds
// count from the second the patient lies in its bed, and the orders of a
// second are applied before that second's tick; before the first one the
// player's doctor (PlayDoctor, in the scene's DoctorManager) becomes the
// patient's attending doctor and takes the patient over. The player does
// what the patient menu's tabs do: questions and diagnoses go to the
// patient (AskQuestion, SetDiagnosis), a run of questions is one anamnesis
// with one score entry, a transfer books the destination's result and sends
// the patient out (PatientManager::TransferToStation); a transfer the exit
// takes ends the run after the departure record, the finished case's
// ratings and the debrief ("Solve"). The orders go through the patient's
// action manager and take their catalogue durations on the game clock:
// the doctor's own and the lab orders start at once, the others wait for a
// ward nurse (or the specialist) of the level's staff. The scene's budget
// is set to options.budget before the patient comes. Prints every state
// entry, message, order with its points and score entry, action queued,
// started (by whom), finished (with its result text) and aborted (the
// ActionLog), budget change, ledger entry, patient event, the bed the
// patient lies in, and at the end the state listing, the score and the
// shown vital signs. The caller seeds the random sources and routes the
// log.
int PlayPrototype(const PlayOptions& options, const PlayContent& content, const Case& prototype, std::ostream& out,
                  std::ostream& err);

// The case's course of orders: the content folder's "courses/<case>.txt"
// (ReadCourse); none for a case without one. A course file that does not
// read fails with the error naming the file and its line.
std::vector<PlayerOrder> DefaultOrders(const std::string& contentFolder, const std::string& caseName);
// The same from the configured content folder (platform::Paths).
std::vector<PlayerOrder> DefaultOrders(const std::string& caseName);

}  // namespace play
