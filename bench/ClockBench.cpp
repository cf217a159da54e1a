// The game clock's cost per game second with 1,000 and 10,000 timers, each
// owned by its own scene object and calling back every game second, measured
// against the bare callbacks: the same std::function calls in a plain loop.
// The difference is the clock's own bookkeeping per timer and game second
// (owner sweep, countdown, expiry pass); the goal is at most 1.5 times the
// bare calls at both counts, printed as one goal line per count. Each clock
// iteration is one engine frame that carries the clock over 10 whole game
// seconds.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "baselib/TimeManager.h"
#include "bench/PeerComparison.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace {

using platform::engine::Engine;
using platform::engine::GameObject;

constexpr int kSecondsPerFrame = 10;

// What each timer does: a little work the compiler cannot drop.
struct Work {
  std::int64_t sum = 0;
  bool operator()(std::int32_t second) {
    sum += second;
    return TimeManager::CONTINUE;
  }
};

void Clock(benchmark::State& state, int timers) {
  Engine::Reset();
  platform::Log::SetSink([](const platform::LogEntry&) {});
  Work work;
  auto* clock = GameObject::Create("Clock")->AddComponent<TimeManager>();
  for (int i = 0; i < timers; ++i) {
    GameObject* owner = GameObject::Create("Patient");
    clock->AddTimer(owner, 0, 0, [&work](std::int32_t s) { return work(s); });
  }
  Engine::Step(0.0);  // the timers become active
  clock->SetClockspeed(100.0f);
  for (auto _ : state) Engine::Step(0.1);  // 10 game seconds
  benchmark::DoNotOptimize(work.sum);
  state.SetItemsProcessed(state.iterations() * timers * kSecondsPerFrame);
  Engine::Reset();
  platform::Log::SetSink({});
}

void Bare(benchmark::State& state, int timers) {
  Work work;
  std::vector<std::function<bool(std::int32_t)>> callbacks;
  for (int i = 0; i < timers; ++i) callbacks.emplace_back([&work](std::int32_t s) { return work(s); });
  std::int32_t second = 0;
  for (auto _ : state) {
    for (int s = 0; s < kSecondsPerFrame; ++s) {
      ++second;
      for (auto& f : callbacks) benchmark::DoNotOptimize(f(second));
    }
  }
  benchmark::DoNotOptimize(work.sum);
  state.SetItemsProcessed(state.iterations() * timers * kSecondsPerFrame);
}

}  // namespace

int main(int argc, char** argv) {
  const int counts[] = {1000, 10000};
  for (int n : counts) {
    const std::string suffix = "/" + std::to_string(n);
    benchmark::RegisterBenchmark(("Clock" + suffix).c_str(), [n](benchmark::State& s) { Clock(s, n); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Bare" + suffix).c_str(), [n](benchmark::State& s) { Bare(s, n); })
        ->Unit(benchmark::kMicrosecond);
  }
  std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\nGame clock against bare callbacks (per timer and game second, medians)\n");
  std::printf("%-8s %12s %12s %12s %10s\n", "timers", "clock ns", "bare ns", "added ns", "clock/bare");
  for (int n : counts) {
    const std::string suffix = "/" + std::to_string(n);
    auto c = reporter.rates.find("Clock" + suffix);
    auto b = reporter.rates.find("Bare" + suffix);
    if (c == reporter.rates.end() || b == reporter.rates.end()) continue;
    const double clockNs = 1e9 / c->second;
    const double bareNs = 1e9 / b->second;
    std::printf("%-8d %12.2f %12.2f %12.2f %10.2f\n", n, clockNs, bareNs, clockNs - bareNs, clockNs / bareNs);
  }
  for (int n : counts) {
    const std::string suffix = "/" + std::to_string(n);
    const double clockRate = reporter.Rate("Clock" + suffix);
    const double bareRate = reporter.Rate("Bare" + suffix);
    if (clockRate <= 0 || bareRate <= 0) continue;
    const std::string row = "game clock, " + std::string(n == 1000 ? "1,000" : "10,000") + " timers";
    bench::PrintGoal(row.c_str(), bareRate / clockRate, 1.5);
  }
  return 0;
}
