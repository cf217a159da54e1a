// One game second of 50 patients with 10 running actions each, counted down
// by their action managers' one-second ticks on the game clock, against a
// loop over full copies of the same 500 actions in 50 lists that calls
// OngoingUpdate() on each and tests TimeLeft() <= 0, in the same run. The
// goal: ours within 2x of the loop.
//
// A game second is the game clock's own step: the clock's per-frame update
// called directly, with a frame time of 1/60 s at 60 game seconds per
// second, so each call runs exactly one second of its timers and nothing
// else of the engine frame. The whole engine frame that carries the same
// second (every component's update, the clock among them) is measured too,
// for reference.
//
// The patients' cases have one state and no case engine; their own
// one-second case tick is removed from the clock, so the clock's second runs
// the 50 action-manager ticks (and passes over the patients' five-minute
// drift timers, which do not fall due). The actions are nurse actions
// without scripts (QSL_Update, parallel scripts and script tasks empty) of a
// duration far beyond the measurement; each benchmark run starts by putting
// back what its seconds counted down, so none finishes while it is timed.
// Run from the source root (the patient template reads its controller from
// assets/).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "bench/PeerComparison.h"
#include "care/ActionManager.h"
#include "care/CareTypes.h"
#include "casedata/base/ObjectCopier.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/ActionInterfaces.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/LabData.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateData.h"
#include "casedata/records/StateMachineData.h"
#include "game/core/GlobalVariables.h"
#include "game/core/HospitalDirectory.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/PatientTypes.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"

