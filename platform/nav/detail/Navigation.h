#pragma once

// The registry of live agents and obstacles, and the navigation phase of each
// frame.

#include <vector>

namespace platform::nav {
class NavMeshAgent;
class NavMeshObstacle;
}  // namespace platform::nav

namespace platform::nav::detail {

// The live agents and obstacles in creation order; the navigation phase
// walks them. Adding the first one hooks the phase into the engine's frame.
void Register(NavMeshAgent* agent);
void Unregister(NavMeshAgent* agent);
void Register(NavMeshObstacle* obstacle);
void Unregister(NavMeshObstacle* obstacle);
const std::vector<NavMeshObstacle*>& Obstacles();

// The navigation phase: obstacles that moved are cut anew, the mesh
// rebuilds what waits, then every agent steps.
void RunNavigationPhase();

}  // namespace platform::nav::detail
