// A condition of the shipped scenario over the global interpreter's patient
// bindings against the same condition over constant host functions of the
// same names, in the same run. The condition walks "Patients()", wraps each
// element with Patient($0) and reads two of its properties:
//
//   @Any(Patients(),{Var('p',Patient($0));@PatientID(p)=='P-19' && @NeedsResuscitation(p);})
//
// Ours runs in GlobalVariables' interpreter with every host binding
// installed, over 20 real patients of the patient registry whose case
// engines run (the last one matches the id, so every patient is visited and
// one reads its resuscitation flag). The peer runs the same script in an
// interpreter whose "Patients", "Patient", "Patient_PatientID" and
// "Patient_NeedsResuscitation" answer without the hospital: a prebuilt array
// of the same 20 references, the reference's data, and false. The goal:
// ours within 2x. Run from the source root (the patient template reads its
// controller from assets/).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "bench/PeerComparison.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateData.h"
#include "casedata/records/StateMachineData.h"
#include "game/core/GlobalVariables.h"
#include "game/core/HospitalDirectory.h"
#include "game/core/ScriptHost.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/PatientTypes.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/QSLCode.h"
#include "scripting/qsl/QSLMemberFunction.h"
#include "scripting/qsl/QSL_Objects.h"

namespace {

namespace engine = platform::engine;

constexpr int kPatients = 20;
constexpr const char* kCondition =
    "@Any(Patients(),{Var('p',Patient($0));@PatientID(p)=='P-19' && @NeedsResuscitation(p);})";

std::string PatientId(int n) { return "P-" + std::to_string(n); }

// A one-state case of patient P-<n>.
std::shared_ptr<Case> RestingCase(int n) {
  casedata::EnsureCaseRecordTypesRegistered();
  auto data = std::make_shared<CaseData>();
  data->SetName(std::string("Ruhe"));
  const Ptr<PatientData>& p = data->Patient();
  p->SetPatientID(PatientId(n));
  p->SetFirstName(std::string("Erika"));
  p->SetLastName("Muster " + std::to_string(n));
  auto state = std::make_shared<StateData>();
  state->SetID(std::string("S0"));
  state->SetName(std::string("Zustand"));
  auto machine = std::make_shared<StateMachineData>();
  machine->SetName(std::string("Haupt"));
  machine->SetStartState(state);
  machine->SetStates({state});
  machine->SetIsMainData(true);
  return std::make_shared<Case>(data, std::vector<Ptr<StateMachineData>>{machine});
}

struct Scene {
  std::shared_ptr<Interpreter> global;
  std::shared_ptr<Interpreter> constants;
  std::vector<PatientController*> patients;
};

// The context with every host binding, the registry and 20 patients with
// running case engines; then the interpreter of constant functions.
Scene& Build() {
  static Scene scene = [] {
    Scene s;
    engine::Engine::Reset();
    Hospital::Directory::Reset();
    GlobalVariables::ClearHostRegistrars();
    GlobalVariables::Reset();
    UniqueIDManager::ResetStatics();
    ScriptHost::Install();
    UniqueIDManager* ids = UniqueIDManager::Instance();
    RegisterPatientContent();
    engine::GameObject::Create("Clock")->AddComponent<TimeManager>();
    engine::GameObject::Create("PatientManager")->AddComponent<PatientManager>();
    engine::Engine::Step(1.0 / 60.0);
    s.global = GlobalVariables::Instance()->Interpreter();
    for (int i = 0; i < kPatients; ++i) {
      engine::GameObject* go = ids->Instantiate(PatientController::kTemplate,
                                                {static_cast<float>(i) * 2.0f, 0.0f, 0.0f},
                                                engine::Quaternion::Identity(), nullptr);
      auto* patient = go->GetComponent<PatientController>();
      patient->SetCase(RestingCase(i));
      patient->StartStateMachine(false);
      s.patients.push_back(patient);
    }
    engine::Engine::Step(1.0 / 60.0);

    s.constants = std::make_shared<Interpreter>("Constants");
    Interpreter& c = *s.constants;
    QSL_Objects::Dictionary entries;
    for (int i = 0; i < kPatients; ++i)
      entries.Add(std::to_string(i), QSL_Objects::SerializeQSLType(qsl::Value(std::string_view(
                                         QSL_Objects::CreateObject("Constants", "Patient", PatientId(i))))));
    const std::string array = QSL_Objects::CreateObject("Constants", "Array", QSL_Objects::DicToString(entries));
    c.AddFunction(QSLFunction("Patients", 0,
                              [array](std::span<const qsl::Value>) { return qsl::Value(std::string_view(array)); }));
    std::vector<QSLMemberFunction> members;
    members.emplace_back("PatientID", 0, [](std::string_view data, std::span<const qsl::Value>) {
      return qsl::Value(data);
    });
    members.emplace_back("NeedsResuscitation", 0,
                         [](std::string_view, std::span<const qsl::Value>) { return qsl::Value(false); });
    c.AddQSLObject("Patient", 1, [](std::span<const qsl::Value> args) {
      return std::string(QSL_Objects::GetObjectData(args[0].AsText()));
    }, members);
    return s;
  }();
  return scene;
}

void RunCondition(benchmark::State& state, Interpreter& in) {
  auto code = std::make_shared<QSLCode>(Str(kCondition));
  // Once before timing: parsed, and it must run through with the answer false.
  if (in.Run(code).AsBool()) state.SkipWithError("the condition held");
  for (auto _ : state) benchmark::DoNotOptimize(in.Run(code));
  state.SetItemsProcessed(state.iterations());
}

void HostBindings(benchmark::State& state) {
  Scene& s = Build();
  if (s.patients.size() != static_cast<std::size_t>(kPatients) || s.patients.back()->StateController() == nullptr)
    state.SkipWithError("the patients were not built");
  RunCondition(state, *s.global);
}
void ConstantFunctions(benchmark::State& state) { RunCondition(state, *Build().constants); }

}  // namespace

int main(int argc, char** argv) {
  const platform::Log::Sink previous = platform::Log::SetSink([](const platform::LogEntry&) {});
  benchmark::RegisterBenchmark("Host/PatientsCondition20", HostBindings)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Constant/PatientsCondition20", ConstantFunctions)->Unit(benchmark::kMicrosecond);
  std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double host = reporter.Rate("Host/PatientsCondition20");
  const double constant = reporter.Rate("Constant/PatientsCondition20");
  std::printf("\nmedian times, ours / peer\n");
  std::printf("%-52s %8.2f (goal 2.00)\n", "patients condition (20): host bindings / constants",
              host > 0.0 ? constant / host : 0.0);
  if (host > 0.0 && constant > 0.0) bench::PrintGoal("script host condition", constant / host, 2.0);
  engine::Engine::Reset();
  platform::Log::SetSink(previous);
  return 0;
}
