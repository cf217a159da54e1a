// kovant-save: the author's and support's look into save games.
//
//   kovant-save show FILE                prints the XML text of a ".ksg" or
//                                        ".kxg" save, decoded as the game does
//   kovant-save check FILE               reads it as the game does; prints
//                                        nothing (exit 0) or the first error
//                                        with its position (exit 1)
//   kovant-save pack FILE.ksg OUT.kxg    the compressed form of a save
//   kovant-save unpack FILE.kxg OUT.ksg  its XML form
//
// pack and unpack replace OUT only once it is written whole. A broken file,
// or one that is no save game, gives one error line and exit 1; a wrong
// call exits 2 (one line naming a file of the wrong kind, else the usage).

#include <iostream>
#include <string>
#include <vector>

#include "baselib/SaveGameTool.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The tool reports the faults of a file itself; anything else ends it
  // with one line, not an abort.
  try {
    return baselib::RunSaveGameTool(args, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "kovant-save: " << e.what() << "\n";
    return 1;
  }
}
