// The game seconds of N patients playing the shipped case (N = 1 to 5000):
// each patient's case engine ticks its main, sub and parallel machines and
// the stay record's script tasks run, as the game clock's patient timers do
// every game second. The patients are the game's own, made in the shipped
// hospital by the headless player's library; the window calls their case
// engines and script tasks directly (the clock and the rest of the patient
// layer are measured by bench_patients). Every N is measured over the same window of game
// seconds: from arrival until the hypoxia sub machine takes over (an
// untreated patient worsens after about 900 game seconds), so that every N
// sees the same part of the case. Two kinds of patient: untreated from
// arrival on (no order), and in the middle of the course (anamnesis,
// examinations, labs and the diagnosis done up to second 250, waiting for
// the antibiotic: the main machine walks a longer history and more
// requirements every tick), measured from second 251 to the same end. The
// goal is 500 patients in under 5 ms per game second on one core; the
// summary prints the cost per game second, per patient and the heap memory
// per patient (after the set-up, the patient object included, and at the end
// of the window), then the untreated patients' curve from 500 to 5000
// patients and the goal lines: a flat curve (at most 1.3 times the cost of
// a patient's second at 500), 5000 patients under 10 ms per game second and
// at most 50 kB per patient.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "app/play/HeadlessPlayer.h"
#include "app/play/PatientPlay.h"
#include "app/play/PlayContent.h"
#include "app/play/PlayScene.h"
#include "bench/PeerComparison.h"
#include "bench/ShippedHospital.h"
#include "baselib/UniqueIDManager.h"
#include "hospital/PatientController.h"
#include "hospital/PatientScriptFunctions.h"
#include "platform/engine/Engine.h"
#include "scripting/caseengine/StateLogic.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"

namespace {

constexpr const char* kCase = "Pneumonie";

using Shipped = bench::ShippedHospital;

// The content booted as the game boots it, the case from its sources and
// the shipped hospital, made once.
Shipped& Content() {
  static Shipped shipped = bench::BootShippedHospital(kCase);
  return shipped;
}

// One patient of the hospital with the player's orders at its bed; its
// game second is what its clock timers and its action manager run.
class BenchPatient {
public:
  BenchPatient(PatientController& patient, const play::PlayContent& content)
      : m_patient(patient), m_orders(patient, content) {}
  ~BenchPatient() { UniqueIDManager::Required().Destroy(&m_patient); }
  BenchPatient(const BenchPatient&) = delete;
  BenchPatient& operator=(const BenchPatient&) = delete;

  void Tick(int ts) {
    m_patient.StateController()->Update(ts);
    ::TickScriptTasks(m_patient.Interpreter(), *m_patient.Patient_Data());
  }
  void Apply(const play::PlayerOrder& order, int ts) { m_orders.Apply(order, ts); }
  StateLogic& Engine() { return m_orders.Engine(); }

private:
  PatientController& m_patient;
  play::PatientPlay m_orders;
};

// Destroys the patients (the engine frees them at the end of a frame).
void Clear(std::vector<std::unique_ptr<BenchPatient>>& patients) {
  patients.clear();
  platform::engine::Engine::Step(0.0);
}

// N patients; with midCourse the default orders up to second 250 are done
// (everything but the antibiotic, which would end the case).
std::vector<std::unique_ptr<BenchPatient>> Patients(int n, bool midCourse, int& ts) {
  Shipped& s = Content();
  std::vector<std::unique_ptr<BenchPatient>> patients;
  patients.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    PatientController* patient = s.scene->MakePatient(s.prototype, s.content, "Patient_" + std::to_string(i), {});
    patient->StartStateMachine(false);
    patients.push_back(std::make_unique<BenchPatient>(*patient, s.content));
  }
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

// The heap bytes in use.
double HeapBytes() { return static_cast<double>(mallinfo2().uordblks); }

// The game second at which the sub machine of an untreated patient takes
// over (the end of every window).
int WindowEnd() {
  static const int end = [] {
    int ts = 0;
    auto patients = Patients(1, false, ts);
    for (ts = 1; ts < 4 * 3600; ++ts) {
      patients[0]->Tick(ts);
      if (patients[0]->Engine().CurrentStateMachine() != "Main") {
        Clear(patients);
        return ts;
      }
    }
    std::fprintf(stderr, "the sub machine never took over\n");
    std::abort();
  }();
  return end;
}

struct Summary {
  double seconds = 0;  // CPU time of one window
  double gameSeconds = 0, patients = 0, heapSetUp = 0, heapEnd = 0;
};
std::map<std::string, Summary>& Totals() {
  static std::map<std::string, Summary> totals;
  return totals;
}

void Window(benchmark::State& state, bool midCourse) {
  const int n = static_cast<int>(state.range(0));
  const int end = WindowEnd();
  double setUp = 0, atEnd = 0, gameSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double before = HeapBytes();
    int ts = 0;
    auto patients = Patients(n, midCourse, ts);
    setUp = (HeapBytes() - before) / n;
    const int start = ts + 1;
    gameSeconds = end - start + 1;
    state.ResumeTiming();
    for (ts = start; ts <= end; ++ts)
      for (auto& p : patients) p->Tick(ts);
    state.PauseTiming();
    atEnd = (HeapBytes() - before) / n;
    Clear(patients);
    state.ResumeTiming();
  }
  state.counters["game_seconds"] = gameSeconds;
  state.counters["heap_kB_per_patient"] = setUp / 1024;
  state.counters["heap_kB_per_patient_end"] = atEnd / 1024;
}

