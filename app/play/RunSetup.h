#pragma once

// The set-up every headless run shares: one seed for every random source, the
// engine log routed to the error stream, and the count of content errors.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/core/Log.h"

namespace play {

// What every headless run sets up first and puts back at its end: the
// content folder of the run as the process's content folder (the content
// loader reads from there), one seed for every random source (before
// anything draws), and the engine log on the error stream (information
// lines only when verbose).
//
// The log's lines name the content folder's files from the folder ("the
// file GameData/develop/Names.xml"), never by the machine's path to it, and
// its error lines are counted: each is a fault of the content (a file that
// does not read, a script that fails), which the run logs and plays on
// after, as the game does. Finish turns a count above 0 into a failed run.
class RunSetup {
public:
  RunSetup(std::uint64_t seed, bool verbose, const std::string& contentFolder, std::ostream& err);
  ~RunSetup();
  RunSetup(const RunSetup&) = delete;
  RunSetup& operator=(const RunSetup&) = delete;

  // The error lines logged so far.
  int ContentErrors() const { return *m_errors; }

  // The exit status of the run: `status`, or 1 for a run that played after
  // logging errors, which it then counts ("content errors: 2 (see above)").
  int Finish(int status, std::ostream& err) const;

  // The text with every path into the folder (`folder` + "/" + file, also
  // after "file://") shortened to the file's name from the folder.
  static std::string WithoutFolder(std::string_view text, std::string_view folder);

private:
  platform::Log::Sink m_previous;
  std::string m_previousFolder;
  std::shared_ptr<std::atomic<int>> m_errors;
};

// The set-up of a run whose patients the spawner makes, on top of RunSetup:
// the process-wide random sources spawned patients draw from (the
// characters', the labs', the ranged values') are made before the run's seed
// source is fixed, so that the sources this run makes get the same seeds in
// every run of the process, and then they are seeded too; worker jobs run in
// the frame after their posting (the deterministic pool), and the game's
// global context starts fresh. The end resets the engine, drops the context
// and lets the pool run threaded again, before RunSetup puts the log and the
// content folder back.
class SpawnRunSetup {
public:
  SpawnRunSetup(std::uint64_t seed, bool verbose, const std::string& contentFolder, std::ostream& err);
  ~SpawnRunSetup();
  SpawnRunSetup(const SpawnRunSetup&) = delete;
  SpawnRunSetup& operator=(const SpawnRunSetup&) = delete;

  int ContentErrors() const { return m_setup->ContentErrors(); }
  int Finish(int status, std::ostream& err) const { return m_setup->Finish(status, err); }

private:
  std::optional<RunSetup> m_setup;
};

}  // namespace play
