// Saving and loading the ward scene scaled to 10,000 persistent components
// (a bed, its patient and its monitor per bed; every bed with a shared chart
// and a linked pair of connector ends), as ".ksg" and as ".kxg", against the
// XML object serializer (plus zlib for the compressed form) alone on the
// same save-game record in the same run. The save includes collecting the
// records and writing the file; the load includes reading the file,
// re-creating the runtime object and every pass. The ".ksg" form also runs
// at 2,500 and 5,000 components: the time per component must stay flat
// (every shared object is met once, so the work grows with the scene).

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

// 3 components per bed, and the two managers: 2,504, 5,003 and 10,004.
constexpr int kBedCounts[] = {834, 1667, 3334};
constexpr int kBeds = 3334;
constexpr int Components(int beds) { return 3 * beds + 2; }

std::string g_folder;

void Fresh() {
  platform::engine::Engine::Reset();
  UniqueIDManager::ResetStatics();
  Manager::ResetOnLoad();
  TimeManager::ResetStatics();
  wardscene::Register();
  platform::Paths::SetApplicationDataFolder(g_folder);
}

// A played ward of the given beds and its save file in the given form.
std::string SavedWard(bool compressed, int beds) {
  Fresh();
  wardscene::BuildAuthored(beds);
  wardscene::Play(beds);
  UniqueIDManager::Instance()->CompressSaveGames = compressed;
  return UniqueIDManager::Instance()->SaveGame("bench");
}

// The number of beds is the benchmark's argument.
int BedsOf(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void OursSave(benchmark::State& state, bool compressed) {
  const int beds = BedsOf(state);
  Fresh();
  wardscene::BuildAuthored(beds);
  wardscene::Play(beds);
  UniqueIDManager& registry = *UniqueIDManager::Instance();
  registry.CompressSaveGames = compressed;
  for (auto _ : state) benchmark::DoNotOptimize(registry.SaveGame("bench"));
  state.SetItemsProcessed(state.iterations() * Components(beds));
}

void OursLoad(benchmark::State& state, bool compressed) {
  const int beds = BedsOf(state);
  const std::string path = SavedWard(compressed, beds);
  for (auto _ : state) {
    state.PauseTiming();
    Fresh();
    UniqueIDManager::pathToLoad = path;
    wardscene::BuildAuthored(beds);
    state.ResumeTiming();
    UniqueIDManager& registry = *UniqueIDManager::Instance();
    auto routine = registry.StartCoroutine(registry.LoadSaveGame());
    while (routine.IsRunning()) platform::engine::Engine::Step(0.02);
  }
  state.SetItemsProcessed(state.iterations() * Components(beds));
}

// The serializer alone on the same record (and zlib for the compressed form).
void PeerSave(benchmark::State& state, bool compressed) {
  const int beds = BedsOf(state);
  const auto data = UniqueIDManager::LoadFromLocation(SavedWard(compressed, beds));
  for (auto _ : state) {
    std::string text = UniqueIDManager::WriteDataToString(*data, true);
    if (compressed) text = platform::GzipCompress(text);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * Components(beds));
}

void PeerLoad(benchmark::State& state, bool compressed) {
  const int beds = BedsOf(state);
  const auto data = UniqueIDManager::LoadFromLocation(SavedWard(compressed, beds));
  const std::string text = UniqueIDManager::WriteDataToString(*data, true);
  const std::string gzip = platform::GzipCompress(text);
  for (auto _ : state) {
    const std::string xml = compressed ? platform::GzipDecompressExact(gzip, text.size()) : text;
    benchmark::DoNotOptimize(UniqueIDManager::ReadDataFromString<UniqueIDManager::GSMData>(xml));
  }
  state.SetItemsProcessed(state.iterations() * Components(beds));
}

// The benchmark at every size of the plain form, at the full size only for
// the compressed one.
void Sizes(benchmark::internal::Benchmark* b, bool compressed) {
  b->Unit(benchmark::kMillisecond);
  if (compressed) {
    b->Arg(kBeds);
    return;
  }
  for (const int beds : kBedCounts) b->Arg(beds);
}

}  // namespace

