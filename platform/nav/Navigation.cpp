#include <algorithm>
#include <mutex>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/World.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/detail/Navigation.h"

namespace platform::nav {

namespace {

struct Lists {
  std::vector<NavMeshAgent*> agents;
  std::vector<NavMeshObstacle*> obstacles;
  std::shared_ptr<NavMeshData> active;
};

// Never destroyed: components that outlive it at exit still unregister.
Lists& State() {
  static Lists* lists = new Lists();
  return *lists;
}

void HookPhase() {
  static std::once_flag once;
  std::call_once(once, [] { engine::Engine::SetPhaseHandler(engine::Engine::Phase::Navigation, detail::RunNavigationPhase); });
}

template <class T>
void Erase(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

namespace detail {

void Register(NavMeshAgent* agent) {
  HookPhase();
  State().agents.push_back(agent);
}
void Unregister(NavMeshAgent* agent) { Erase(State().agents, agent); }
void Register(NavMeshObstacle* obstacle) {
  HookPhase();
  State().obstacles.push_back(obstacle);
}
void Unregister(NavMeshObstacle* obstacle) { Erase(State().obstacles, obstacle); }
const std::vector<NavMeshObstacle*>& Obstacles() { return State().obstacles; }

// Asks the memory early for what the step of the component at i reads,
// in three stages that each read only what an earlier stage asked for: the
// component itself (three steps ahead), its object (two), the object's
// transform (one). Hints only; a component not yet attached has no object.
template <class T>
void PrefetchAhead(const std::vector<T*>& list, std::size_t i) {
  if (i + 3 < list.size()) __builtin_prefetch(list[i + 3]);
  if (i + 2 < list.size()) __builtin_prefetch(list[i + 2]->GetGameObject());
  if (i + 1 < list.size())
    if (const engine::GameObject* go = list[i + 1]->GetGameObject()) __builtin_prefetch(go->GetTransform());
}

void RunNavigationPhase() {
  Lists& s = State();
  // Components made during the phase wait for the next frame.
  const std::size_t obstacles = s.obstacles.size();
  for (std::size_t i = 0; i < obstacles && i < s.obstacles.size(); ++i) {
    // The obstacles and their objects lie apart in memory.
    PrefetchAhead(s.obstacles, i);
    NavMeshObstacle* o = s.obstacles[i];
    engine::detail::World::Guard("the navigation phase", o, [o] { o->Sync(true, false); });
  }
  if (s.active != nullptr) s.active->Refresh();
  const float dt = engine::Time::DeltaTime();
  const std::size_t agents = s.agents.size();
  for (std::size_t i = 0; i < agents && i < s.agents.size(); ++i) {
    PrefetchAhead(s.agents, i);
    NavMeshAgent* a = s.agents[i];
    if (a->IsActiveAndEnabled() && !a->IsDestroyRequested()) {
      engine::detail::World::Guard("the navigation phase", a, [a, dt] { a->NavigationStep(dt); });
    } else {
      a->Sleep();
    }
  }
}

}  // namespace detail

std::shared_ptr<NavMeshData> NavMesh::Build(const NavGeometry& geometry, const NavMeshBuildSettings& settings) {
  auto mesh = NavMeshData::Build(geometry, settings);
  SetActive(mesh);
  return mesh;
}

void NavMesh::SetActive(std::shared_ptr<NavMeshData> mesh) {
  HookPhase();
  State().active = std::move(mesh);
  // Carving obstacles move their cuts over at once.
  for (NavMeshObstacle* o : State().obstacles) o->Sync(false, true);
}

const std::shared_ptr<NavMeshData>& NavMesh::Active() { return State().active; }

bool NavMesh::CalculatePath(const engine::Vector3& from, const engine::Vector3& to, int areaMask, NavMeshPath& path) {
  if (State().active == nullptr) {
    path.ClearCorners();
    return false;
  }
  return State().active->CalculatePath(from, to, areaMask, path);
}

std::optional<NavMeshHit> NavMesh::SamplePosition(const engine::Vector3& point, float maxDistance, int areaMask) {
  if (State().active == nullptr) return std::nullopt;
  return State().active->SamplePosition(point, maxDistance, areaMask);
}

std::shared_ptr<NavMeshData> FlatNavMesh::Create(float minX, float minZ, float maxX, float maxZ, float y) {
  auto mesh = NavMeshData::Rectangle(minX, minZ, maxX, maxZ, y);
  NavMesh::SetActive(mesh);
  return mesh;
}

}  // namespace platform::nav
