#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace baselib {

// The save game tool: show, check, pack and unpack of ".ksg" and ".kxg"
// files. args are the words after the program name. Answers the exit code:
// 0 done, 1 a file that cannot be read or written (one line on err naming
// the file and, for XML errors, the position), 2 a wrong call (usage on err).
int RunSaveGameTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace baselib