int main(int argc, char** argv) {
  platform::Log::SetSink([](const platform::LogEntry&) {});
  g_folder = (std::filesystem::temp_directory_path() / ("kovant-bench-save-" + std::to_string(getpid()))).string();
  for (const char* form : {"ksg", "kxg"}) {
    const bool compressed = std::string(form) == "kxg";
    Sizes(benchmark::RegisterBenchmark((std::string("Ours/Save/") + form).c_str(), OursSave, compressed), compressed);
    Sizes(benchmark::RegisterBenchmark((std::string("Peer/Save/") + form).c_str(), PeerSave, compressed), compressed);
    Sizes(benchmark::RegisterBenchmark((std::string("Ours/Load/") + form).c_str(), OursLoad, compressed), compressed);
    Sizes(benchmark::RegisterBenchmark((std::string("Peer/Load/") + form).c_str(), PeerLoad, compressed), compressed);
  }
  std::vector<std::string> defaults = {"--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::filesystem::remove_all(g_folder);
  // Milliseconds of a run: its components over its rate (components per second).
  auto ms = [&reporter](const std::string& name, int beds) {
    const double rate = reporter.Rate(name + "/" + std::to_string(beds));
    return rate > 0 ? 1e3 * Components(beds) / rate : 0.0;
  };
  std::printf("\nSave game (medians)\n%-10s %11s %10s %10s %10s %14s\n", "work", "components", "ours ms", "peer ms",
              "ours/peer", "ours us/comp.");
  double ratio[2] = {0, 0};  // save, load at the full size
  for (const char* work : {"Save/ksg", "Load/ksg", "Save/kxg", "Load/kxg"}) {
    const bool plain = std::string_view(work).ends_with("ksg");
    for (const int beds : kBedCounts) {
      if (!plain && beds != kBeds) continue;
      const double o = ms(std::string("Ours/") + work, beds), p = ms(std::string("Peer/") + work, beds);
      if (o <= 0 || p <= 0) continue;
      std::printf("%-10s %11d %10.1f %10.1f %10.2f %14.2f\n", work, Components(beds), o, p, o / p,
                  1e3 * o / Components(beds));
      if (plain && beds == kBeds) ratio[std::string_view(work).starts_with("Load") ? 1 : 0] = o / p;
    }
  }
  // Linear in components: the time per component of the largest scene
  // against that of the smallest, ours and the peer's. The bare serializer
  // itself slows per component as the document outgrows the caches, so the
  // goal bounds our growth against the peer's in the same run.
  auto growth = [&ms](const std::string& side, const char* work) {
    const int small = kBedCounts[0];
    const double a = ms(side + work, small) / Components(small);
    const double b = ms(side + work, kBeds) / Components(kBeds);
    return a > 0 ? b / a : 0.0;
  };
  double relative[2] = {0, 0};
  std::printf("\nTime per component, %d against %d components\n", Components(kBeds), Components(kBedCounts[0]));
  for (int i = 0; i < 2; ++i) {
    const char* work = i == 0 ? "Save/ksg" : "Load/ksg";
    const double ours = growth("Ours/", work), peer = growth("Peer/", work);
    if (ours <= 0 || peer <= 0) continue;
    relative[i] = ours / peer;
    std::printf("%-10s ours %.2f times, peer %.2f times, ours/peer %.2f\n", work, ours, peer, relative[i]);
  }
  if (ratio[0] > 0) bench::PrintGoal("save game save", ratio[0], 1.5);
  if (ratio[1] > 0) bench::PrintGoal("save game load", ratio[1], 1.5);
  if (relative[0] > 0) bench::PrintGoal("save game save growth per component", relative[0], 1.3);
  if (relative[1] > 0) bench::PrintGoal("save game load growth per component", relative[1], 1.3);
  return 0;
}
