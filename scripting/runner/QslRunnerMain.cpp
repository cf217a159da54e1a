// The command-line runner for content authors: runs a QSL script or an
// expression and prints its value (see scripting/qsl/CommandLine.h).

#include <iostream>
#include <string_view>
#include <vector>

#include "scripting/qsl/CommandLine.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  return qsl::RunCommandLine(args, std::cin, std::cout, std::cerr);
}
