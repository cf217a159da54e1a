// One raise on the event bus delivered to 1,000 listeners of the event's
// class, against the bare cost of the same 1,000 std::function calls in a
// plain loop: the difference is the bus's own work (key look-up, snapshot,
// remove-flag handling and liveness checks per listener).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "baselib/EventManager.h"
#include "bench/PeerComparison.h"

namespace {

// Both sides give 1,000 identical lambdas the same work, adding the event's bed number to a local
// sum, so only the way they are called differs. Bus registers them with the static EventManager,
// while Direct keeps them in a local vector. main turns both rates into time per listener and
// prints their ratio.
constexpr int kListeners = 1000;

class PatientArrived : public BWKEventArgs {
public:
  int bed = 0;
};

void Bus(benchmark::State& state) {
  // Repetitions run this function again in one process, so each run starts from a reset bus.
  EventManager::ResetOnLoad();
  long long sum = 0;
  for (int i = 0; i < kListeners; ++i)
    EventManager::AddListener<PatientArrived>(
        BWKDelegate([&sum](BWKEventArgs& e) { sum += static_cast<PatientArrived&>(e).bed; }, "OnArrived"));
  PatientArrived event;
  for (auto _ : state) {
    // The event is reused with a new value each time: three raises add 1,000 × (1 + 2 + 3) = 6,000
    // to sum.
    ++event.bed;
    EventManager::Raise(event);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kListeners);
  // The listeners hold a reference to the local sum, so they must not outlive this call.
  EventManager::ResetOnLoad();
}

void Direct(benchmark::State& state) {
  long long sum = 0;
  std::vector<std::function<void(BWKEventArgs&)>> calls;
  for (int i = 0; i < kListeners; ++i)
    calls.emplace_back([&sum](BWKEventArgs& e) { sum += static_cast<PatientArrived&>(e).bed; });
  PatientArrived event;
  for (auto _ : state) {
    ++event.bed;
    for (auto& f : calls) f(event);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kListeners);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("Bus/1000", Bus)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Direct/1000", Direct)->Unit(benchmark::kMicrosecond);
  std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The keys must match the registered names; if a filter leaves out either side, no table is
  // printed.
  auto b = reporter.rates.find("Bus/1000");
  auto d = reporter.rates.find("Direct/1000");
  if (b != reporter.rates.end() && d != reporter.rates.end()) {
    // Rates count listener calls per second, so 2e8 gives 5 ns per listener.
    const double busNs = 1e9 / b->second, directNs = 1e9 / d->second;
    std::printf("\nEvent bus against direct calls (per listener, medians)\n%-12s %10s %10s %10s\n", "listeners",
                "bus ns", "direct ns", "bus/direct");
    std::printf("%-12d %10.2f %10.2f %10.2f\n", kListeners, busNs, directNs, busNs / directNs);
  }
  return 0;
}
