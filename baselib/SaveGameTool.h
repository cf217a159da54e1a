#pragma once

// The save game tool's command line: show, check, pack and unpack of ".ksg"
// and ".kxg" files.

#include <ostream>
#include <string>
#include <vector>

namespace baselib {

// The save game tool: show, check, pack and unpack of ".ksg" and ".kxg"
// files. args are the words after the program name. Answers the exit code:
// 0 done; 1 a file that cannot be read or written, or that is no save game
// of the form its name gives (one line on err naming the file and, for XML
// errors, the position); 2 a wrong call: the usage on err for a wrong
// command or number of words, one line naming the argument for a pack or
// unpack file that does not end as the command needs. pack and unpack
// write through a temporary file, so a failed write keeps an older output.
int RunSaveGameTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace baselib
