// Saving and loading the ward scene scaled to 10,000 persistent components
// (a bed, its patient and its monitor per bed; every bed with a shared chart
// and a linked pair of connector ends), as ".ksg" and as ".kxg", against the
// XML object serializer (plus zlib for the compressed form) alone on the
// same save-game record in the same run. The save includes collecting the
// records and writing the file; the load includes reading the file,
// re-creating the runtime object and every pass.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "baselib/SaveGame.h"
#include "baselib/tests/SaveGameFixture.h"
#include "bench/PeerComparison.h"
#include "platform/core/Gzip.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/XmlObjectSerializer.h"
#include "platform/engine/Engine.h"

namespace {

constexpr int kBeds = 3334;  // 3 components each: 10,002 with the two managers
constexpr int kComponents = 3 * kBeds + 2;

std::string g_folder;

void Fresh() {
  platform::engine::Engine::Reset();
  UniqueIDManager::ResetStatics();
  Manager::ResetOnLoad();
  TimeManager::ResetStatics();
  wardscene::Register();
  platform::Paths::SetApplicationDataFolder(g_folder);
}

// A played ward and its save file in the given form.
std::string SavedWard(bool compressed) {
  Fresh();
  wardscene::BuildAuthored(kBeds);
  wardscene::Play(kBeds);
  UniqueIDManager::Instance()->CompressSaveGames = compressed;
  return UniqueIDManager::Instance()->SaveGame("bench");
}

void OursSave(benchmark::State& state, bool compressed) {
  Fresh();
  wardscene::BuildAuthored(kBeds);
  wardscene::Play(kBeds);
  UniqueIDManager& registry = *UniqueIDManager::Instance();
  registry.CompressSaveGames = compressed;
  for (auto _ : state) benchmark::DoNotOptimize(registry.SaveGame("bench"));
  state.SetItemsProcessed(state.iterations() * kComponents);
}

void OursLoad(benchmark::State& state, bool compressed) {
  const std::string path = SavedWard(compressed);
  for (auto _ : state) {
    state.PauseTiming();
    Fresh();
    UniqueIDManager::pathToLoad = path;
    wardscene::BuildAuthored(kBeds);
    state.ResumeTiming();
    UniqueIDManager& registry = *UniqueIDManager::Instance();
    auto routine = registry.StartCoroutine(registry.LoadSaveGame());
    while (routine.IsRunning()) platform::engine::Engine::Step(0.02);
  }
  state.SetItemsProcessed(state.iterations() * kComponents);
}

// The serializer alone on the same record (and zlib for the compressed form).
void PeerSave(benchmark::State& state, bool compressed) {
  const auto data = UniqueIDManager::LoadFromLocation(SavedWard(compressed));
  for (auto _ : state) {
    std::string text = UniqueIDManager::WriteDataToString(*data, true);
    if (compressed) text = platform::GzipCompress(text);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * kComponents);
}

void PeerLoad(benchmark::State& state, bool compressed) {
  const auto data = UniqueIDManager::LoadFromLocation(SavedWard(compressed));
  const std::string text = UniqueIDManager::WriteDataToString(*data, true);
  const std::string gzip = platform::GzipCompress(text);
  for (auto _ : state) {
    const std::string xml = compressed ? platform::GzipDecompressExact(gzip, text.size()) : text;
    benchmark::DoNotOptimize(UniqueIDManager::ReadDataFromString<UniqueIDManager::GSMData>(xml));
  }
  state.SetItemsProcessed(state.iterations() * kComponents);
}

}  // namespace

int main(int argc, char** argv) {
  platform::Log::SetSink([](const platform::LogEntry&) {});
  g_folder = (std::filesystem::temp_directory_path() / ("kovant-bench-save-" + std::to_string(getpid()))).string();
  for (const char* form : {"ksg", "kxg"}) {
    const bool compressed = std::string(form) == "kxg";
    benchmark::RegisterBenchmark((std::string("Ours/Save/") + form).c_str(), OursSave, compressed)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Peer/Save/") + form).c_str(), PeerSave, compressed)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Ours/Load/") + form).c_str(), OursLoad, compressed)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Peer/Load/") + form).c_str(), PeerLoad, compressed)
        ->Unit(benchmark::kMillisecond);
  }
  std::vector<std::string> defaults = {"--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::filesystem::remove_all(g_folder);
  std::printf("\nSave game of %d components (medians)\n%-12s %12s %12s %10s\n", kComponents, "work", "ours ms",
              "peer ms", "ours/peer");
  for (const char* name : {"Save/ksg", "Save/kxg", "Load/ksg", "Load/kxg"}) {
    auto o = reporter.rates.find(std::string("Ours/") + name);
    auto p = reporter.rates.find(std::string("Peer/") + name);
    if (o == reporter.rates.end() || p == reporter.rates.end()) continue;
    const double oursMs = 1e3 * kComponents / o->second, peerMs = 1e3 * kComponents / p->second;
    std::printf("%-12s %12.1f %12.1f %10.2f\n", name, oursMs, peerMs, oursMs / peerMs);
  }
  return 0;
}
