// Navigation on the ten-room level (40 × 30 m, one door per room):
// - Path: NavMesh::CalculatePath against bare Detour on the same pairs of
//   points (findNearestPoly for both ends, findPath, findStraightPath);
// - Build: the whole mesh from its geometry, tile cache included;
// - Carve: a door-sized obstacle carved and removed again, tiles rebuilt;
// - Frame: one 60 Hz engine frame of 100 characters walking with agents and
//   animators (the navigation and animation phases included), against 100
//   bare path-corridor steps (findCorners, movePosition) per frame.
// The table at the end prints our time per unit of work against the bare one.

#include <benchmark/benchmark.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/PeerComparison.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/tests/TestLevels.h"

namespace {

using namespace platform;
using namespace platform::nav;
using platform::engine::Vector3;

// Both frame benchmarks use this count, so one frame means the same number of walkers on each
// side.
constexpr int kAgents = 100;

const std::shared_ptr<NavMeshData>& Level() {
  // Built on the first call and then shared by the path and frame benchmarks, which fetch it
  // before their timed loops. Ours_Carve builds a mesh of its own, because carving would change
  // this one for the others.
  static const auto level = NavMeshData::Build(navtest::TenRooms(), {});
  return level;
}

// Pairs of points in different rooms, spread over the level.
std::vector<std::pair<Vector3, Vector3>> Pairs() {
  std::vector<std::pair<Vector3, Vector3>> pairs;
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) {
      // Leaving out equal rooms gives 90 ordered pairs, each route in both directions.
      if (i == j) continue;
      // Each axis is shifted by a whole number from -2 to 2. For i = 1 and j = 2 both sums are 13,
      // 13 % 5 is 3, and the shift is 1 on x and z: added to the start, subtracted from the goal.
      const Vector3 jitter(static_cast<float>((i * 7 + j * 3) % 5) - 2.0f, 0.0f,
                           static_cast<float>((i * 3 + j * 5) % 5) - 2.0f);
      pairs.emplace_back(navtest::RoomCenter(i) + jitter, navtest::RoomCenter(j) - jitter);
    }
  }
  return pairs;
}

void Ours_Path(benchmark::State& state) {
  // CalculatePath takes no mesh, so the active one must be set here each time: Ours_Carve and
  // Ours_Frame leave none active when they end, and the order of runs is random.
  NavMesh::SetActive(Level());
  const auto pairs = Pairs();
  // One path object serves all iterations, as the fixed buffers do on the Detour side.
  NavMeshPath path;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& p = pairs[i++ % pairs.size()];
    benchmark::DoNotOptimize(NavMesh::CalculatePath(p.first, p.second, NavMesh::AllAreas, path));
  }
  state.SetItemsProcessed(state.iterations());
}

void Detour_Path(benchmark::State& state) {
  const auto& level = Level();
  // The query belongs to the level, which lives until the program ends, so it is not freed here.
  dtNavMeshQuery* q = level->Query();
  const auto pairs = Pairs();
  dtQueryFilter filter;
  // Detour takes these as half extents: the nearest polygon is sought up to 2 units away along
  // each axis.
  const float extents[3] = {2.0f, 2.0f, 2.0f};
  dtPolyRef polys[512];
  float straight[256 * 3];
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& p = pairs[i++ % pairs.size()];
    const float a[3] = {p.first.x, p.first.y, p.first.z};
    const float b[3] = {p.second.x, p.second.y, p.second.z};
    dtPolyRef ra = 0, rb = 0;
    float pa[3], pb[3];
    // Both ends are first fitted to the mesh. The path search needs the polygon references and the
    // points on those polygons, not the raw positions.
    q->findNearestPoly(a, extents, &filter, &ra, pa);
    q->findNearestPoly(b, extents, &filter, &rb, pb);
    int n = 0, ns = 0;
    // findPath yields the chain of polygons, and findStraightPath pulls it tight into corner
    // points. The limits 512 and 256 match the buffers above and must change with them.
    q->findPath(ra, rb, pa, pb, &filter, polys, &n, 512);
    q->findStraightPath(pa, pb, polys, n, straight, nullptr, nullptr, &ns, 256);
    benchmark::DoNotOptimize(ns);
  }
  state.SetItemsProcessed(state.iterations());
}

void Ours_Build(benchmark::State& state) {
  // The geometry is made before the loop, so that only the mesh build is timed.
  const NavGeometry geometry = navtest::TenRooms();
  for (auto _ : state) benchmark::DoNotOptimize(NavMeshData::Build(geometry, {}));
  state.SetItemsProcessed(state.iterations());
}

