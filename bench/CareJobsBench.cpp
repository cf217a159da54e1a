// Nurses at work on a ward of 20 beds, each with its patient:
// - Ours: 40 nurse actions (two per patient, in bed order, then again)
//   queued through the patients' action managers; the staff pool wraps
//   them in treatment jobs and its 20 nurses carry them out (walk to a free
//   nurse place, checks, turn, "Treat", the practitioner action for the
//   action's duration, stop, free the place, check);
// - Chains: the same 20 nurses on 40 bare ChainJobs of the same steps (walk
//   to the same nurse place unlocked, turn, "Treat", a wait of the same
//   duration, stop, free the place, check), handed out by the same pool as
//   ready-made jobs.
// One round runs 60 Hz engine frames from queueing until every job has
// ended. The table prints the time per frame of both sides and their ratio
// (goal: ours within 1.3 × the chains), and the ratio of alternating
// rounds' times.
// Run from the source root (the templates read their controllers from
// assets/).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/PeerComparison.h"
#include "care/tests/CareJobTestSupport.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "platform/core/Log.h"

namespace {

constexpr int kBeds = 20;
constexpr int kNurses = 20;
constexpr int kPerBed = 2;
constexpr int kDuration = 2;  // game seconds of each action
constexpr int kMaxFrames = 20'000;

// Warnings and errors, counted and the first ones shown (but one).
int g_faults = 0;
void CountFaults(const platform::LogEntry& e) {
  if (e.level == platform::LogLevel::Information) return;
  // The ward has no idle places: an idle nurse says so and stands where it
  // is, on both sides alike.
  if (e.text.starts_with("No Idle Target with the Key")) return;
  ++g_faults;
  if (g_faults <= 20) std::fprintf(stderr, "[%s] %s\n", platform::LogLevelName(e.level), e.text.c_str());
}

// The care jobs' scene, grown to 20 beds with their patients and 20 nurses.
class Scene : public carejobtest::CareJobScene {
public:
  void TestBody() override {}
  void End() { TearDown(); }

  bool Build() {
    SetUp();
    platform::Log::SetSink(CountFaults);
    // The catalogue knows the results of both orders.
    for (int k = 0; k < kPerBed; ++k) {
      const std::string id = "TR_" + std::to_string(k);
      catalogue->ActionResults.Add(amtest::Result(id, "Erledigt", 1));
      catalogue->ID_Dictionary.Add(id, "Name " + id);
    }
    std::vector<std::string> names;
    for (int b = 0; b < kBeds; ++b) names.push_back("Bett" + std::to_string(b + 1));
    wardBig = MakeWard("Station2", names);
    if (wardBig.beds.size() != static_cast<std::size_t>(kBeds)) return false;
    for (int b = 0; b < kBeds; ++b) {
      // Each patient its own id (its interpreter is named after it).
      platform::engine::GameObject* go = Make(PatientController::kTemplate, {});
      auto* p = go->GetComponent<PatientController>();
      p->ID = "Patient_B" + std::to_string(b + 1);
      p->SetCase(hosptest::ChainCase("B" + std::to_string(b + 1), 0));
      p->StartStateMachine(false);
      p->SetBed(wardBig.beds[static_cast<std::size_t>(b)]);
      ActionManager* m = ManagerOf(p);
      if (m == nullptr) return false;
      patients.push_back(p);
      managers.push_back(m);
    }
    for (int n = 0; n < kNurses; ++n)
      nurses.push_back(MakeNurse("Schwester " + std::to_string(n + 1),
                                 {3.0f + static_cast<float>(n % 5), 0.0f, 3.0f + static_cast<float>(n / 5)}));
    Frames(5);
    return g_faults == 0;
  }

  // No nurse carries a job of the round any more.
  bool NursesFree() const {
    for (const Nurse* n : nurses)
      if (Current<TreatPatientJob>(n) != nullptr || Current<ChainJob>(n) != nullptr) return false;
    return true;
  }

  // One round of ours: the frames it took, -1 when it did not end.
  int OursRound() {
    std::vector<Ptr<ActionData>> actions;
    for (int k = 0; k < kPerBed; ++k)
      for (int b = 0; b < kBeds; ++b) {
        ActionManager* m = managers[static_cast<std::size_t>(b)];
        const Ptr<ActionData> a =
            m->CreateAction(amtest::Order("TR_" + std::to_string(k), Practitioners::Nurse, kDuration));
        if (!m->QueueAction(a, player)) return -1;
        actions.push_back(a);
      }
    const auto done = [&] {
      for (const Ptr<ActionData>& a : actions)
        if (a->State() != ActionStates::Completed) return false;
      return NursesFree() && staff->outstandingJobs.empty();
    };
    int frames = 0;
    while (!done()) {
      if (++frames > kMaxFrames) return -1;
      Frames(1);
    }
    return frames;
  }

