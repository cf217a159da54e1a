// What a patient's script interpreter holds on the heap, against a bare
// interpreter in the same run: N interpreters made as a patient gets its
// own (the patient's whole vocabulary registered for a patient of the
// shipped hospital), then the same after each ran the kinds of script a
// case runs (conditions on the patient's values, value functions, nested
// blocks, a unit that keeps a variable, a text template), so that the
// statement evaluators of several stack levels exist. Prints the bytes per
// interpreter of each stage and the time to make one. Run from the source
// root.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/PeerComparison.h"
#include "bench/ShippedHospital.h"
#include "hospital/PatientController.h"
#include "hospital/PatientScriptFunctions.h"
#include "platform/engine/Engine.h"
#include "scripting/qsl/Interpreter.h"

namespace {

constexpr const char* kCase = "Pneumonie";
constexpr int kInterpreters = 200;

struct Shipped : bench::ShippedHospital {
  PatientController* patient = nullptr;
};

Shipped& Content() {
  static Shipped shipped = [] {
    Shipped s;
    static_cast<bench::ShippedHospital&>(s) = bench::BootShippedHospital(kCase);
    s.patient = s.scene->MakePatient(s.prototype, s.content, "Patient_Memory", {});
    return s;
  }();
  return shipped;
}

double HeapBytes() { return static_cast<double>(mallinfo2().uordblks); }

std::shared_ptr<Interpreter> Bare(int i) { return std::make_shared<Interpreter>("Bare_" + std::to_string(i)); }

std::shared_ptr<Interpreter> OfPatient(int i) {
  auto in = std::make_shared<Interpreter>("Patient_" + std::to_string(i));
  AddPatientScriptFunctions(*Content().patient, in);
  return in;
}

// The kinds of script a case runs on a patient's interpreter, each run
// twice (a unit keeps its parsed statements from its second run on).
void RunCaseScripts(Interpreter& in, const Ptr<QSLCode>& counter) {
  static const char* const kScripts[] = {
      "OxygenSaturation < 88",
      "Get('Temperature')",
      "Modify('HeartRate', 0)",
      "Show('CRP')",
      "If(OxygenSaturation < 93, {If(HeartRate > 0, {Get('CRP')}, {false})}, {false})",
      "If(true, {If(true, {If(true, {Patient_Age()})})})",
  };
  const Str text = std::string("Temperatur {Temperature} Grad, {DerPatientDiePatientin}");
  for (int pass = 0; pass < 2; ++pass) {
    for (const char* script : kScripts) benchmark::DoNotOptimize(in.Run(std::string_view(script)));
    benchmark::DoNotOptimize(in.Run(counter));
    benchmark::DoNotOptimize(in.ParseString(text, true));
  }
}

struct Stage {
  double bare = 0, patient = 0, bareRun = 0, patientRun = 0;
};

// The bare interpreter runs what it can of the case scripts: the value
// functions are the patient's.
void RunBareScripts(Interpreter& in, const Ptr<QSLCode>& counter) {
  for (int pass = 0; pass < 2; ++pass) {
    benchmark::DoNotOptimize(in.Run(std::string_view("If(true, {If(true, {If(true, {1})})})")));
    benchmark::DoNotOptimize(in.Run(counter));
  }
}

// The heap bytes per interpreter of kInterpreters made by `make`, and then
// what running their scripts with `run` adds.
template <class Make, class Run>
void MeasureKind(Make make, Run run, double& made, double& ran) {
  const auto perInterpreter = [](double before) { return (HeapBytes() - before) / kInterpreters; };
  std::vector<std::shared_ptr<Interpreter>> all;
  std::vector<Ptr<QSLCode>> counters;
  all.reserve(kInterpreters);
  counters.reserve(kInterpreters);
  for (int i = 0; i < kInterpreters; ++i)
    counters.push_back(std::make_shared<QSLCode>(std::string("VarIfNotExisting('c',10);SetVar('c',c-1);c")));
  double before = HeapBytes();
  for (int i = 0; i < kInterpreters; ++i) all.push_back(make(i));
  made = perInterpreter(before);
  before = HeapBytes();
  for (int i = 0; i < kInterpreters; ++i)
    run(*all[static_cast<std::size_t>(i)], counters[static_cast<std::size_t>(i)]);
  ran = perInterpreter(before);
}

// The heap bytes per interpreter of each stage, measured over kInterpreters.
Stage Measure() {
  Content();
  Stage s;
  MeasureKind(Bare, RunBareScripts, s.bare, s.bareRun);
  MeasureKind(OfPatient, RunCaseScripts, s.patient, s.patientRun);
  return s;
}

void BareInterpreter(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Bare(i++));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BareInterpreter)->Name("Make/BareInterpreter")->Unit(benchmark::kMicrosecond);

void PatientInterpreter(benchmark::State& state) {
  Content();
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(OfPatient(i++));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PatientInterpreter)->Name("Make/PatientInterpreter")->Unit(benchmark::kMicrosecond);

void PrintMemory() {
  const Stage s = Measure();
  std::printf("\nHeap per interpreter (%d interpreters each):\n", kInterpreters);
  std::printf("%-36s %10s\n", "stage", "bytes");
  std::printf("%-36s %10.0f\n", "bare, made", s.bare);
  std::printf("%-36s %10.0f\n", "bare, after its runs (added)", s.bareRun);
  std::printf("%-36s %10.0f\n", "patient's vocabulary, made", s.patient);
  std::printf("%-36s %10.0f\n", "patient's, after case scripts (added)", s.patientRun);
  std::printf("%-36s %10.0f\n", "patient's in all", s.patient + s.patientRun);
  std::printf("%-36s %10.2f\n", "patient's / bare, made", s.patient / s.bare);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> defaults = {"--benchmark_repetitions=3", "--benchmark_min_time=0.1",
                                       "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  PrintMemory();
  benchmark::Shutdown();
  return 0;
}
