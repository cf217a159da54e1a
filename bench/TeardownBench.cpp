// Tearing down N patients of the shipped case (N = 500, 1,000, 2,000): the
// patients are the game's own, made in the shipped hospital by the headless
// player's library with their state machines started, then destroyed as the
// game destroys them (UniqueIDManager::Destroy, which unregisters every id
// of the patient's hierarchy, then the frame that frees them). The time
// per patient should not depend on how many patients go: the goal line is
// the growth of the time per patient from 500 to 2,000 patients (at most
// 1.3 times). The set-up is outside the time; CPU time. Each round is one
// fresh set-up and one timed teardown; a row reports the median of its
// rounds (three for the frame-alone rows, kSettledRounds for the goal rows,
// whose single rounds vary by more than the growth they measure).
//
// The C library's heap keeps freed small blocks aside and merges them with
// their neighbours only at its next large request, or when a free leaves a
// large free stretch. Which of the two comes first, inside the teardown
// frame or in the next set-up outside the time, depends on the number of
// patients and on the heap's shape: with 2,000 patients the merging mostly
// falls inside the frame, with 500 mostly after it, where the smaller run
// leaves it out of its time. So the goal rows ("Teardown/settled") end
// their time with one large request, as the game's next large allocation
// would be, and time that merging at every N. The rows "Teardown/patients"
// time the frame alone; run on their own (--benchmark_filter=
// Teardown/patients) they measure what they measured before the settled
// rows came.
//
// A second pair of rows removes N keys from the saved-state dictionary
// (the one the id registry and the event bus keep) in the order they were
// added, the order in which a crowd of patients that arrived one after the
// other leaves, against the same keys erased from a bare std::unordered_map.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "baselib/SerializableDictionary.h"
#include "baselib/UniqueIDManager.h"
#include "bench/PeerComparison.h"
#include "bench/ShippedHospital.h"
#include "hospital/PatientController.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/engine/Engine.h"

namespace {

constexpr const char* kCase = "Pneumonie";
constexpr int kSizes[] = {500, 1000, 2000};

bench::ShippedHospital& Content() {
  static bench::ShippedHospital shipped = bench::BootShippedHospital(kCase);
  return shipped;
}

// CPU seconds per patient of each N's median run, by row name.
std::map<std::string, std::map<int, double>>& PerPatient() {
  static std::map<std::string, std::map<int, double>> perPatient;
  return perPatient;
}

// The size of the request that ends a settled run: well above the heap's
// small sizes and below the size it maps on its own.
constexpr std::size_t kSettleBytes = std::size_t{64} << 10;

void Teardown(benchmark::State& state, bool settled) {
  const int n = static_cast<int>(state.range(0));
  bench::ShippedHospital& s = Content();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<PatientController*> patients;
    patients.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      PatientController* patient = s.scene->MakePatient(s.prototype, s.content, "Patient_" + std::to_string(i), {});
      patient->StartStateMachine(false);
      patients.push_back(patient);
    }
    platform::engine::Engine::Step(0.0);
    state.ResumeTiming();
    for (PatientController* p : patients) UniqueIDManager::Required().Destroy(p);
    platform::engine::Engine::Step(0.0);  // frees them
    if (settled) {
      auto next = std::make_unique_for_overwrite<char[]>(kSettleBytes);
      benchmark::DoNotOptimize(next.get());
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}
// The rounds of each goal row: one round of a size varies by up to a third
// from the next (the heap's merging and the machine's load), so the goal
// rows take the median of more of them; the frame-alone rows keep three.
constexpr int kSettledRounds = 11;

// Both kinds of row: the three sizes, one teardown per round.
void TeardownSizes(benchmark::internal::Benchmark* b, int rounds) {
  b->Arg(500)->Arg(1000)->Arg(2000)->Iterations(1)->Repetitions(rounds)->Unit(benchmark::kMillisecond);
}
// The settled rows run first, so they meet the heap the frame-alone rows
// met when those were the only ones.
BENCHMARK_CAPTURE(Teardown, settled, true)
    ->Name("Teardown/settled")
    ->Apply([](benchmark::internal::Benchmark* b) { TeardownSizes(b, kSettledRounds); });
BENCHMARK_CAPTURE(Teardown, frame, false)
    ->Name("Teardown/patients")
    ->Apply([](benchmark::internal::Benchmark* b) { TeardownSizes(b, 3); });

std::vector<std::string> Keys(int n) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) keys.push_back("RuntimeObject_" + std::to_string(i) + "_Patient_PatientController");
  return keys;
}

