// The game's command-line program "notaufnahme" (the commands: see
// app/cli/CommandLine.h).

#include <iostream>
#include <string>
#include <vector>

#include "app/cli/CommandLine.h"
#include "characters/WalkCourse.h"
#include "game/core/ScriptHost.h"
#include "platform/core/Paths.h"

int main(int argc, char** argv) {
  // The commands report their own failures; anything else they let through
  // (a refused path, a full disk) ends the program with one line, not an
  // abort.
  try {
    // Every global game context made from now on offers the scripts the
    // game's host functions and script objects.
    ScriptHost::Install();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return cli::Run(args, std::cout, std::cerr, [] {
      return characters::RunWalkCourse(platform::Paths::ContentFolder(), std::cout, std::cerr);
    });
  } catch (const std::exception& e) {
    std::cerr << "notaufnahme: " << e.what() << "\n";
    return 1;
  }
}
