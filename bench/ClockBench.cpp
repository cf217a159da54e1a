// The game clock's cost per game second with 1,000 and 10,000 timers, each
// owned by its own scene object and calling back every game second, measured
// against the bare callbacks: the same std::function calls in a plain loop.
// The difference is the clock's own bookkeeping per timer and game second
// (owner sweep, countdown, expiry pass); the goal is at most 1.5 times the
// bare calls at both counts, one goal line per count. Each clock iteration
// is one engine frame that carries the clock over 10 whole game seconds.
// After the benchmarks, the two sides also run in alternating bursts at each
// count; the median ratio of the bursts is the goal line at both counts.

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

// Our side: the clock with its timers, each on its own owner, and the
// engine that carries it. Resets the engine when it goes.
class ClockScene {
public:
  explicit ClockScene(int timers) {
    Engine::Reset();
    platform::Log::SetSink([](const platform::LogEntry&) {});
    auto* clock = GameObject::Create("Clock")->AddComponent<TimeManager>();
    for (int i = 0; i < timers; ++i) {
      GameObject* owner = GameObject::Create("Patient");
      clock->AddTimer(owner, 0, 0, [this](std::int32_t s) { return m_work(s); });
    }
    Engine::Step(0.0);  // the timers become active
    clock->SetClockspeed(100.0f);
  }
  ~ClockScene() {
    Engine::Reset();
    platform::Log::SetSink({});
  }
  ClockScene(const ClockScene&) = delete;
  ClockScene& operator=(const ClockScene&) = delete;

  void Frame() { Engine::Step(0.1); }  // 10 game seconds
  std::int64_t Sum() const { return m_work.sum; }

private:
  Work m_work;
};

// The peer: the same callbacks in a plain loop, 10 game seconds a frame.
class BareScene {
public:
  explicit BareScene(int timers) {
    for (int i = 0; i < timers; ++i) m_callbacks.emplace_back([this](std::int32_t s) { return m_work(s); });
  }
  BareScene(const BareScene&) = delete;
  BareScene& operator=(const BareScene&) = delete;

  void Frame() {
    for (int s = 0; s < kSecondsPerFrame; ++s) {
      ++m_second;
      for (auto& f : m_callbacks) benchmark::DoNotOptimize(f(m_second));
    }
  }
  std::int64_t Sum() const { return m_work.sum; }

private:
  Work m_work;
  std::vector<std::function<bool(std::int32_t)>> m_callbacks;
  std::int32_t m_second = 0;
};

void Clock(benchmark::State& state, int timers) {
  ClockScene scene(timers);
  for (auto _ : state) scene.Frame();
  benchmark::DoNotOptimize(scene.Sum());
  state.SetItemsProcessed(state.iterations() * timers * kSecondsPerFrame);
}

void Bare(benchmark::State& state, int timers) {
  BareScene bare(timers);
  for (auto _ : state) bare.Frame();
  benchmark::DoNotOptimize(bare.Sum());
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
  // Both sides in alternating bursts of frames (about 2.5 ms of the bare
  // side each), so that both see the same load on a shared machine; the
  // median ratio of the paired bursts. It is the goal line at both counts:
  // separate runs swing with the load on a shared machine.
  std::printf("\nAlternating bursts (median of 41 paired bursts)\n");
  std::printf("%-8s %12s %12s %10s\n", "timers", "clock ns", "bare ns", "clock/bare");
  std::vector<std::pair<int, double>> paired;
  for (int n : counts) {
    const int burst = 120000 / n;
    BareScene bare(n);
    ClockScene scene(n);
    const bench::Paired p = bench::MeasurePaired([&] { bare.Frame(); }, [&] { scene.Frame(); }, burst, 41, burst);
    benchmark::DoNotOptimize(bare.Sum());
    benchmark::DoNotOptimize(scene.Sum());
    const double perTimerSecond = 1e9 / (static_cast<double>(n) * kSecondsPerFrame);
    std::printf("%-8d %12.2f %12.2f %10.2f\n", n, perTimerSecond / p.secondRate, perTimerSecond / p.firstRate,
                p.ratio);
    paired.emplace_back(n, p.ratio);
  }
  for (const auto& [n, ratio] : paired) {
    const std::string row = "game clock, " + std::string(n == 1000 ? "1,000" : "10,000") + " timers";
    bench::PrintGoal(row.c_str(), ratio, 1.5);
  }
  return 0;
}
