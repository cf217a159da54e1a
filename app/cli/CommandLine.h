#pragma once

// The game program's command line: reads the arguments and runs the info,
// play, report, boot, walk, ward or scenario command.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

// The command line of the game's program:
//   notaufnahme info                 the data version, the folders and which
//                                    start-up content files exist
//   notaufnahme play [case] ...      plays a case of the content folder
//                                    headless and prints its course
//                                    (--budget N: the budget before the
//                                    first order, default 1000)
//   notaufnahme report <session.xml> [--csv]
//                                    prints the reports of a saved session
//   notaufnahme boot [case] ...      boots as the game does (start-up
//                                    load, then the case from its archive)
//                                    and plays it as "play" does
//   notaufnahme walk                 runs the characters' walking course
//   notaufnahme ward [case] [--seconds S] [--save-at S NAME] [--load FILE]
//                                    three patients of a case in the
//                                    shipped hospital (play::RunWard),
//                                    saved at a game second or resumed
//   notaufnahme scenario [id] [--seconds S] [--seed N] [--out DIR]
//                                    a whole scenario of the pack list
//                                    played headless (play::RunScenario),
//                                    DIR the persistent data folder
// info, play, boot, walk, ward and scenario take --content <folder> (default: the shipped
// content; the folder is set for the whole process).
//
// Runs the command that `args` (the arguments after the program's name)
// name and answers the exit status. A wrong call names the argument on
// `err` ("notaufnahme: --seconds: not a number: abc", "notaufnahme:
// --bogus: unknown option"), prints the usage and gives 2. `walk` runs the
// walking course once its arguments are read.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const std::function<int()>& walk);

}  // namespace cli
