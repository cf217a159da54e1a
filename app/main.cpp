// The game's command-line program "notaufnahme" (the commands: see
// app/cli/CommandLine.h).

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/cli/CommandLine.h"
#include "characters/WalkCourse.h"
#include "game/core/BWKLogger.h"
#include "game/core/GlobalVariables.h"
#include "game/core/ScriptHost.h"
#include "game/core/Tracking.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace {

EngineLogType EngineTypeOf(platform::LogLevel level) {
  switch (level) {
    case platform::LogLevel::Error: return EngineLogType::Error;
    case platform::LogLevel::Warning: return EngineLogType::Warning;
    case platform::LogLevel::Information: return EngineLogType::Log;
  }
  return EngineLogType::Log;
}

// The engine log of the program while it lives: every line logged on the
// main thread also goes to the game's logger (BWKLogger::HandleTessalLog,
// which writes it to the log file when log files are on); warnings and
// errors are printed on standard error as "[<Level>] <text>", as the
// headless runs print them. Information lines are for the log file only.
// The game's logger is main-thread only, so lines of worker threads are
// printed and not handed on. A run's own sink (play::RunSetup) replaces
// this one while the run lasts. The previous sink comes back at the end,
// before the statics the hook reads are torn down.
class EngineLogHook {
public:
  EngineLogHook()
      : m_previous(platform::Log::SetSink([main = std::this_thread::get_id()](const platform::LogEntry& e) {
          if (e.level != platform::LogLevel::Information)
            std::fprintf(stderr, "[%s] %.*s\n", platform::LogLevelName(e.level), static_cast<int>(e.text.size()),
                         e.text.data());
          if (std::this_thread::get_id() == main) BWKLogger::HandleTessalLog(e.text, {}, EngineTypeOf(e.level));
        })) {}
  ~EngineLogHook() { platform::Log::SetSink(std::move(m_previous)); }
  EngineLogHook(const EngineLogHook&) = delete;
  EngineLogHook& operator=(const EngineLogHook&) = delete;

private:
  platform::Log::Sink m_previous;
};

}  // namespace

int main(int argc, char** argv) {
  // The commands report their own failures; anything else they let through
  // (a refused path, a full disk) ends the program with one line, not an
  // abort.
  try {
    // What the game does when the engine starts it, before the first scene:
    // the logger's state is fresh, the engine log reaches the logger, a
    // debug build switches analytics off, and no global game context is left.
    BWKLogger::ResetStatics();
    const EngineLogHook engineLog;
    Tracking::InitStepOne();
    GlobalVariables::Init();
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
