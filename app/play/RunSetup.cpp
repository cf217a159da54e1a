#include "app/play/RunSetup.h"

#include "casedata/records/LabData.h"
#include "casedata/records/QuestionData.h"
#include "casedata/records/RangedData.h"
#include "game/core/GlobalVariables.h"
#include "platform/engine/Engine.h"
#include "platform/engine/WorkerPool.h"
#include "characters/CharacterRandom.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "scripting/qsl/Expression.h"

namespace play {

RunSetup::RunSetup(std::uint64_t seed, bool verbose, const std::string& contentFolder, std::ostream& err)
    : m_previousFolder(platform::Paths::ContentFolder()), m_errors(std::make_shared<std::atomic<int>>(0)) {
  if (!contentFolder.empty()) platform::Paths::SetContentFolder(contentFolder);
  platform::Random::SetSeedSource(seed);
  // The character framework's own source lives for the whole process.
  characters::Random().Seed(seed);
  Expression::ResetRandom(seed);
  QuestionData::Generator().Seed(seed);
  // Worker jobs (the start-up load's case decoding) run at the next frame's
  // start, so the load takes the same number of frames on every run and the
  // play after it starts at the same engine time, however busy the machine.
  platform::engine::WorkerPool::SetDeterministic(true);
  m_previous = platform::Log::SetSink(
      [&err, verbose, folder = contentFolder, errors = m_errors](const platform::LogEntry& e) {
        if (e.level == platform::LogLevel::Error) ++*errors;
        if (verbose || e.level != platform::LogLevel::Information)
          err << "[" << platform::LogLevelName(e.level) << "] " << WithoutFolder(e.text, folder) << "\n";
      });
}

RunSetup::~RunSetup() {
  platform::engine::WorkerPool::SetDeterministic(false);
  platform::Log::SetSink(m_previous);
  platform::Paths::SetContentFolder(m_previousFolder);
}

int RunSetup::Finish(int status, std::ostream& err) const {
  const int errors = ContentErrors();
  if (errors == 0) return status;
  err << "content errors: " << errors << " (see above)\n";
  return status == 0 ? 1 : status;
}

std::string RunSetup::WithoutFolder(std::string_view text, std::string_view folder) {
  // The loader joins its paths to the folder followed by "/"; inside the
  // editor they begin with "file://".
  constexpr std::string_view kScheme = "file://";
  if (folder.empty()) return std::string(text);
  const std::string prefix = std::string(folder) + "/";
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(prefix, from)) != std::string_view::npos;) {
    std::size_t cut = at;
    if (cut >= from + kScheme.size() && text.substr(cut - kScheme.size(), kScheme.size()) == kScheme)
      cut -= kScheme.size();
    out.append(text.substr(from, cut - from));
    from = at + prefix.size();
  }
  out.append(text.substr(from));
  return out;
}

SpawnRunSetup::SpawnRunSetup(std::uint64_t seed, bool verbose, const std::string& contentFolder, std::ostream& err) {
  (void)characters::Random();
  (void)LabData::Generator();
  (void)RangedData::Generator();
  m_setup.emplace(seed, verbose, contentFolder, err);
  LabData::Generator().Seed(seed);
  RangedData::Generator().Seed(seed);
  platform::engine::WorkerPool::SetDeterministic(true);
  GlobalVariables::Reset();
}

SpawnRunSetup::~SpawnRunSetup() {
  platform::engine::Engine::Reset();
  GlobalVariables::Reset();
  platform::engine::WorkerPool::SetDeterministic(false);
}

}  // namespace play
