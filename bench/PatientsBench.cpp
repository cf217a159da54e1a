// One game second of 50 patients in their beds: the game clock's step, the
// case-engine tick of every patient (its checks and StateLogic::Update), the
// vital-sign drift when it falls due, the mood decay routine and the engine
// frame that carries patients and beds. Against it, in the same run, the
// same 50 cases' engines over their own interpreters, updated bare once a
// game second (StateLogic::Update alone). The ratio is what the patient
// layer adds on top of its case engines.
//
// Each case cycles through four states on auto-triggered transitions (one
// every two game seconds), so the engines keep entering states.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "bench/PeerComparison.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/LabData.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateData.h"
#include "casedata/records/StateMachineData.h"
#include "casedata/records/TransitionData.h"
#include "game/core/GlobalVariables.h"
#include "game/core/HospitalDirectory.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/BedTypes.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/PatientScriptFunctions.h"
#include "hospital/PatientTypes.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMeshAgent.h"
#include "scripting/caseengine/StateLogic.h"
#include "scripting/qsl/Interpreter.h"

namespace {

namespace engine = platform::engine;

constexpr int kPatients = 50;
constexpr double kFrame = 1.0 / 60.0;

std::shared_ptr<LabData> Value(const std::string& id, float value) {
  auto v = std::make_shared<LabData>();
  v->SetID(id);
  v->SetName(id);
  v->SetMin(0);
  v->SetMax(1000);
  v->SetValue(value);
  return v;
}

// A case whose main machine cycles S0 -> S1 -> S2 -> S3 -> S0, each
// transition auto-triggered after two game seconds in its state.
std::shared_ptr<Case> CyclingCase(int n) {
  casedata::EnsureCaseRecordTypesRegistered();
  auto data = std::make_shared<CaseData>();
  data->SetName(std::string("Kreislauf"));
  const Ptr<PatientData>& p = data->Patient();
  p->SetPatientID("P-" + std::to_string(n));
  p->SetFirstName(std::string("Erika"));
  p->SetLastName("Muster " + std::to_string(n));
  p->SetStats({Value("HeartRate", 80.0f), Value("BloodpressureSys", 120.0f), Value("BloodpressureDia", 80.0f),
               Value("OxygenSaturation", 97.0f), Value("Temperature", 37.0f)});
  std::vector<Ptr<StateData>> states;
  for (int i = 0; i < 4; ++i) {
    auto s = std::make_shared<StateData>();
    s->SetID("S" + std::to_string(i));
    s->SetName("Zustand " + std::to_string(i));
    states.push_back(s);
  }
  for (int i = 0; i < 4; ++i) {
    auto t = std::make_shared<TransitionData>();
    t->SetID("T" + std::to_string(i));
    t->SetName("T" + std::to_string(i));
    t->SetEndStateID("S" + std::to_string((i + 1) % 4));
    t->SetAutoTrigger(true);
    t->SetAutoTriggerTime(1);
    states[static_cast<std::size_t>(i)]->Transitions().Add(t);
  }
  auto machine = std::make_shared<StateMachineData>();
  machine->SetName(std::string("Haupt"));
  machine->SetStartState(states.front());
  machine->SetStates(std::move(states));
  machine->SetIsMainData(true);
  return std::make_shared<Case>(data, std::vector<Ptr<StateMachineData>>{machine});
}

struct Ward {
  TimeManager* clock = nullptr;
  std::vector<PatientController*> patients;
};

// The scenario runs; 50 patients lie in 50 beds with their case engines
// started, the player's doctor attends none (the mood routine still runs).
Ward Build() {
  engine::Engine::Reset();
  Hospital::Directory::Reset();
  GlobalVariables::Reset();
  UniqueIDManager::ResetStatics();
  UniqueIDManager* ids = UniqueIDManager::Instance();
  RegisterBedTypes();
  RegisterBedContent();
  RegisterPatientContent();
  Ward ward;
  ward.clock = engine::GameObject::Create("Clock")->AddComponent<TimeManager>();
  ward.clock->TIMEMODIFIER = 60.0f;
  engine::GameObject::Create("PatientManager")->AddComponent<PatientManager>();
  ids->SetStateDONOTUSE(GameStates::Running);
  std::vector<Bed*> beds;
  for (int i = 0; i < kPatients; ++i) {
    const engine::Vector3 at{static_cast<float>(i % 10) * 3.0f, 0.0f, static_cast<float>(i / 10) * 4.0f};
    engine::GameObject* go = ids->Instantiate(BedParking::kBedTemplate, at, engine::Quaternion::Identity(), nullptr);
    go->SetName("Bett " + std::to_string(i));
    beds.push_back(go->GetComponent<Bed>());
  }
  engine::Engine::Step(kFrame);
  for (int i = 0; i < kPatients; ++i) {
    engine::GameObject* go = ids->Instantiate(PatientController::kTemplate, beds[static_cast<std::size_t>(i)]->GetTransform()->Position(),
                                              engine::Quaternion::Identity(), nullptr);
    auto* patient = go->GetComponent<PatientController>();
    // Lying in bed: no walking.
    if (auto* agent = go->GetComponent<platform::nav::NavMeshAgent>()) agent->SetEnabled(false);
    patient->SetCase(CyclingCase(i));
    patient->StartStateMachine(false);
    patient->SetBed(beds[static_cast<std::size_t>(i)]);
    patient->moodReductionFactor = 0.001f;
    ward.patients.push_back(patient);
  }
  // Warm up past the first drift so every kind of timer has run once.
  for (int s = 0; s < 301; ++s) engine::Engine::Step(kFrame);
  return ward;
}

void Patients(benchmark::State& state) {
  const platform::Log::Sink previous = platform::Log::SetSink([](const platform::LogEntry&) {});
  const Ward ward = Build();
  if (ward.patients.size() != static_cast<std::size_t>(kPatients) || ward.patients.front()->StateController() == nullptr)
    state.SkipWithError("the patients were not built");
  const int start = ward.clock->TimeStamp();
  for (auto _ : state) engine::Engine::Step(kFrame);
  if (ward.clock->TimeStamp() - start != static_cast<int>(state.iterations()))
    state.SkipWithError("a frame was not one game second");
  state.SetItemsProcessed(state.iterations() * kPatients);
  engine::Engine::Reset();
  platform::Log::SetSink(previous);
}

void BareEngines(benchmark::State& state) {
  const platform::Log::Sink previous = platform::Log::SetSink([](const platform::LogEntry&) {});
  std::vector<std::shared_ptr<Case>> cases;
  std::vector<std::shared_ptr<Interpreter>> interpreters;
  std::vector<std::unique_ptr<StateLogic>> engines;
  for (int i = 0; i < kPatients; ++i) {
    cases.push_back(CyclingCase(i));
    // The same interpreter as a patient's: its value functions registered.
    interpreters.push_back(std::make_shared<Interpreter>("P-" + std::to_string(i)));
    AddPatientValueFunctions(interpreters.back(), cases.back()->CaseData()->Patient());
    engines.push_back(std::make_unique<StateLogic>(interpreters.back(), *cases.back(), 0, false,
                                                   [](const std::string&) {}, StateLogic::StateLogicOptions{}));
  }
  for (auto& c : cases) c->CaseData()->Patient()->SetStateMachinesActive(true);
  int ts = 0;
  for (; ts < 301; ++ts)
    for (auto& e : engines) e->Update(ts);
  for (auto _ : state) {
    for (auto& e : engines) e->Update(ts);
    ++ts;
  }
  state.SetItemsProcessed(state.iterations() * kPatients);
  platform::Log::SetSink(previous);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("Ours/PatientsGameSecond", Patients)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Bare/CaseEnginesGameSecond", BareEngines)->Unit(benchmark::kMicrosecond);
  std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto ours = reporter.rates.find("Ours/PatientsGameSecond");
  const auto bare = reporter.rates.find("Bare/CaseEnginesGameSecond");
  if (ours == reporter.rates.end() || bare == reporter.rates.end() || ours->second <= 0.0) return 0;
  const double oursNs = 1e9 / ours->second;
  const double bareNs = 1e9 / bare->second;
  std::printf("\n%d patients, one game second (medians)\n%-10s %18s %18s %10s\n", kPatients, "", "patients ns/patient",
              "bare ns/engine", "ratio");
  std::printf("%-10s %18.0f %18.0f %10.2f\n", "second", oursNs, bareNs, oursNs / bareNs);
  std::printf("the patient layer adds %.0f%% to its case engines\n", (oursNs / bareNs - 1.0) * 100.0);
  return 0;
}
