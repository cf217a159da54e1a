// 100 spawns of the shipped case through the spawner's routine (the cached
// prototype, the copy on the worker pool, the name, the model of the
// catalogue, the patient template and the walk-in hand-over), in batches of
// the waiting room's size with each batch removed before the next, against
// the case copy (Case::Copy) alone in the same run. The summary prints the
// time per spawn, per copy and their ratio (goal: within 5). The frames a
// spawn waits are stepped as the game steps them; the hospital runs around
// it. Run from the source root.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/play/PlayScene.h"
#include "baselib/EventManager.h"
#include "baselib/UniqueIDManager.h"
#include "bench/PeerComparison.h"
#include "casedata/records/Case.h"
#include "game/core/GameEvents.h"
#include "hospital/PatientController.h"
#include "hospital/PatientSpawnManager.h"
#include "hospital/WaitingRoom.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/WorkerPool.h"
#include "app/play/PlayContent.h"

namespace {

constexpr const char* kCase = "Pneumonie";
constexpr int kSpawns = 100;

namespace ev = Brindlewood::KOVANT::Events::KovantEvents;

struct Scene {
  std::unique_ptr<play::PlayScene> scene;
  PatientSpawnManager* spawner = nullptr;
  Case prototype;
  std::size_t batch = 1;
  std::vector<platform::engine::Handle<PatientController>> spawned;
  BWKDelegate listener;
};

Scene& Shipped() {
  static Scene s = [] {
    Scene made;
    platform::engine::WorkerPool::SetDeterministic(true);
    const std::string folder = platform::Paths::ContentFolder();
    if (!play::BootContent({})) {
      std::fprintf(stderr, "the content loader did not finish its start-up load\n");
      std::abort();
    }
    made.prototype = play::LoadCaseSource(folder, kCase);
    made.scene = play::PlayScene::Build(folder, play::PlayScene::Models::Catalogue);
    made.spawner = &made.scene->AddSpawner({kCase});
    made.scene->StartRunning();
    auto* room = platform::engine::GameObject::FindWithTag(PatientSpawnManager::kWaitingRoomTag);
    auto* waiting = room != nullptr ? room->GetComponent<WaitingRoom>() : nullptr;
    made.batch = waiting != nullptr && !waiting->WaitingRoomSeats.empty() ? waiting->WaitingRoomSeats.size() : 5;
    return made;
  }();
  return s;
}

// Queues count spawns and steps frames until all have spawned; then removes
// them (outside the caller's time when paused).
void SpawnBatch(Scene& s, int count) {
  s.spawned.clear();
  for (int i = 0; i < count; ++i) s.spawner->SpawnPatient(kCase);
  for (int frame = 0; frame < 100000 && static_cast<int>(s.spawned.size()) < count; ++frame) play::PlayScene::Frame();
  if (static_cast<int>(s.spawned.size()) < count) {
    std::fprintf(stderr, "only %zu of %d spawns completed\n", s.spawned.size(), count);
    std::abort();
  }
}

void RemoveBatch(Scene& s) {
  for (auto& handle : s.spawned)
    if (PatientController* patient = handle.Get()) UniqueIDManager::Required().Destroy(patient);
  s.spawned.clear();
  play::PlayScene::Frame();
}

void SpawnRoutine(benchmark::State& state) {
  Scene& s = Shipped();
  s.listener = BWKDelegate(
      [&s](BWKEventArgs& e) { s.spawned.push_back(static_cast<ev::PatientSpawned&>(e).Patient); }, "spawned");
  EventManager::AddListener<ev::PatientSpawned>(s.listener);
  // The prototype is loaded and cached by a first spawn.
  SpawnBatch(s, 1);
  RemoveBatch(s);
  for (auto _ : state) {
    int left = kSpawns;
    while (left > 0) {
      const int count = std::min(left, static_cast<int>(s.batch));
      SpawnBatch(s, count);
      state.PauseTiming();
      RemoveBatch(s);
      state.ResumeTiming();
      left -= count;
    }
  }
  EventManager::RemoveListener<ev::PatientSpawned>(s.listener);
  state.SetItemsProcessed(state.iterations() * kSpawns);
}

void CaseCopy(benchmark::State& state) {
  Scene& s = Shipped();
  for (auto _ : state) {
    for (int i = 0; i < kSpawns; ++i) {
      Case copy = s.prototype.Copy(false);
      benchmark::DoNotOptimize(copy);
    }
  }
  state.SetItemsProcessed(state.iterations() * kSpawns);
}

}  // namespace

int main(int argc, char** argv) {
  const platform::Log::Sink previous = platform::Log::SetSink([](const platform::LogEntry&) {});
  benchmark::RegisterBenchmark("Spawn/Routine", SpawnRoutine)->Unit(benchmark::kMillisecond)->Iterations(1);
  benchmark::RegisterBenchmark("Spawn/CaseCopyAlone", CaseCopy)->Unit(benchmark::kMillisecond)->Iterations(1);
  std::vector<std::string> defaults = {"--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto spawn = reporter.rates.find("Spawn/Routine");
  const auto copy = reporter.rates.find("Spawn/CaseCopyAlone");
  if (spawn != reporter.rates.end() && copy != reporter.rates.end() && spawn->second > 0.0) {
    std::printf("\nmedian time per spawn %.3f ms, per case copy %.3f ms\n", 1000.0 / spawn->second,
                1000.0 / copy->second);
    std::printf("%-44s %8.2f (goal 5.00)\n", "spawn / case copy", copy->second / spawn->second);
    bench::PrintGoal("patient spawn", copy->second / spawn->second, 5.0);
  }
  platform::Log::SetSink(previous);
  return 0;
}