  // One round of the chains: the frames it took, -1 when it did not end.
  int ChainsRound() {
    std::vector<Ptr<ChainJob>> jobs;
    for (int k = 0; k < kPerBed; ++k)
      for (int b = 0; b < kBeds; ++b) {
        Bed* bedB = wardBig.beds[static_cast<std::size_t>(b)];
        MoveTarget* place = k == 0 ? bedB->MoveTargetNurse.Get() : bedB->MoveTargetNurse2.Get();
        auto job = std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{
            std::make_shared<MoveAction>(place, false), std::make_shared<TurnToAction>(),
            std::make_shared<AnimationAction>("Treat"), std::make_shared<WaitAction>(kDuration),
            std::make_shared<AnimationStopAction>(), std::make_shared<ReleaseMTAction>(),
            std::make_shared<CheckCharacterState>()});
        staff->AddJob(job);
        jobs.push_back(job);
      }
    const auto done = [&] {
      for (const Ptr<ChainJob>& j : jobs)
        if (!j->Finished()) return false;
      return NursesFree();
    };
    int frames = 0;
    while (!done()) {
      if (++frames > kMaxFrames) return -1;
      Frames(1);
    }
    for (const Ptr<ChainJob>& j : jobs)
      if (j->State() != NPCActionStates::Completed) return -1;
    return frames;
  }

  Ward wardBig;
  std::vector<PatientController*> patients;
  std::vector<ActionManager*> managers;
  std::vector<Nurse*> nurses;
};

Scene* g_scene = nullptr;
bool g_built = false;
// Frames of the last round of each side.
int g_oursFrames = 0, g_chainFrames = 0;

template <int (Scene::*Round)()>
void RunRounds(benchmark::State& state, int& lastFrames) {
  if (!g_built) {
    state.SkipWithError("the ward was not built");
    return;
  }
  std::int64_t frames = 0;
  for (auto _ : state) {
    const int f = (g_scene->*Round)();
    if (f < 0) {
      state.SkipWithError("a round did not end");
      return;
    }
    frames += f;
    lastFrames = f;
  }
  if (g_faults != 0) state.SkipWithError("warnings or errors were logged");
  state.SetItemsProcessed(frames);  // frames per second
}

void Ours(benchmark::State& state) { RunRounds<&Scene::OursRound>(state, g_oursFrames); }
void Chains(benchmark::State& state) { RunRounds<&Scene::ChainsRound>(state, g_chainFrames); }

}  // namespace

int main(int argc, char** argv) {
  const platform::Log::Sink previous = platform::Log::SetSink(CountFaults);
  Scene scene;
  g_scene = &scene;
  g_built = scene.Build();
  if (!g_built) std::fprintf(stderr, "the ward was not built (%d warnings or errors)\n", g_faults);

  benchmark::RegisterBenchmark("Ours/Round", Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
  benchmark::RegisterBenchmark("Chains/Round", Chains)->Unit(benchmark::kMillisecond)->Iterations(3);
  std::vector<std::string> defaults = {"--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  if (g_built) {
    const double ours = reporter.Rate("Ours/Round");
    const double chains = reporter.Rate("Chains/Round");
    std::printf("\nMedians, %d nurses, %d nurse actions at %d beds, per 60 Hz frame:\n%-12s %12s %12s %10s\n",
                kNurses, kBeds * kPerBed, kBeds, "work", "ours us", "chains us", "ours/chains");
    if (ours > 0.0 && chains > 0.0)
      std::printf("%-12s %12.1f %12.1f %10.2f   (goal: within 1.30)\n", "Frame", 1e6 / ours, 1e6 / chains,
                  chains / ours);
    std::printf("frames per round: ours %d, chains %d\n", g_oursFrames, g_chainFrames);

    // Alternating rounds: the median ratio of the rounds' times.
    int bad = 0;
    long oursFrames = 0, chainFrames = 0;
    const auto count = [&bad](int frames, long& total) {
      if (frames < 0) ++bad;
      else total += frames;
    };
    const bench::Paired paired = bench::MeasurePaired([&] { count(scene.ChainsRound(), chainFrames); },
                                                      [&] { count(scene.OursRound(), oursFrames); }, 1, 9, 1);
    // Per frame: the rounds' time ratio over their frame ratio.
    const double perFrame = oursFrames > 0 ? paired.ratio * static_cast<double>(chainFrames) / oursFrames : 0.0;
    std::printf("paired, alternating rounds (median of 9): ours/chains per round %.2f, per frame %.2f "
                "(frames: ours %ld, chains %ld)%s\n",
                paired.ratio, perFrame, oursFrames, chainFrames, bad == 0 ? "" : "  [a round did not end]");
    if (perFrame > 0.0) bench::PrintGoal("care jobs frame", perFrame, 1.3);
  }
  if (g_faults != 0) std::fprintf(stderr, "%d warnings or errors were logged\n", g_faults);
  scene.End();
  platform::Log::SetSink(previous);
  return g_built && g_faults == 0 ? 0 : 1;
}
