#pragma once

// NavMesh: the running scene's navigation mesh and its queries, and a flat
// mesh for logic tests.

#include <memory>
#include <optional>

#include "platform/engine/Vector3.h"
#include "platform/nav/NavMeshBuildSettings.h"
#include "platform/nav/NavMeshData.h"
#include "platform/nav/NavMeshPath.h"

namespace platform::nav {

class NavGeometry;

// The navigation mesh of the running scene: one mesh at a time, which the
// agents walk on, the obstacles carve and the queries below search.
// Main thread only.
class NavMesh {
public:
  // The area mask of every area.
  static constexpr int AllAreas = -1;

  // Builds the mesh of geometry (NavMeshData::Build) and makes it current.
  static std::shared_ptr<NavMeshData> Build(const NavGeometry& geometry, const NavMeshBuildSettings& settings = {});
  // Makes a mesh current (null: none). Agents leave their paths and find
  // their place on the new mesh; carving obstacles move to it.
  static void SetActive(std::shared_ptr<NavMeshData> mesh);
  static const std::shared_ptr<NavMeshData>& Active();

  // NavMeshData::CalculatePath and SamplePosition on the current mesh;
  // without one, false with PathInvalid and none.
  static bool CalculatePath(const engine::Vector3& from, const engine::Vector3& to, int areaMask, NavMeshPath& path);
  static std::optional<NavMeshHit> SamplePosition(const engine::Vector3& point, float maxDistance, int areaMask);
};

// A flat navigation mesh for logic tests: one rectangle at height y, on
// which every path is a straight line, a destination just off the rectangle
// gives a partial path to its nearest edge point, and one beyond the query
// range (2 m) gives none. Create makes it the current mesh.
class FlatNavMesh {
public:
  static std::shared_ptr<NavMeshData> Create(float minX, float minZ, float maxX, float maxZ, float y = 0.0f);
};

}  // namespace platform::nav
