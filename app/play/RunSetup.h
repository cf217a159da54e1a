#pragma once

#include <cstdint>
#include <ostream>

#include "casedata/records/QuestionData.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "scripting/qsl/Expression.h"

namespace play {

// What every headless run sets up first and puts back at its end: one seed
// for every random source (before anything draws), and the engine log on
// the error stream (information lines only when verbose).
class RunSetup {
public:
  RunSetup(std::uint64_t seed, bool verbose, std::ostream& err) {
    platform::Random::SetSeedSource(seed);
    Expression::ResetRandom(seed);
    QuestionData::Generator().Seed(seed);
    m_previous = platform::Log::SetSink([&err, verbose](const platform::LogEntry& e) {
      if (verbose || e.level != platform::LogLevel::Information)
        err << "[" << platform::LogLevelName(e.level) << "] " << e.text << "\n";
    });
  }
  ~RunSetup() { platform::Log::SetSink(m_previous); }
  RunSetup(const RunSetup&) = delete;
  RunSetup& operator=(const RunSetup&) = delete;

private:
  platform::Log::Sink m_previous;
};

}  // namespace play