namespace {

namespace engine = platform::engine;

constexpr int kPatients = 50;
constexpr int kActionsPerPatient = 10;
constexpr double kFrame = 1.0 / 60.0;
// Game seconds an action runs; refreshed once less than half is left.
constexpr int kDuration = 100'000'000;

// The game clock whose per-frame step the bench calls itself.
class SteppedClock : public TimeManager {
public:
  using TimeManager::Update;
};

// Warnings and errors of the scene, counted and shown; information dropped.
int g_faults = 0;
void CountFaults(const platform::LogEntry& e) {
  if (e.level == platform::LogLevel::Information) return;
  ++g_faults;
  if (g_faults <= 20) std::fprintf(stderr, "[%s] %s\n", platform::LogLevelName(e.level), e.text.c_str());
}

std::shared_ptr<LabData> Value(const std::string& id, float value) {
  auto v = std::make_shared<LabData>();
  v->SetID(id);
  v->SetName(id);
  v->SetMin(0);
  v->SetMax(1000);
  v->SetValue(value);
  return v;
}

// A one-state case of patient P-<n>.
std::shared_ptr<Case> RestingCase(int n) {
  casedata::EnsureCaseRecordTypesRegistered();
  auto data = std::make_shared<CaseData>();
  data->SetName(std::string("Ruhe"));
  const Ptr<PatientData>& p = data->Patient();
  p->SetPatientID("P-" + std::to_string(n));
  p->SetFirstName(std::string("Erika"));
  p->SetLastName("Muster " + std::to_string(n));
  p->SetStats({Value("HeartRate", 80.0f)});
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

// A catalogue nurse action of the id and the long duration.
Ptr<ActionData> Order(const std::string& id) {
  auto a = std::make_shared<ActionData>();
  a->SetID(id);
  a->SetName("Name " + id);
  a->SetPractitioner(Practitioners::Nurse);
  a->SetDuration(kDuration);
  return a;
}

struct Ward {
  SteppedClock* clock = nullptr;
  std::vector<PatientController*> patients;
  std::vector<ActionManager*> managers;
  // The running actions of every patient, and the peer's full copies of
  // them in as many lists.
  std::vector<Ptr<ActionData>> running;
  std::vector<std::vector<Ptr<ActionData>>> copies;
  bool built = false;
};

// The run level Running, 50 patients with their action managers on the
// game clock, 10 started actions each, and the copies.
Ward& Build() {
  static Ward ward = [] {
    Ward w;
    engine::Engine::Reset();
    Hospital::Directory::Reset();
    GlobalVariables::Reset();
    UniqueIDManager::ResetStatics();
    PatientTemplateHooks::Reset();
    RegisterCareTypes();
    PatientTemplateHooks::Add("actions", [](engine::GameObject& root) { root.AddComponent<ActionManager>(); });
    RegisterPatientContent();
    UniqueIDManager* ids = UniqueIDManager::Instance();
    w.clock = engine::GameObject::Create("Clock")->AddComponent<SteppedClock>();
    w.clock->TIMEMODIFIER = 60.0f;
    engine::GameObject::Create("PatientManager")->AddComponent<PatientManager>();
    ids->SetStateDONOTUSE(GameStates::Running);
    engine::Engine::Step(kFrame);
    for (int i = 0; i < kPatients; ++i) {
      engine::GameObject* go = ids->Instantiate(PatientController::kTemplate,
                                                {static_cast<float>(i % 10) * 2.0f, 0.0f, static_cast<float>(i / 10) * 2.0f},
                                                engine::Quaternion::Identity(), nullptr);
      auto* patient = go->GetComponent<PatientController>();
      patient->SetCase(RestingCase(i));
      w.patients.push_back(patient);
      w.managers.push_back(go->GetComponent<ActionManager>());
    }
    // The managers start, see the run level and add their timers, which
    // the clock takes up at its next step.
    for (int f = 0; f < 3; ++f) engine::Engine::Step(kFrame);
    for (std::size_t i = 0; i < w.patients.size(); ++i) {
      ActionManager* manager = w.managers[i];
      if (manager == nullptr || manager->TimerID() == 0) return w;
      std::vector<Ptr<ActionData>> list;
      for (int k = 0; k < kActionsPerPatient; ++k) {
        const Ptr<ActionData> a = manager->CreateAction(Order("TR_" + std::to_string(k)));
        manager->PerformActionOnPatient(a, nullptr);
        if (!a || a->State() != ActionStates::InProgress) return w;
        w.running.push_back(a);
        list.push_back(ObjectCopier::BinaryClone<ActionData>(a));
      }
      w.copies.push_back(std::move(list));
      // The case tick is the patient's own; only the managers' ticks stay.
      w.clock->RemoveTimer(w.patients[i]->timerID);
    }
    engine::Engine::Step(kFrame);
    std::size_t listed = 0;
    for (PatientController* p : w.patients) listed += p->GetERHistroy()->OngoingActions.size();
    w.built = listed == static_cast<std::size_t>(kPatients * kActionsPerPatient) &&
              w.running.size() == listed && g_faults == 0;
    return w;
  }();
  return ward;
}

// Puts back what the seconds counted down, before anything can finish.
void Refresh(Ward& w) {
  for (const Ptr<ActionData>& a : w.running)
    if (a->TimeLeft() < kDuration / 2) a->SetTimeLeft(kDuration);
  for (auto& list : w.copies)
    for (const Ptr<ActionData>& a : list)
      if (a->TimeLeft() < kDuration / 2) a->SetTimeLeft(kDuration);
}

bool AllRunning(const Ward& w) {
  for (const Ptr<ActionData>& a : w.running)
    if (a->State() != ActionStates::InProgress) return false;
  for (PatientController* p : w.patients)
    if (p->GetERHistroy()->OngoingActions.size() != static_cast<std::size_t>(kActionsPerPatient)) return false;
  return true;
}

// The peer's game second: every copy counted down and tested.
int PeerSecond(Ward& w) {
  int due = 0;
  for (auto& list : w.copies)
    for (const Ptr<ActionData>& a : list) {
      a->OngoingUpdate();
      if (a->TimeLeft() <= 0) ++due;
    }
  return due;
}

void ClockSecond(benchmark::State& state) {
  Ward& w = Build();
  if (!w.built) {
    state.SkipWithError("the ward was not built");
    return;
  }
  Refresh(w);
  const int startTs = w.clock->TimeStamp();
  const int startLeft = w.running.front()->TimeLeft();
  for (auto _ : state) w.clock->Update();
  const auto seconds = static_cast<int>(state.iterations());
  if (w.clock->TimeStamp() - startTs != seconds) state.SkipWithError("a clock step was not one game second");
  if (startLeft - w.running.front()->TimeLeft() != seconds) state.SkipWithError("the actions were not counted down");
  if (!AllRunning(w)) state.SkipWithError("an action finished");
  state.SetItemsProcessed(state.iterations() * kPatients);
}

void FrameSecond(benchmark::State& state) {
  Ward& w = Build();
  if (!w.built) {
    state.SkipWithError("the ward was not built");
    return;
  }
  Refresh(w);
  const int startTs = w.clock->TimeStamp();
  for (auto _ : state) engine::Engine::Step(kFrame);
  if (w.clock->TimeStamp() - startTs != static_cast<int>(state.iterations()))
    state.SkipWithError("a frame was not one game second");
  if (!AllRunning(w)) state.SkipWithError("an action finished");
  state.SetItemsProcessed(state.iterations() * kPatients);
}

void PeerLoop(benchmark::State& state) {
  Ward& w = Build();
  if (!w.built) {
    state.SkipWithError("the ward was not built");
    return;
  }
  Refresh(w);
  int due = 0;
  for (auto _ : state) {
    due += PeerSecond(w);
    benchmark::DoNotOptimize(due);
  }
  if (due != 0) state.SkipWithError("a copy ran out");
  state.SetItemsProcessed(state.iterations() * kPatients);
}

}  // namespace

int main(int argc, char** argv) {
  const platform::Log::Sink previous = platform::Log::SetSink(CountFaults);
  benchmark::RegisterBenchmark("Ours/ClockSecond", ClockSecond)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Ours/FrameSecond", FrameSecond)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Peer/ListsSecond", PeerLoop)->Unit(benchmark::kMicrosecond);
  std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  Ward& w = Build();
  if (w.built) {
    // Patients per second; per patient and game second in ns.
    const double clock = reporter.Rate("Ours/ClockSecond");
    const double frame = reporter.Rate("Ours/FrameSecond");
    const double peer = reporter.Rate("Peer/ListsSecond");
    const auto ns = [](double rate) { return rate > 0.0 ? 1e9 / rate : 0.0; };
    std::printf("\n%d patients x %d running actions, one game second (medians)\n%-28s %14s %14s %10s\n", kPatients,
                kActionsPerPatient, "", "ns/patient", "us/second", "ours/peer");
    // Rows of the benchmarks that ran (a filter may leave some out).
    if (clock > 0.0)
      std::printf("%-28s %14.1f %14.2f %10.2f (goal 2.00)\n", "ours: the clock's step", ns(clock),
                  ns(clock) * kPatients / 1000.0, peer > 0.0 ? ns(clock) / ns(peer) : 0.0);
    if (frame > 0.0)
      std::printf("%-28s %14.1f %14.2f %10.2f (reference)\n", "ours: the engine frame", ns(frame),
                  ns(frame) * kPatients / 1000.0, peer > 0.0 ? ns(frame) / ns(peer) : 0.0);
    if (peer > 0.0)
      std::printf("%-28s %14.1f %14.2f\n", "peer: loop over the copies", ns(peer), ns(peer) * kPatients / 1000.0);

    // The same two sides in alternating bursts: the median ratio of the
    // bursts' times, ours over the peer's.
    Refresh(w);
    int due = 0;
    const bench::Paired paired = bench::MeasurePaired([&] { due += PeerSecond(w); }, [&] { w.clock->Update(); },
                                                      200, 41, 100, [&] { Refresh(w); });
    benchmark::DoNotOptimize(due);
    std::printf("\npaired, alternating bursts of 200 game seconds (median of 41)\n");
    std::printf("%-28s %14.1f %14.1f %10.2f (goal 2.00)%s\n", "ours / peer, ns/patient", 1e9 / paired.secondRate / kPatients,
                1e9 / paired.firstRate / kPatients, paired.ratio, AllRunning(w) && due == 0 ? "" : "  [an action finished]");
    bench::PrintGoal("action manager second", paired.ratio, 2.0);
  } else {
    std::fprintf(stderr, "the ward was not built (%d warnings or errors)\n", g_faults);
  }
  if (g_faults != 0) std::fprintf(stderr, "%d warnings or errors were logged\n", g_faults);
  engine::Engine::Reset();
  platform::Log::SetSink(previous);
  return w.built ? 0 : 1;
}