void Ours_Carve(benchmark::State& state) {
  engine::Engine::Reset();
  auto mesh = NavMeshData::Build(navtest::TenRooms(), {});
  NavMesh::SetActive(mesh);
  auto* go = engine::GameObject::Create("Trolley");
  // The object is lifted by 0.5, half the height of its box.
  go->GetTransform()->SetPosition(navtest::DoorCenter(1) + Vector3(0.0f, 0.5f, 0.1f));
  auto* o = go->AddComponent<NavMeshObstacle>();
  o->SetShape(NavMeshObstacleShape::Box);
  o->SetSize({1.6f, 1.0f, 0.8f});
  for (auto _ : state) {
    // Switching on and off in one iteration leaves the mesh uncarved for the next, so one item is
    // a carve plus its removal. No engine frame runs in between, so only work done within the two
    // calls is timed.
    o->SetCarving(true);
    o->SetCarving(false);
  }
  state.SetItemsProcessed(state.iterations());
  // Teardown reverses the setup: the engine's objects go first, while their mesh is still the
  // active one.
  engine::Engine::Reset();
  NavMesh::SetActive(nullptr);
}

// Two far rooms for agent k to walk between.
Vector3 Goal(int k, int leg) { return navtest::RoomCenter((k + leg * 3 + (leg % 2) * 5) % 10); }

void Ours_Frame(benchmark::State& state) {
  engine::Engine::Reset();
  NavMesh::SetActive(Level());
  const std::shared_ptr<const engine::AnimatorController> controller = engine::AnimatorController::ReadJson(
      R"({"name": "Walker", "parameters": [{"name": "Speed", "type": "Float"}],
          "layers": [{"name": "Base Layer", "states": [{"name": "Locomotion", "rootMotion": {"speed": "Speed"}}]}]})",
      "walker.json");
  std::vector<NavMeshAgent*> agents;
  std::vector<int> legs(kAgents, 0);
  for (int k = 0; k < kAgents; ++k) {
    auto* go = engine::GameObject::Create("Walker");
    // Ten walkers start in each room, 0.05 apart along x: walker 37 starts in room 7, shifted by
    // 0.15.
    go->GetTransform()->SetPosition(navtest::RoomCenter(k % 10) + Vector3(0.05f * static_cast<float>(k / 10), 0, 0));
    auto* agent = go->AddComponent<NavMeshAgent>();
    agent->SetSpeed(1.3f);
    // Leg 1 leads to room (k + 8) % 10 and leg 2 to (k + 6) % 10. Each further leg lies two room
    // numbers lower, modulo 10, so neighbouring legs never name the same room.
    agent->SetDestination(Goal(k, 1));
    auto* a = go->AddComponent<engine::Animator>();
    a->SetRuntimeAnimatorController(controller);
    agents.push_back(agent);
  }
  for (auto _ : state) {
    // One iteration is one frame for all walkers, so the rate counts frames, not walkers.
    engine::Engine::Step(1.0 / 60.0);
    for (int k = 0; k < kAgents; ++k) {
      // A remaining distance of exactly 0 counts as arrival. The new destination is set inside the
      // timed loop, so planning is part of the frame's cost, as it is in Detour_Frame.
      if (agents[static_cast<std::size_t>(k)]->remainingDistance() == 0.0f)
        agents[static_cast<std::size_t>(k)]->SetDestination(Goal(k, ++legs[static_cast<std::size_t>(k)]));
    }
  }
  state.SetItemsProcessed(state.iterations());
  engine::Engine::Reset();
  NavMesh::SetActive(nullptr);
}

