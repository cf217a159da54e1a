// The patient's script functions against constant host functions of the
// same names, in the same run: the shipped case's conditions on its values
// and the value forms its scripts use ("Get", "Modify", the value getters,
// "Show") on the values it changes, run through a patient of the shipped
// hospital and through an interpreter whose functions answer constants (the
// goal: the patient's within 2x). Then "FinishedActions" of 50 actions (the
// XML form of each action, its reference and the array) against
// QSL_Objects::DicToString of the same reference texts. The summary prints
// both ratios. Run from the source root.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/play/PlayContent.h"
#include "app/play/PlayScene.h"
#include "bench/PeerComparison.h"
#include "bench/ShippedHospital.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/CaseRecordTypes.h"
#include "hospital/PatientController.h"
#include "hospital/PatientScriptFunctions.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/engine/Engine.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/QSL_Objects.h"

namespace {

constexpr const char* kCase = "Pneumonie";

// The values the shipped case's scripts read and change.
const std::vector<std::string>& CaseValues() {
  static const std::vector<std::string> ids = {"Temperature", "HeartRate", "BreathingRate",
                                               "OxygenSaturation", "CRP", "LEUKO"};
  return ids;
}

// The case's transition conditions, then per value the forms its scripts use.
std::vector<std::string> CaseScripts() {
  std::vector<std::string> scripts = {"OxygenSaturation < 88", "OxygenSaturation < 93"};
  for (const std::string& id : CaseValues()) {
    scripts.push_back(id + " > 0");
    scripts.push_back("Get('" + id + "')");
    scripts.push_back("Modify('" + id + "', 0)");
    scripts.push_back("Show('" + id + "')");
  }
  return scripts;
}

struct Shipped : bench::ShippedHospital {
  PatientController* patient = nullptr;
  std::shared_ptr<Interpreter> patientScripts;
  std::shared_ptr<Interpreter> constantScripts;
};

Shipped& Content() {
  static Shipped shipped = [] {
    Shipped s;
    static_cast<bench::ShippedHospital&>(s) = bench::BootShippedHospital(kCase);
    s.patient = s.scene->MakePatient(s.prototype, s.content, "Patient_Script", {});
    s.patientScripts = std::make_shared<Interpreter>("Bench-" + s.patient->ID);
    AddPatientScriptFunctions(*s.patient, s.patientScripts);

    s.constantScripts = std::make_shared<Interpreter>("Constants");
    Interpreter& c = *s.constantScripts;
    for (const std::string& id : CaseValues())
      c.AddFunction(QSLFunction(id, 0, [](std::span<const qsl::Value>) { return qsl::Value(90.0f); }));
    c.AddFunction(QSLFunction("Get", 1, [](std::span<const qsl::Value>) { return qsl::Value(90.0f); }));
    c.AddFunction(QSLFunction("Modify", 2, [](std::span<const qsl::Value>) { return qsl::Value(90.0f); }));
    c.AddFunction(QSLFunction("Show", 1, [](std::span<const qsl::Value>) { return qsl::Value("90"); }));
    return s;
  }();
  return shipped;
}

void RunScripts(benchmark::State& state, Interpreter& in) {
  const std::vector<std::string> scripts = CaseScripts();
  for (const auto& text : scripts) in.Run(text);  // every script once before timing
  for (auto _ : state) {
    for (const auto& text : scripts) benchmark::DoNotOptimize(in.Run(text));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(scripts.size()));
}

void PatientFunctions(benchmark::State& state) { RunScripts(state, *Content().patientScripts); }
void ConstantFunctions(benchmark::State& state) { RunScripts(state, *Content().constantScripts); }

// 50 finished actions as the case file holds them.
std::vector<Ptr<ActionData>> FiftyActions() {
  casedata::EnsureCaseRecordTypesRegistered();
  std::vector<Ptr<ActionData>> actions;
  for (int i = 0; i < 50; ++i) {
    auto a = std::make_shared<ExaminationData>();
    a->SetID("Exam" + std::to_string(i));
    a->SetName("Untersuchung " + std::to_string(i) + (i % 5 == 0 ? " (Crohn's)" : ""));
    a->SetRuntimeID("R" + std::to_string(i));
    actions.push_back(a);
  }
  return actions;
}

void FinishedActions(benchmark::State& state) {
  const std::vector<Ptr<ActionData>> actions = FiftyActions();
  for (auto _ : state) benchmark::DoNotOptimize(ActionArrayReference("P", actions));
  state.SetItemsProcessed(state.iterations());
}

void DicOfTheSameTexts(benchmark::State& state) {
  const std::vector<Ptr<ActionData>> actions = FiftyActions();
  QSL_Objects::Dictionary entries;
  for (std::size_t i = 0; i < actions.size(); ++i)
    entries.Add(std::to_string(i), QSL_Objects::SerializeQSLType(qsl::Value(
                                       QSL_Objects::CreateObject("P", "Action", ActionObjectData(*actions[i])))));
  for (auto _ : state) {
    QSL_Objects::ClearCaches();  // the encoder remembers each text; each call encodes anew
    benchmark::DoNotOptimize(QSL_Objects::DicToString(entries));
  }
  state.SetItemsProcessed(state.iterations());
}

double Ratio(const bench::RateReporter& r, const char* ours, const char* peer) {
  const auto a = r.rates.find(ours);
  const auto b = r.rates.find(peer);
  if (a == r.rates.end() || b == r.rates.end() || a->second <= 0.0) return 0.0;
  return b->second / a->second;  // time of ours / time of the peer
}

}  // namespace

int main(int argc, char** argv) {
  const platform::Log::Sink previous = platform::Log::SetSink([](const platform::LogEntry&) {});
  benchmark::RegisterBenchmark("Patient/CaseScripts", PatientFunctions)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Constant/CaseScripts", ConstantFunctions)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Ours/FinishedActions50", FinishedActions)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Dic/FinishedActions50", DicOfTheSameTexts)->Unit(benchmark::kMicrosecond);
  std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nmedian times, ours / peer\n");
  const double scripts = Ratio(reporter, "Patient/CaseScripts", "Constant/CaseScripts");
  std::printf("%-44s %8.2f (goal 2.00)\n", "case scripts: patient / constant functions", scripts);
  std::printf("%-44s %8.2f\n", "FinishedActions(50) / DicToString",
              Ratio(reporter, "Ours/FinishedActions50", "Dic/FinishedActions50"));
  if (scripts > 0.0) bench::PrintGoal("patient case scripts", scripts, 2.0);
  platform::Log::SetSink(previous);
  return 0;
}
