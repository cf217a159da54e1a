// The cost of one engine frame with 1,000 script components (each updated
// every frame) and 1,000 live routines (each resumed every frame), measured
// against a bare loop that makes the same 1,000 virtual Update calls and
// 1,000 coroutine resumes directly: the difference is the frame driver's own
// bookkeeping (phases, eligibility checks, wait checks). After the
// benchmarks, the two sides run in alternating bursts and the median ratio
// of their times is the goal line.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PeerComparison.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ScriptBehaviour.h"
#include "platform/engine/Time.h"

namespace {

using namespace platform::engine;

constexpr int kComponents = 1000;
constexpr int kRoutines = 1000;
constexpr double kFrame = 1.0 / 60.0;

// A component with a little work per frame and one routine of its own.
class Ticker : public ScriptBehaviour {
public:
  void Tick() { value += Time::DeltaTime(); }
  float value = 0.0f;
  int resumes = 0;

  Routine Loop() {
    for (;;) {
      co_yield nullptr;
      ++resumes;
    }
  }

protected:
  void Update() override { Tick(); }
};

// A routine that waits for engine time, so the scheduler checks a wait that
// is not over yet.
Routine Waiter(int& resumes) {
  for (;;) {
    co_yield WaitForSeconds(0.05);
    ++resumes;
  }
}

// Our side: the engine with the components and routines, every component
// started. Resets the engine when it goes.
struct EngineScene {
  explicit EngineScene(bool timed) {
    Engine::Reset();
    for (int i = 0; i < kComponents; ++i) {
      GameObject* go = GameObject::Create("Ticker");
      tickers.push_back(go->AddComponent<Ticker>());
    }
    for (int i = 0; i < kRoutines; ++i) {
      Ticker* owner = tickers[static_cast<std::size_t>(i % kComponents)];
      if (timed) {
        owner->StartCoroutine(Waiter(waits));
      } else {
        owner->StartCoroutine(owner->Loop());
      }
    }
    Engine::Step(0.0);  // Start every component
  }
  ~EngineScene() { Engine::Reset(); }
  EngineScene(const EngineScene&) = delete;
  EngineScene& operator=(const EngineScene&) = delete;

  void Frame() { Engine::Step(kFrame); }

  int waits = 0;
  std::vector<Ticker*> tickers;
};

void BM_EngineFrame(benchmark::State& state) {
  EngineScene scene(state.range(0) != 0);
  for (auto _ : state) scene.Frame();
  benchmark::DoNotOptimize(scene.waits);
  benchmark::DoNotOptimize(scene.tickers.front()->value);
  state.counters["components"] = kComponents;
  state.counters["routines"] = static_cast<double>(Engine::RunningRoutineCount());
}
BENCHMARK(BM_EngineFrame)->ArgName("timed_waits")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The peer: the same number of virtual calls and coroutine resumes, without
// the frame driver.
class BareComponent {
public:
  virtual ~BareComponent() = default;
  virtual void Update(float dt) { value += dt; }
  float value = 0.0f;
};

struct BareScene {
  BareScene() {
    for (int i = 0; i < kComponents; ++i) components.push_back(std::make_unique<BareComponent>());
    for (int i = 0; i < kRoutines; ++i) {
      routines.push_back([](int& n) -> Routine {
        for (;;) {
          co_yield nullptr;
          ++n;
        }
      }(resumes));
    }
  }

  void Frame() {
    for (auto& c : components) c->Update(1.0f / 60.0f);
    for (auto& r : routines) r.MoveNext();
  }

  std::vector<std::unique_ptr<BareComponent>> components;
  int resumes = 0;
  std::vector<Routine> routines;
};

void BM_BareCallsAndResumes(benchmark::State& state) {
  BareScene bare;
  for (auto _ : state) bare.Frame();
  benchmark::DoNotOptimize(bare.resumes);
  benchmark::DoNotOptimize(bare.components.front()->value);
}
BENCHMARK(BM_BareCallsAndResumes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // Both sides in alternating bursts of frames, so both see the same load.
  BareScene bare;
  EngineScene scene(false);
  const bench::Paired paired = bench::MeasurePaired([&] { bare.Frame(); }, [&] { scene.Frame(); }, 100, 41, 100);
  benchmark::DoNotOptimize(bare.resumes);
  std::printf("\n%d components and %d routines per frame, alternating bursts of 100 frames (median of 41)\n",
              kComponents, kRoutines);
  std::printf("%-32s %12.2f us\n%-32s %12.2f us\n%-32s %12.2f (goal 2.00)\n", "ours: the engine frame",
              1e6 / paired.secondRate, "peer: bare calls and resumes", 1e6 / paired.firstRate, "ours / peer",
              paired.ratio);
  bench::PrintGoal("engine frame", paired.ratio, 2.0);
  return 0;
}