void Detour_Frame(benchmark::State& state) {
  const auto& level = Level();
  dtNavMeshQuery* q = level->Query();
  dtQueryFilter filter;
  const float extents[3] = {2.0f, 2.0f, 2.0f};
  // A corridor owns its polygon buffer and is not copyable, so the vector holds pointers.
  std::vector<std::unique_ptr<dtPathCorridor>> corridors;
  std::vector<int> legs(kAgents, 0);
  dtPolyRef polys[256];
  // Plans from where the corridor stands now to the point on the mesh nearest the goal. All
  // walkers can share the one polys buffer because setCorridor copies the polygons, and the search
  // limit of 256 equals the size given to init.
  const auto plan = [&](dtPathCorridor& c, const Vector3& goal) {
    const float g[3] = {goal.x, goal.y, goal.z};
    dtPolyRef end = 0;
    float at[3];
    q->findNearestPoly(g, extents, &filter, &end, at);
    int n = 0;
    q->findPath(c.getFirstPoly(), end, c.getPos(), at, &filter, polys, &n, 256);
    c.setCorridor(at, polys, n);
  };
  for (int k = 0; k < kAgents; ++k) {
    auto c = std::make_unique<dtPathCorridor>();
    c->init(256);
    const Vector3 start = navtest::RoomCenter(k % 10) + Vector3(0.05f * static_cast<float>(k / 10), 0, 0);
    const float s[3] = {start.x, start.y, start.z};
    dtPolyRef ref = 0;
    float at[3];
    q->findNearestPoly(s, extents, &filter, &ref, at);
    // The order matters: init allocates the buffer, reset sets the first polygon and position, and
    // plan reads both as its start.
    c->reset(ref, at);
    plan(*c, Goal(k, 1));
    corridors.push_back(std::move(c));
  }
  // The same speed of 1.3 and the same 60 Hz as in Ours_Frame, about 0.0217 units per frame.
  const float step = 1.3f / 60.0f;
  for (auto _ : state) {
    for (int k = 0; k < kAgents; ++k) {
      dtPathCorridor& c = *corridors[static_cast<std::size_t>(k)];
      float corners[3 * 2];
      unsigned char flags[2];
      dtPolyRef refs[2];
      const int n = c.findCorners(corners, flags, refs, 2, q, &filter);
      // No corner left means that the walker has reached its target. It then spends this frame on
      // planning and does not move.
      if (n == 0) {
        plan(c, Goal(k, ++legs[static_cast<std::size_t>(k)]));
        continue;
      }
      // Steering aims at the nearest corner and measures in the ground plane only. The height is
      // left to movePosition, which fits the point to the mesh.
      float d[3] = {corners[0] - c.getPos()[0], 0.0f, corners[2] - c.getPos()[2]};
      const float len = std::sqrt(d[0] * d[0] + d[2] * d[2]);
      // Limits the move to one step. A corner 0.5 away gives t of about 0.043, while one 0.01 away
      // gives 1, so the walker lands on it without overshooting. A length of 0 also takes that
      // branch, so nothing is divided by zero.
      const float t = len > step ? step / len : 1.0f;
      const float next[3] = {c.getPos()[0] + d[0] * t, c.getPos()[1], c.getPos()[2] + d[2] * t};
      c.movePosition(next, q, &filter);
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// PrintTable builds its lookup names from "Ours_" or "Detour_" and the kind of work, so renaming
// one of these functions would drop its row.
BENCHMARK(Ours_Path);
BENCHMARK(Detour_Path);
BENCHMARK(Ours_Build)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Carve)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_Frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Detour_Frame)->Unit(benchmark::kMicrosecond);

// Prints our time per item against the bare one, and the absolute times that
// have targets of their own.
void PrintTable(const bench::RateReporter& r) {
  std::printf("\nMedians of the runs above:\n%-10s %14s %14s %8s\n", "work", "ours us", "bare us", "ours/bare");
  for (const char* name : {"Path", "Frame"}) {
    const double ours = r.Rate((std::string("Ours_") + name).c_str());
    const double bare = r.Rate((std::string("Detour_") + name).c_str());
    // Work without both rates gets no row, which also keeps zero out of the divisions below.
    if (ours <= 0.0 || bare <= 0.0) continue;
    // Rates are items per second, so 1e6 / rate is microseconds per item, and bare rate over our
    // rate is our time over the bare time. With 4000 frames/s against 8000 that is 250 us, 125 us
    // and 2.00.
    std::printf("%-10s %14.2f %14.2f %8.2f\n", name, 1e6 / ours, 1e6 / bare, bare / ours);
  }
  // Build and Carve have no bare counterpart, so just their own time is printed. The target is
  // plain text in microseconds, 200 ms here, and is not compared with the result.
  if (const double b = r.Rate("Ours_Build"); b > 0.0) std::printf("%-10s %14.0f (target under 200000)\n", "Build", 1e6 / b);
  if (const double c = r.Rate("Ours_Carve"); c > 0.0) std::printf("%-10s %14.1f (carve and remove)\n", "Carve", 1e6 / c);
  if (const double f = r.Rate("Ours_Frame"); f > 0.0)
    std::printf("%-10s %14.1f (100 characters per frame, target under 300)\n", "Frame", 1e6 / f);
  // The frame of 100 walkers against their bare corridor steps.
  if (const double ours = r.Rate("Ours_Frame"), bare = r.Rate("Detour_Frame"); ours > 0.0 && bare > 0.0)
    bench::PrintGoal("agents with animators", bare / ours, 2.0);
}

}  // namespace

int main(int argc, char** argv) {
  // Random interleaving mixes the repetitions of all benchmarks, so slow drift of the machine
  // spreads over both sides. It also means that no benchmark may count on what another left
  // behind.
  std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                                       "--benchmark_min_time=0.2", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The table reads the rates gathered by the reporter, so it has to come after the run.
  PrintTable(reporter);
  benchmark::Shutdown();
  return 0;
}
