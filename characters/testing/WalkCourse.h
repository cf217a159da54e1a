#pragma once

#include <iosfwd>
#include <string>

namespace chartest {

// The walking course: five characters on the small level of
// "Walk/WalkTargets.json" (seats, corridor, treatment places, exit) run
// idle jobs and chain jobs for 60 s at 60 fixed frames per second with a
// fixed seed, one place blocked and one job cancelled. Prints every lock,
// occupation, arrival, begin and end action, job step and abort, then where
// everybody stands. Answers 0, or 1 with one error line on err when the
// level cannot be read. Needs a fresh engine (the caller resets it).
int RunWalkCourse(const std::string& contentFolder, std::ostream& out, std::ostream& err);

}  // namespace chartest