void Untreated(benchmark::State& state) { Window(state, false); }
void MidCourse(benchmark::State& state) { Window(state, true); }

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : {1, 50, 500}) b->Arg(n);
  b->Repetitions(3);
}
void LargeSizes(benchmark::internal::Benchmark* b) {
  for (int n : {1000, 2000, 4000, 5000}) b->Arg(n);
  b->Repetitions(1);
}

BENCHMARK(Untreated)->Name("CaseEngine/Window/untreated")->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MidCourse)->Name("CaseEngine/Window/midcourse")->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Untreated)->Name("CaseEngine/Window/untreated")->Apply(LargeSizes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MidCourse)->Name("CaseEngine/Window/midcourse")->Apply(LargeSizes)->Iterations(1)->Unit(benchmark::kMillisecond);

// Keeps each run's window time and counters for the summary: the median of
// repeated runs when there is one, else the run itself.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.iterations == 0) continue;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      // Sorted by kind, then by N.
      char padded[16];
      std::snprintf(padded, sizeof padded, "%08d", std::stoi(r.run_name.args.empty() ? "1" : r.run_name.args));
      const std::string name = r.run_name.function_name + "/" + padded;
      if (!median && (r.run_type != Run::RT_Iteration || m_medians.count(name))) continue;
      if (median) m_medians.insert(name);
      Summary& s = Totals()[name];
      // CPU time: the machine may be shared, and a waiting process is not
      // slower.
      s.seconds = r.cpu_accumulated_time / static_cast<double>(r.iterations);
      auto counter = [&](const char* key) {
        auto it = r.counters.find(key);
        return it == r.counters.end() ? 0.0 : it->second.value;
      };
      s.gameSeconds = counter("game_seconds");
      s.heapSetUp = counter("heap_kB_per_patient");
      s.heapEnd = counter("heap_kB_per_patient_end");
      s.patients = std::stod(r.run_name.args.empty() ? "1" : r.run_name.args);
    }
  }

private:
  std::set<std::string> m_medians;
};

// The untreated patients' curve: the cost of one patient's game second at
// every N from 500 on, its growth from 500 patients, the game second of 5000
// patients and the heap per patient; then the goal lines (a flat curve, 5000
// patients under 10 ms per game second, at most 50 kB per patient).
void PrintCurve() {
  std::map<int, double> perPatient;  // N -> us per patient and game second
  double heap = 0;                   // the largest kB per patient from 500 on
  for (const auto& [name, s] : Totals()) {
    if (s.gameSeconds <= 0 || s.patients < 500) continue;
    heap = std::max({heap, s.heapSetUp, s.heapEnd});
    if (name.find("/untreated/") == std::string::npos) continue;
    perPatient[static_cast<int>(s.patients)] = s.seconds / s.gameSeconds * 1e6 / s.patients;
  }
  if (perPatient.empty()) return;
  std::printf("\nUntreated patients, one game second per patient:\n");
  for (const auto& [n, us] : perPatient) std::printf("  %5d patients  %8.3f us\n", n, us);
  const auto at = [&](int n) {
    auto it = perPatient.find(n);
    return it == perPatient.end() ? 0.0 : it->second;
  };
  const double base = at(500);
  if (base > 0 && at(4000) > 0) std::printf("  growth 500 -> 4000 patients: %.2f times\n", at(4000) / base);
  if (base > 0 && at(5000) > 0) std::printf("  growth 500 -> 5000 patients: %.2f times\n", at(5000) / base);
  if (at(5000) > 0) std::printf("  5000 patients: %.2f ms per game second\n", at(5000) * 5000 / 1000);
  std::printf("  memory per patient: %.1f kB\n", heap);
  if (base > 0) {
    // The growth to the largest N measured.
    const auto& [largest, us] = *perPatient.rbegin();
    (void)largest;
    bench::PrintGoal("growth", us / base, 1.3);
  }
  if (at(5000) > 0) bench::PrintGoal("5000 patients ms", at(5000) * 5000 / 1000, 10.0);
  bench::PrintGoal("memory per patient kB", heap, 50.0);
}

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
  std::printf("\nThe case \"%s\", game seconds from arrival (or 251) to second %d, when the sub machine takes over"
              "\n(goal: 500 patients under 5 ms per game second on one core):\n",
              kCase, WindowEnd());
  std::printf("  %-34s %7s %14s %14s %12s %12s\n", "run", "N", "us/game s", "us/patient", "kB/patient", "kB at end");
  for (const auto& [name, s] : Totals()) {
    if (s.gameSeconds <= 0) continue;
    const double perSecond = s.seconds / s.gameSeconds;
    std::printf("  %-34s %7.0f %14.1f %14.3f %12.1f %12.1f\n", name.substr(0, name.rfind('/')).c_str(), s.patients,
                perSecond * 1e6, perSecond * 1e6 / s.patients, s.heapSetUp, s.heapEnd);
  }
  PrintCurve();
  benchmark::Shutdown();
  return 0;
}
