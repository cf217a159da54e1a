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
  int seconds = 600;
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
// signs drift; the player's orders of a second are applied before that
// second's tick. Prints every state entry, message, order result with its
// score entry, patient event, the bed the patient lies in, and at the end
// the state listing, the score and the shown vital signs. The caller seeds
// the random sources and routes the log.
int PlayPrototype(const PlayOptions& options, const PlayContent& content, const Case& prototype, std::ostream& out,
                  std::ostream& err);

// A sensible course for a case of the shipped content: examinations,
// questions, labs, drugs and the diagnosis the case expects, spread over
// the first minutes; empty for a case it does not know.
std::vector<PlayerOrder> DefaultOrders(const std::string& caseName);

}  // namespace play
