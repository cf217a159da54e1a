// Characters walking on the ten-room level (40 × 30 m):
// - Characters: one 60 Hz engine frame of 100 characters (path follower,
//   agent, animator with root motion, character and model) walking between
//   random points of the level, a new point on each arrival;
// - Corridors: the same walks as bare Detour path-corridor steps (straight
//   towards the next corner at walking speed, a new plan on arrival).
// The table at the end prints the frame times and their ratio.

#include <benchmark/benchmark.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "baselib/UniqueIDManager.h"
#include "bench/PeerComparison.h"
#include "characters/Character.h"
#include "characters/CharacterRandom.h"
#include "characters/PathfindingController.h"
#include "characters/StockJobs.h"
#include "characters/testing/CharacterContent.h"
#include "characters/testing/MoveContent.h"
#include "baselib/TimeManager.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/tests/TestLevels.h"

namespace {

using namespace platform;
using platform::engine::Vector3;
using platform::nav::NavMesh;
using platform::nav::NavMeshData;

constexpr int kCharacters = 100;
constexpr float kWalkingSpeed = 1.8f;  // a grown-up model's speed
// Both sides use this distance in metres: as the last argument of MoveToPoint and as the corridor
// walkers' own arrival test. Changing it for one side alone would make their legs differ in
// length.
constexpr float kArrival = 0.5f;

// The mesh is built on the first call and held by this static, so SetActive(nullptr) at the end of
// a run does not free it and later runs reuse it.
const std::shared_ptr<NavMeshData>& Level() {
  static const auto level = NavMeshData::Build(navtest::TenRooms(), {});
  return level;
}

// Random points on the level's floor, the same for both sides.
const std::vector<Vector3>& Points() {
  // Sampling needs an active mesh, and the lambda leaves none active when it is done. It runs on
  // the first call only, so a benchmark calls Points() before it activates the level for itself.
  static const std::vector<Vector3> points = [] {
    NavMesh::SetActive(Level());
    platform::Random random(20261227ull);
    std::vector<Vector3> found;
    // A candidate with no mesh within 0.5 m is thrown away and another drawn, so the loop ends
    // only once 512 hits are found. The hit's position is stored, not the candidate, which puts
    // every goal on the mesh.
    while (found.size() < 512) {
      const Vector3 p(random.Range(0.5f, 39.5f), 0.0f, random.Range(0.5f, 29.5f));
      if (auto hit = NavMesh::SamplePosition(p, 0.5f, NavMesh::AllAreas)) found.push_back(hit->position);
    }
    NavMesh::SetActive(nullptr);
    return found;
  }();
  return points;
}

// Walker k's n-th goal.
const Vector3& Goal(int k, int n) {
  const auto& points = Points();
  // Walker 2's goal 3 is point 2 * 37 + 3 * 11 = 107. With 512 points both odd factors share no
  // divisor with the count, so the 100 walkers start at different points and each passes through
  // all 512 before one repeats.
  return points[static_cast<std::size_t>(k * 37 + n * 11) % points.size()];
}

void Ours_Characters(benchmark::State& state) {
  engine::Engine::Reset();
  Points();  // sampled first: sampling switches the current mesh
  NavMesh::SetActive(Level());
  UniqueIDManager::ResetStatics();  // a fresh registry for every run
  UniqueIDManager::Instance();
  chartest::RegisterContent();
  characters::Random().Seed(7);
  const auto* character = engine::TemplateCatalogue::Load(chartest::kCharacterKey);
  const auto* model = engine::TemplateCatalogue::Load(chartest::ModelKey(AgeTypes::Grownup));
  std::vector<PathfindingController*> walkers;
  // legs[k] is the number of walker k's current goal, goal 0 being its start. The arrival
  // callbacks write into arrived by reference, so it has to outlive the walks.
  std::vector<int> legs(kCharacters, 0);
  std::vector<char> arrived(kCharacters, 0);
  for (int k = 0; k < kCharacters; ++k) {
    engine::GameObject* go = engine::Object::Instantiate(*character, Goal(k, 0), engine::Quaternion::Identity());
    go->GetComponent<Character>()->SetModel(engine::Object::Instantiate(*model, go->GetTransform()));
    walkers.push_back(go->GetComponent<PathfindingController>());
  }
  engine::Engine::Step(1.0 / 60.0);  // models adopted, agents placed
  const auto walk = [&](int k) {
    const std::size_t i = static_cast<std::size_t>(k);
    // The flag is cleared before the call, so an arrival reported during MoveToPoint itself would
    // not be lost. The callback captures i by value because it runs after this lambda has
    // returned.
    arrived[i] = 0;
    walkers[i]->MoveToPoint(Goal(k, ++legs[i]), [&arrived, i](engine::GameObject*) { arrived[i] = 1; }, kArrival);
  };
  for (int k = 0; k < kCharacters; ++k) walk(k);
  for (auto _ : state) {
    engine::Engine::Step(1.0 / 60.0);
    for (int k = 0; k < kCharacters; ++k) {
      // The callback only sets a flag; the next walk is ordered here, after the engine step, and
      // not from inside the walker's own update.
      if (arrived[static_cast<std::size_t>(k)]) walk(k);
    }
  }
  int legsWalked = 0;
  int stillOnFirst = 0;
  for (int n : legs) {
    // The goal a walker is still heading for is not a finished leg: a walker on goal 4 has walked
    // 3.
    legsWalked += n - 1;
    stillOnFirst += n == 1 ? 1 : 0;
  }
  state.counters["legs"] = legsWalked;
  state.counters["first_leg"] = stillOnFirst;
  // One item is one frame of all 100 characters, so main gets microseconds per frame as 1e6 /
  // rate.
  state.SetItemsProcessed(state.iterations());
  engine::Engine::Reset();
  NavMesh::SetActive(nullptr);
}

// The same 100 characters (walkers with the grown-up model), each an NPC
// that runs one IdleJob after another: walk to an idle place (no lock),
// occupy it, its begin action (none), a wait of 0 s, its end action,
// release, the character check; then the next place.
void Ours_IdleJobs(benchmark::State& state) {
  engine::Engine::Reset();
  Points();
  NavMesh::SetActive(Level());
  UniqueIDManager::ResetStatics();
  UniqueIDManager::Instance();
  chartest::RegisterMoveContent();
  characters::Random().Seed(7);
  // The checks report leftovers as log lines; they are not what is measured.
  const platform::Log::Sink previous = platform::Log::SetSink([](const platform::LogEntry&) {});
  engine::GameObject::Create("Clock")->AddComponent<TimeManager>();
  // places[i] stands at Points()[i], so the index formula used for the jobs below gives the same
  // goals as Goal().
  std::vector<MoveTarget*> places;
  for (const Vector3& p : Points()) {
    engine::GameObject* go = engine::GameObject::Create("Place");
    go->GetTransform()->SetPosition(p);
    auto* place = go->AddComponent<MoveTarget>();
    place->Begin = [] { return Ptr<NPCAction>(); };
    place->End = [] { return Ptr<NPCAction>(); };
    places.push_back(place);
  }
  const auto* model = engine::TemplateCatalogue::Load(chartest::ModelKey(AgeTypes::Grownup));
  std::vector<chartest::WalkerNPC*> npcs;
  std::vector<int> legs(kCharacters, 0);
  for (int k = 0; k < kCharacters; ++k) {
    engine::GameObject* go =
        UniqueIDManager::Instance()->Instantiate(chartest::kWalkerKey, Goal(k, 0), engine::Quaternion::Identity(), nullptr);
    auto* npc = go->GetComponent<chartest::WalkerNPC>();
    npc->SetModel(engine::Object::Instantiate(*model, go->GetTransform()));
    npc->StateMaschineRunning = true;
    npcs.push_back(npc);
  }
  engine::Engine::Step(1.0 / 60.0);
  const auto& points = Points();
  for (auto _ : state) {
    for (int k = 0; k < kCharacters; ++k) {
      auto* npc = npcs[static_cast<std::size_t>(k)];
      // An NPC gets a new job only when its queue is empty and no action is running, so jobs never
      // pile up. The counter is raised first, which makes the first job lead to goal 1, as in
      // Ours_Characters.
      if (npc->work.empty() && !npc->CurrentAction()) {
        const int n = ++legs[static_cast<std::size_t>(k)];
        npc->work.push_back(std::make_shared<IdleJob>(
            places[static_cast<std::size_t>(k * 37 + n * 11) % points.size()], "", 0));
      }
    }
    engine::Engine::Step(1.0 / 60.0);
  }
  int legsWalked = 0;
  // The last job handed to each NPC is left out, even if it ended in the final frame.
  for (int n : legs) legsWalked += n - 1;
  state.counters["legs"] = legsWalked;
  state.SetItemsProcessed(state.iterations());
  platform::Log::SetSink(previous);
  engine::Engine::Reset();
  NavMesh::SetActive(nullptr);
}

// One walk on a bare path corridor.
struct CorridorWalker {
  dtPathCorridor corridor;
  int leg = 0;
};

// This side uses the level's query directly and needs neither the engine nor an active mesh.
void Bare_Corridors(benchmark::State& state) {
  const auto& level = Level();
  dtNavMeshQuery* query = level->Query();
  const dtQueryFilter filter;
  const float extents[3] = {2.0f, 2.0f, 2.0f};
  // A scratch buffer shared by all plans, since setCorridor copies the path out of it. Its size,
  // findPath's limit and corridor.init must stay equal.
  std::vector<dtPolyRef> polys(256);
  std::vector<std::unique_ptr<CorridorWalker>> walkers;
  // Plans from the corridor's present polygon and position, so a walker goes on from where it
  // stands. The corridor must have been reset onto a polygon before the first plan.
  const auto planTo = [&](CorridorWalker& w, const Vector3& goal) {
    const float g[3] = {goal.x, goal.y, goal.z};
    dtPolyRef end = 0;
    float onMesh[3];
    query->findNearestPoly(g, extents, &filter, &end, onMesh);
    int count = 0;
    query->findPath(w.corridor.getFirstPoly(), end, w.corridor.getPos(), onMesh, &filter, polys.data(), &count, 256);
    w.corridor.setCorridor(onMesh, polys.data(), count);
  };
  for (int k = 0; k < kCharacters; ++k) {
    auto w = std::make_unique<CorridorWalker>();
    w->corridor.init(256);
    const Vector3& start = Goal(k, 0);
    const float s[3] = {start.x, start.y, start.z};
    dtPolyRef ref = 0;
    float onMesh[3];
    query->findNearestPoly(s, extents, &filter, &ref, onMesh);
    w->corridor.reset(ref, onMesh);
    planTo(*w, Goal(k, ++w->leg));
    walkers.push_back(std::move(w));
  }
  // 1.8 m/s at 60 frames per second gives 0.03 m per frame.
  const float step = kWalkingSpeed / 60.0f;
  for (auto _ : state) {
    for (int k = 0; k < kCharacters; ++k) {
      CorridorWalker& w = *walkers[static_cast<std::size_t>(k)];
      const float* at = w.corridor.getPos();
      const float* end = w.corridor.getTarget();
      // Distance is measured in the ground plane, without height. An arriving walker spends this
      // frame on planning and does not move.
      if (std::hypot(end[0] - at[0], end[2] - at[2]) < kArrival) {
        planTo(w, Goal(k, ++w.leg));
        continue;
      }
      float corner[3 * 2];
      unsigned char flags[2];
      dtPolyRef refs[2];
      // No corner ahead means there is nothing left to steer towards, so this also ends the leg
      // and counts as one. Of the two corners asked for, only the nearer one steers.
      if (w.corridor.findCorners(corner, flags, refs, 2, query, &filter) == 0) {
        planTo(w, Goal(k, ++w.leg));
        continue;
      }
      const float dx = corner[0] - at[0];
      const float dz = corner[2] - at[2];
      const float length = std::hypot(dx, dz);
      // A corner 1.2 m away gives t = 0.025, a step of 0.03 m. One 0.02 m away gives t = 1, which
      // lands on it without overshooting; the same branch avoids a division by zero at length 0.
      const float t = length > step ? step / length : 1.0f;
      const float next[3] = {at[0] + dx * t, at[1], at[2] + dz * t};
      // movePosition keeps the walker on the mesh and drops the polygons it has passed from the
      // corridor.
      w.corridor.movePosition(next, query, &filter);
    }
  }
  int legs = 0;
  for (const auto& w : walkers) legs += w->leg - 1;
  state.counters["legs"] = legs;
  state.SetItemsProcessed(state.iterations());
}

// main looks the rates up by these function names, so a renamed benchmark must be renamed there
// too.
BENCHMARK(Ours_Characters)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_IdleJobs)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_Corridors)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Random interleaving mixes the repetitions of the three benchmarks, so a change in machine load
  // does not fall on one of them alone.
  std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                                       "--benchmark_min_time=0.5", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ours = reporter.Rate("Ours_Characters");
  const double bare = reporter.Rate("Bare_Corridors");
  // Besides skipping the row when a rate is absent, the test keeps the divisions below away from
  // zero.
  if (ours > 0.0 && bare > 0.0) {
    std::printf("\nMedians, 100 walkers per 60 Hz frame:\n%-12s %12s %12s %10s\n", "work", "characters us",
                "corridors us", "ours/bare");
    // Rates are frames per second, so the ratio of times is the inverse ratio of rates: 2,000
    // against 20,000 frames per second is 500 us against 50 us, and bare / ours = 10.
    std::printf("%-12s %12.1f %12.1f %10.2f   (target: characters under 600 us)\n", "Frame", 1e6 / ours, 1e6 / bare,
                bare / ours);
    bench::PrintGoal("characters frame us", 1e6 / ours, 600.0);
  }
  const double jobs = reporter.Rate("Ours_IdleJobs");
  if (ours > 0.0 && jobs > 0.0) {
    // In this row the first time is the frame with jobs and the second the plain characters'
    // frame. Their difference is shared among the characters: 640 us against 500 us makes 1.4 us
    // each. Noise between the two runs goes straight into this figure.
    std::printf("%-12s %12.1f %12.1f %10.2f   (job layer per character: %.2f us; target: under 2 us)\n", "IdleJobs",
                1e6 / jobs, 1e6 / ours, ours / jobs, (1e6 / jobs - 1e6 / ours) / kCharacters);
    bench::PrintGoal("idle job layer us per character", (1e6 / jobs - 1e6 / ours) / kCharacters, 2.0);
  }
  benchmark::Shutdown();
  return 0;
}
