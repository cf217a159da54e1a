#pragma once

// Shared by the benchmarks that measure our work against a peer (Lua 5.4) in
// the same run: a reporter that remembers each benchmark's rate, default
// repetitions for a shared machine, and the side-by-side table.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// Prints every run as usual and remembers each benchmark's rate: the median
// of its repetitions when there are several, else its one run.
class RateReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> rates;
  // The remembered rate of the named benchmark; 0 when it did not run.
  double Rate(const std::string& name) const {
    const auto it = rates.find(name);
    return it == rates.end() ? 0.0 : it->second;
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      auto it = r.counters.find("items_per_second");
      if (it == r.counters.end()) continue;
      // Keyed by name, and by argument where there is one ("Ours/Reports/5000").
      const std::string key = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (median || (r.run_type == Run::RT_Iteration && !rates.count(key))) rates[key] = it->second.value;
    }
  }
};

// Initializes Google Benchmark. Unless the command line chooses repetitions
// itself, the given defaults are put in front of the user's arguments (the
// machine may be shared, so benchmarks repeat and tables compare medians).
// False when an argument was not understood.
inline bool Initialize(int argc, char** argv, std::vector<std::string>& defaults) {
  std::vector<char*> args(argv, argv + argc);
  bool chosen = false;
  for (int i = 1; i < argc; ++i) chosen |= std::string_view(argv[i]).starts_with("--benchmark_repetitions");
  if (!chosen)
    for (auto it = defaults.rbegin(); it != defaults.rend(); ++it) args.insert(args.begin() + 1, it->data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

// Prints "QSL/<name>" against "Lua/<name>" for every name both ran.
inline void PrintComparison(const RateReporter& reporter, const char* title, const char* unit,
                            std::initializer_list<const char*> names, int ratioDigits) {
  std::printf("\n%s\n%-14s %16s %16s %8s\n", title, "work", (std::string("QSL ") + unit).c_str(),
              (std::string("Lua ") + unit).c_str(), "QSL/Lua");
  for (const char* name : names) {
    auto q = reporter.rates.find(std::string("QSL/") + name);
    auto l = reporter.rates.find(std::string("Lua/") + name);
    if (q == reporter.rates.end() || l == reporter.rates.end()) continue;
    std::printf("%-14s %16.0f %16.0f %8.*f\n", name, q->second, l->second, ratioDigits, q->second / l->second);
  }
}

// Two sides measured in alternating bursts (which side goes first
// alternates too), so that both see the same load on a shared machine,
// after `warm` calls of each. `ratio` is the median over the bursts of
// second side's time / first side's time; the rates are calls per second
// over all bursts.
struct Paired {
  double firstRate = 0, secondRate = 0, ratio = 0;
};
// `afterBurst` runs after each timed burst, outside the time (to drop what
// the burst's calls kept).
template <class First, class Second, class After = void (*)()>
Paired MeasurePaired(First&& first, Second&& second, int burst, int rounds, int warm, After afterBurst = [] {}) {
  using Clock = std::chrono::steady_clock;
  auto time = [burst, &afterBurst](auto& f) {
    const auto start = Clock::now();
    for (int i = 0; i < burst; ++i) f();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    afterBurst();
    return seconds;
  };
  for (int i = 0; i < warm; ++i) {
    first();
    second();
  }
  afterBurst();
  std::vector<double> ratios;
  double firstTime = 0, secondTime = 0;
  for (int round = 0; round < rounds; ++round) {
    double a, b;
    if (round % 2) {
      a = time(first);
      b = time(second);
    } else {
      b = time(second);
      a = time(first);
    }
    firstTime += a;
    secondTime += b;
    ratios.push_back(b / a);
  }
  std::sort(ratios.begin(), ratios.end());
  Paired p;
  p.firstRate = static_cast<double>(rounds) * burst / firstTime;
  p.secondRate = static_cast<double>(rounds) * burst / secondTime;
  p.ratio = ratios[ratios.size() / 2];
  return p;
}

// Prints one goal line, "goal: <name> ratio <r> goal <g> <met|not met>",
// which scripts/bench gathers into its summary table. Met when the figure is
// at most the goal; a goal that bounds a figure other than a ratio (a time, a
// size, a growth) uses the same line with that figure.
inline void PrintGoal(const char* name, double ratio, double goal) {
  std::printf("goal: %s ratio %.2f goal %.2f %s\n", name, ratio, goal, ratio <= goal ? "met" : "not met");
  std::fflush(stdout);
}

}  // namespace bench
