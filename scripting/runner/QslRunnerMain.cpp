// The command-line runner for content authors: runs a QSL script or an
// expression and prints its value (see scripting/qsl/CommandLine.h).

#include <iostream>
#include <string_view>
#include <vector>

#include "scripting/qsl/CommandLine.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  // The runner reports script failures itself; anything else ends it with
  // one line, not an abort.
  try {
    return qsl::RunCommandLine(args, std::cin, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "qsl: " << e.what() << "\n";
    return 1;
  }
}
