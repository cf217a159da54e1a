// One game second of N patients playing the shipped case (N = 1, 50, 500):
// each patient's case engine ticks its main, sub and parallel machines and
// the stay record's script tasks run, as the game clock's patient timers do
// every game second. Two kinds of patient: untreated from arrival on (no
// order: after 900 game seconds the patient worsens and the hypoxia sub
// machine takes over, which then runs alone), and in the middle of the
// course (anamnesis, examinations, labs and the diagnosis done, waiting for
// the antibiotic: the main machine walks a longer history and more
// requirements every tick). The goal is 500 patients in under 5 ms per game
// second on one core; the summary prints the total and per-patient cost.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "app/play/HeadlessPlayer.h"
#include "app/play/PatientPlay.h"
#include "app/play/PlayContent.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"

namespace {

constexpr const char* kCase = "Pneumonie";

struct Shipped {
  play::PlayContent content;
  Case prototype;
};

const Shipped& Content() {
  static const Shipped shipped = [] {
    Shipped s;
    const std::string folder = platform::Paths::ContentFolder();
    s.content = play::LoadPlayContent(folder);
    s.prototype = play::LoadCaseSource(folder, kCase);
    return s;
  }();
  return shipped;
}

// N patients; with midCourse the default orders up to second 250 are done
// (everything but the antibiotic, which would end the case).
std::vector<std::unique_ptr<play::PatientPlay>> Patients(int n, bool midCourse, int& ts) {
  const Shipped& s = Content();
  std::vector<std::unique_ptr<play::PatientPlay>> patients;
  patients.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    patients.push_back(std::make_unique<play::PatientPlay>(s.prototype, s.content, "Patient_" + std::to_string(i), 0,
                                                           nullptr));
  ts = 0;
  if (midCourse) {
    const std::vector<play::PlayerOrder> orders = play::DefaultOrders(kCase);
    for (ts = 1; ts <= 250; ++ts) {
      for (auto& p : patients) {
        for (const auto& o : orders)
          if (o.second == ts) p->Apply(o, ts);
        p->Tick(ts);
      }
    }
  }
  return patients;
}

std::map<std::string, double>& Totals() {
  static std::map<std::string, double> totals;  // name -> seconds per game second
  return totals;
}

void GameSecond(benchmark::State& state, bool midCourse) {
  const int n = static_cast<int>(state.range(0));
  int ts = 0;
  auto patients = Patients(n, midCourse, ts);
  for (auto _ : state) {
    ++ts;
    for (auto& p : patients) p->Tick(ts);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["per_patient"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["game_s_reached"] = ts;
}

void Untreated(benchmark::State& state) { GameSecond(state, false); }
void MidCourse(benchmark::State& state) { GameSecond(state, true); }

BENCHMARK(Untreated)->Name("CaseEngine/GameSecond/untreated")->Arg(1)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(MidCourse)->Name("CaseEngine/GameSecond/midcourse")->Arg(1)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

// Keeps the real time per iteration of every run for the summary: the
// median of repeated runs when there is one, else the last run.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.iterations == 0) continue;
      const double seconds = r.real_accumulated_time / static_cast<double>(r.iterations);
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        Totals()[r.run_name.str()] = seconds;
        m_medians.insert(r.run_name.str());
      } else if (r.run_type == Run::RT_Iteration && !m_medians.count(r.run_name.str())) {
        Totals()[r.run_name.str()] = seconds;
      }
    }
  }

private:
  std::set<std::string> m_medians;
};

}  // namespace

int main(int argc, char** argv) {
  // The engine's information lines would flood the console.
  platform::Log::SetSink([](const platform::LogEntry& e) {
    if (e.level != platform::LogLevel::Information) std::fprintf(stderr, "[%s] %s\n", platform::LogLevelName(e.level), e.text.c_str());
  });
  platform::Random::SetSeedSource(1);
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nOne game second of the case \"%s\" (goal: 500 patients under 5 ms on one core):\n", kCase);
  for (const auto& [name, seconds] : Totals()) {
    const auto slash = name.rfind('/');
    const int n = std::stoi(name.substr(slash + 1));
    std::printf("  %-40s total %9.3f ms   per patient %8.3f us\n", name.c_str(), seconds * 1e3, seconds * 1e6 / n);
  }
  benchmark::Shutdown();
  return 0;
}
