// The cost of one engine frame with 1,000 script components (each updated
// every frame) and 1,000 live routines (each resumed every frame), measured
// against a bare loop that makes the same 1,000 virtual Update calls and
// 1,000 coroutine resumes directly: the difference is the frame driver's own
// bookkeeping (phases, eligibility checks, wait checks).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ScriptBehaviour.h"
#include "platform/engine/Time.h"

namespace {

using namespace platform::engine;

constexpr int kComponents = 1000;
constexpr int kRoutines = 1000;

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

void BM_EngineFrame(benchmark::State& state) {
  Engine::Reset();
  const bool timed = state.range(0) != 0;
  int waits = 0;
  std::vector<Ticker*> tickers;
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
  for (auto _ : state) Engine::Step(1.0 / 60.0);
  benchmark::DoNotOptimize(waits);
  benchmark::DoNotOptimize(tickers.front()->value);
  state.counters["components"] = kComponents;
  state.counters["routines"] = static_cast<double>(Engine::RunningRoutineCount());
  Engine::Reset();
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

void BM_BareCallsAndResumes(benchmark::State& state) {
  std::vector<std::unique_ptr<BareComponent>> components;
  for (int i = 0; i < kComponents; ++i) components.push_back(std::make_unique<BareComponent>());
  int resumes = 0;
  std::vector<Routine> routines;
  for (int i = 0; i < kRoutines; ++i) {
    routines.push_back([](int& n) -> Routine {
      for (;;) {
        co_yield nullptr;
        ++n;
      }
    }(resumes));
  }
  for (auto _ : state) {
    for (auto& c : components) c->Update(1.0f / 60.0f);
    for (auto& r : routines) r.MoveNext();
  }
  benchmark::DoNotOptimize(resumes);
  benchmark::DoNotOptimize(components.front()->value);
}
BENCHMARK(BM_BareCallsAndResumes)->Unit(benchmark::kMicrosecond);

}  // namespace
