#pragma once

// The "boot" command: a case played after booting as the game does, from the
// start-up load of the content through the case read from its archive.

#include <iosfwd>

#include "app/play/HeadlessPlayer.h"

namespace boot {

// What the game's boot adds to a headless run.
struct BootOptions {
  // Play the default course of the case chosen (no orders given).
  bool defaultOrders = true;
  // Frames at most until the case is delivered (a frame is 1/60 s).
  int maxFrames = 60 * 60;
};

// Boots as the game does and plays a case: the boot scene's initializer
// creates the content loader, whose start-up load reads the content folder
// (names, options script, catalogue and game data, case list, default sub
// state machines, scenario packs); once it is initialized the next scene
// asks the loader for the case prototype, which is read from its archive
// ("CaseFiles/<name>.kxc", else downloadable content) and decoded on a
// worker thread; then the case is played as PlayCase plays it. Without a
// case name the first case of the case list is played; a case list that
// names none ends the run ("CaseList.xml: the case list names no case").
// Answers the exit status: 1 when the content or the case could not be
// loaded, and 1 after a run that logged errors: the load and the play go
// on after a content file that does not read, as the game does, and the
// errors are counted at the end ("content errors: 2 (see above)").
int BootAndPlay(play::PlayOptions options, const BootOptions& boot, std::ostream& out, std::ostream& err);

}  // namespace boot