void DictionaryRemove(benchmark::State& state) {
  const std::vector<std::string> keys = Keys(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    Serialization::SerializableDictionary<std::string, int> d;
    for (const std::string& k : keys) d.Set(k, 1);
    state.ResumeTiming();
    for (const std::string& k : keys) d.Remove(k);
    benchmark::DoNotOptimize(d.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DictionaryRemove)->Name("Remove/dictionary")->Arg(1000)->Arg(16000)->Unit(benchmark::kMicrosecond);

void BareRemove(benchmark::State& state) {
  const std::vector<std::string> keys = Keys(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::unordered_map<std::string, int> d;
    for (const std::string& k : keys) d.emplace(k, 1);
    state.ResumeTiming();
    for (const std::string& k : keys) d.erase(k);
    benchmark::DoNotOptimize(d.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BareRemove)->Name("Remove/bare")->Arg(1000)->Arg(16000)->Unit(benchmark::kMicrosecond);

// Remembers the median CPU time per patient of each teardown run.
class TeardownReporter : public bench::RateReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    RateReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const std::string& row = r.run_name.function_name;
      if ((row != "Teardown/patients" && row != "Teardown/settled") || r.iterations == 0) continue;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      const int n = std::stoi(r.run_name.args);
      std::map<int, double>& perPatient = PerPatient()[row];
      if (!median && (r.run_type != Run::RT_Iteration || perPatient.count(n))) continue;
      perPatient[n] = r.cpu_accumulated_time / static_cast<double>(r.iterations) / n;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  // The engine's information lines would flood the console.
  platform::Log::SetSink([](const platform::LogEntry& e) {
    if (e.level != platform::LogLevel::Information)
      std::fprintf(stderr, "[%s] %s\n", platform::LogLevelName(e.level), e.text.c_str());
  });
  platform::Random::SetSeedSource(1);
  std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  TeardownReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // Growth of the time per patient from the first size to the last; 0 when
  // either did not run.
  auto growth = [](const std::map<int, double>& perPatient) {
    const auto first = perPatient.find(kSizes[0]);
    const auto last = perPatient.find(kSizes[std::size(kSizes) - 1]);
    if (first == perPatient.end() || last == perPatient.end() || first->second <= 0) return 0.0;
    return last->second / first->second;
  };
  const std::map<int, double>& settled = PerPatient()["Teardown/settled"];
  const std::map<int, double>& frame = PerPatient()["Teardown/patients"];
  if (!settled.empty() || !frame.empty()) {
    std::printf("\nTearing down the shipped case's patients (CPU time per patient, medians):\n");
    for (int n : kSizes) {
      std::printf("  %5d patients", n);
      if (settled.count(n)) std::printf("  settled %8.2f us", settled.at(n) * 1e6);
      if (frame.count(n)) std::printf("  frame alone %8.2f us", frame.at(n) * 1e6);
      std::printf("\n");
    }
    if (growth(frame) > 0) std::printf("  growth 500 -> 2000 of the frame alone: %.2f\n", growth(frame));
  }
  for (int n : {1000, 16000}) {
    const double ours = reporter.Rate("Remove/dictionary/" + std::to_string(n));
    const double bare = reporter.Rate("Remove/bare/" + std::to_string(n));
    if (ours > 0 && bare > 0)
      std::printf("  removing %5d keys in order: dictionary %.1f ns, bare map %.1f ns per key\n", n, 1e9 / ours,
                  1e9 / bare);
  }
  if (growth(settled) > 0) bench::PrintGoal("patient teardown growth", growth(settled), 1.3);
  return 0;
}
