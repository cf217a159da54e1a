#pragma once

// NavMeshData: one built navigation mesh with its polygons, query and tile
// cache.

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/nav/NavMeshBuildSettings.h"
#include "platform/nav/NavMeshPath.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;
class dtTileCache;

namespace platform::nav {

class NavGeometry;

// One built navigation mesh: the Detour polygons, a query over them and,
// for meshes built from geometry, the tile cache that keeps every tile's
// layers so that obstacles can carve into it and be removed again.
// Main thread only.
class NavMeshData {
public:
  ~NavMeshData();
  NavMeshData(const NavMeshData&) = delete;
  NavMeshData& operator=(const NavMeshData&) = delete;

  // Builds the mesh of geometry. A level whose tiles and polygons cannot be
  // told apart by Detour's 32-bit polygon references, an empty geometry or
  // settings out of range raise InvalidOperationException (the message says
  // which); a failure inside the build does too.
  static std::shared_ptr<NavMeshData> Build(const NavGeometry& geometry, const NavMeshBuildSettings& settings);
  // A mesh of one rectangle at height y, without tile cache (obstacles do
  // not carve it). For logic tests: every path across it is straight.
  static std::shared_ptr<NavMeshData> Rectangle(float minX, float minZ, float maxX, float maxZ, float y);

  // The path from one point to another over the polygons of the areas in
  // areaMask (bit N for area N; -1 for all). Both points are first taken to
  // the nearest point of the mesh within the query range. Answers true with
  // PathComplete when the path reaches the destination, true with
  // PathPartial when it ends at the reachable point nearest to it, and
  // false with PathInvalid (no corners) when either end is off the mesh.
  bool CalculatePath(const engine::Vector3& from, const engine::Vector3& to, int areaMask, NavMeshPath& path) const;
  // The point of the mesh nearest to point within maxDistance (a sphere),
  // on a polygon of the areas in areaMask; none when there is none.
  std::optional<NavMeshHit> SamplePosition(const engine::Vector3& point, float maxDistance, int areaMask) const;

  // Obstacles carve the tiles they touch. Add and remove take effect with
  // the next Refresh; they answer 0 (add) or false (remove) when the mesh
  // has no tile cache or its obstacle list is full.
  std::uint32_t AddCylinder(const engine::Vector3& bottomCenter, float radius, float height);
  std::uint32_t AddBox(const engine::Vector3& center, const engine::Vector3& halfExtents, float yawRadians);
  bool Remove(std::uint32_t obstacle);
  // Rebuilds every tile that waits for an obstacle change, before it
  // returns. Each rebuilt tile raises the revision.
  void Refresh();
  // Counts tile rebuilds; agents check their corridors when it moves.
  std::uint64_t Revision() const { return m_revision; }
  bool HasTileCache() const { return m_cache != nullptr; }

  const NavMeshBuildSettings& Settings() const { return m_settings; }
  // The Detour objects, for the agents and the benchmarks.
  dtNavMesh* Mesh() const { return m_mesh; }
  dtNavMeshQuery* Query() const { return m_query; }
  // The half extents of the path query range.
  const float* QueryExtents() const { return m_extents; }
  // A filter that passes the areas in areaMask.
  static void SetMask(dtQueryFilter& filter, int areaMask);

  // The polygons from a start polygon to the mesh point nearest to `to`
  // (within the query range): at most maxPolys of them in polys, the point
  // where the route ends, and whether that falls short of `to`. False when
  // `to` has no mesh near it or no route starts.
  struct Route {
    int count = 0;
    float end[3] = {0.0f, 0.0f, 0.0f};
    bool partial = false;
  };
  bool FindRoute(std::uint32_t startRef, const float* startPos, const engine::Vector3& to, const dtQueryFilter& filter,
                 std::uint32_t* polys, int maxPolys, Route& route) const;

  // The limits of one build, after it: tiles in the cache and the bits
  // Detour spends on tiles and polygons of its references.
  struct Layout {
    int tileSize = 0;
    int tilesX = 0, tilesZ = 0, layers = 0;
    int tileBits = 0, polyBits = 0;
  };
  const Layout& GetLayout() const { return m_layout; }

  // What the tile cache needs beside the mesh (detail/TileCacheParts.h).
  struct CacheParts;

private:
  NavMeshData();

  NavMeshBuildSettings m_settings;
  Layout m_layout;
  dtNavMesh* m_mesh = nullptr;
  dtNavMeshQuery* m_query = nullptr;
  dtTileCache* m_cache = nullptr;
  std::unique_ptr<CacheParts> m_parts;
  float m_extents[3] = {2.0f, 2.0f, 2.0f};
  std::uint64_t m_revision = 0;
  bool m_pending = false;
};

}  // namespace platform::nav
