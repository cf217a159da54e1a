#pragma once

// NavMeshPath: a path over the navigation mesh with its status and corners,
// and a sampled nearest point.

#include <vector>

#include "platform/engine/Vector3.h"

namespace platform::nav {

// How far a calculated path gets: to the destination, to the reachable
// point nearest to it, or nowhere.
enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

// The name of a status ("PathComplete", "PathPartial", "PathInvalid").
const char* ToString(NavMeshPathStatus status);

// A path over the navigation mesh: its status and the corners of the
// straight line through the polygons, start and end included.
class NavMeshPath {
public:
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  std::vector<engine::Vector3> corners;

  void ClearCorners() {
    corners.clear();
    status = NavMeshPathStatus::PathInvalid;
  }
};

// The nearest point of the mesh that SamplePosition found.
struct NavMeshHit {
  engine::Vector3 position;
  float distance = 0.0f;  // from the sampled point
  int mask = 0;           // the area bit of the polygon found
};

}  // namespace platform::nav
