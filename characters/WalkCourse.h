#pragma once

// The characters' walking course: five characters running jobs on a small
// level for one game minute, with every step printed.

#include <iosfwd>
#include <string>

namespace characters {

// The walking course: five characters on the small level of
// "Walk/WalkTargets.json" (seats, corridor, treatment places, exit) run
// idle jobs and chain jobs for 60 s at 60 fixed frames per second with a
// fixed seed; every target the file marks "blocked": true is blocked at the
// start, and one job is cancelled. Prints every lock, occupation, arrival,
// begin and end action, job step and abort, then where everybody stands.
// Answers 0, or 1 with one error line on err naming the file (and the
// target) when the level cannot be read: a missing file, a broken one, a
// missing target the course needs, or a "blocked" that is not true or
// false. Needs a fresh engine (the caller resets it).
int RunWalkCourse(const std::string& contentFolder, std::ostream& out, std::ostream& err);

}  // namespace characters
