/*
 * Answers path and nearest-point queries on a finished navigation mesh, makes a flat one-polygon
 * mesh, and carves obstacles into a mesh that has a tile cache. A path query snaps both ends to
 * the mesh, searches a chain of polygons and then pulls it straight into corners. Adding or
 * removing an obstacle only queues the change and marks it pending; the polygons change when
 * Refresh runs, which also raises the revision. A flat mesh has no tile cache, so the obstacle
 * calls do nothing on it.
 */
#include "platform/nav/NavMeshData.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourTileCache.h>

#include <cmath>
#include <cstring>

#include "platform/core/Exception.h"
#include "platform/nav/detail/TileCacheParts.h"

namespace platform::nav {

using engine::Vector3;

namespace {

// A longer route is cut to this many polygons; it then ends short of the target's polygon and
// FindRoute reports it as partial.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
// How near (across) the end of a path must come to the asked destination
// to count as reaching it.
constexpr float kReachTolerance = 0.05f;

// Distance in the ground plane, without height, so a target floating above the floor can still
// count as reached.
float Across(const float* a, const Vector3& b) {
  const float dx = a[0] - b.x;
  const float dz = a[2] - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

NavMeshData::NavMeshData() = default;

// The cache goes first, while the allocator and store it was given still exist, and the query
// before the mesh it reads. The free functions accept null, so a half-built mesh can be destroyed
// too.
NavMeshData::~NavMeshData() {
  dtFreeTileCache(m_cache);
  dtFreeNavMeshQuery(m_query);
  dtFreeNavMesh(m_mesh);
}

void NavMeshData::SetMask(dtQueryFilter& filter, int areaMask) {
  // Detour's polygon flags are 16 bits, one per area here. A mask of -1 becomes 0xffff and admits
  // any flagged polygon, 5 admits bits 0 and 2, and 0 admits nothing.
  filter.setIncludeFlags(static_cast<unsigned short>(static_cast<unsigned>(areaMask) & 0xffffu));
  filter.setExcludeFlags(0);
}

std::shared_ptr<NavMeshData> NavMeshData::Rectangle(float minX, float minZ, float maxX, float maxZ, float y) {
  // Written as a negation so that NaN, infinite, empty and reversed rectangles are refused
  // together.
  if (!(std::isfinite(minX) && std::isfinite(minZ) && std::isfinite(maxX) && std::isfinite(maxZ) && std::isfinite(y)) ||
      !(minX < maxX && minZ < maxZ))
    throw InvalidOperationException("A flat navigation mesh needs a rectangle of positive size.");
  // Vertices are 16-bit multiples of this step, so it grows with the rectangle: 100 m uses 0.01 m
  // and 10000 steps, 1200 m uses 0.02 m and 60000 steps, still under 65535.
  const float cs = std::max(0.01f, std::max(maxX - minX, maxZ - minZ) / 60000.0f);
  const auto q = [cs](float v) { return static_cast<unsigned short>(std::lround(v / cs)); };
  const unsigned short verts[12] = {0, 0, 0, 0, 0, q(maxZ - minZ), q(maxX - minX), 0, q(maxZ - minZ),
                                    q(maxX - minX), 0, 0};
  // Six vertex slots followed by six neighbour slots. 0xffff marks an unused vertex and an edge
  // with no neighbour, so the rectangle's sides are closed borders.
  unsigned short polys[12];
  std::fill(std::begin(polys), std::end(polys), 0xffff);
  for (unsigned short i = 0; i < 4; ++i) polys[i] = i;
  // Flag 1 is the bit of area 0, in line with the 1 << area that SamplePosition reports.
  const unsigned short flags[1] = {1};
  const unsigned char areas[1] = {0};

  dtNavMeshCreateParams p;
  // Zero means absent for what is not set below, such as the detail mesh and off-mesh links.
  std::memset(&p, 0, sizeof p);
  p.verts = verts;
  p.vertCount = 4;
  p.polys = polys;
  p.polyFlags = flags;
  p.polyAreas = areas;
  p.polyCount = 1;
  p.nvp = 6;
  p.bmin[0] = minX;
  p.bmin[1] = y;
  p.bmin[2] = minZ;
  p.bmax[0] = maxX;
  p.bmax[1] = y + 0.01f;
  p.bmax[2] = maxZ;
  p.walkableHeight = 2.0f;
  p.walkableRadius = 0.0f;
  p.walkableClimb = 0.3f;
  p.cs = cs;
  p.ch = 0.01f;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) throw InvalidOperationException("The flat navigation mesh could not be made.");

  std::shared_ptr<NavMeshData> result(new NavMeshData());
  result->m_mesh = dtAllocNavMesh();
  if (result->m_mesh == nullptr || dtStatusFailed(result->m_mesh->init(data, size, DT_TILE_FREE_DATA))) {
    // The mesh frees the data only after accepting it, so a refused buffer is released here.
    dtFree(data);
    throw InvalidOperationException("The flat navigation mesh could not be made.");
  }
  result->m_query = dtAllocNavMeshQuery();
  if (result->m_query == nullptr || dtStatusFailed(result->m_query->init(result->m_mesh, 2048)))
    throw InvalidOperationException("The flat navigation mesh could not be queried.");
  result->m_settings.agentRadius = 0.0f;
  result->m_extents[0] = result->m_extents[2] = result->m_settings.queryRangeAcross;
  result->m_extents[1] = result->m_settings.queryRangeUp;
  result->m_layout = Layout{0, 1, 1, 1, 0, 0};
  return result;
}

// FindRoute passes std::uint32_t references straight to Detour, which only works while dtPolyRef
// has that size.
static_assert(sizeof(dtPolyRef) == sizeof(std::uint32_t), "the build assumes Detour's 32-bit polygon references");

// Expects a start already snapped to the mesh and writes the polygon chain into the caller's
// array. False means an end has no mesh near it or the search failed; a route that stops short is
// still true, with partial set.
bool NavMeshData::FindRoute(std::uint32_t startRef, const float* startPos, const Vector3& to, const dtQueryFilter& filter,
                            std::uint32_t* polys, int maxPolys, Route& route) const {
  const float end[3] = {to.x, to.y, to.z};
  dtPolyRef endRef = 0;
  m_query->findNearestPoly(end, m_extents, &filter, &endRef, route.end);
  if (endRef == 0 || startRef == 0) return false;
  const dtStatus found = m_query->findPath(startRef, endRef, startPos, route.end, &filter, polys, &route.count, maxPolys);
  if (dtStatusFailed(found) || route.count == 0) return false;
  const bool shortOfEnd = polys[route.count - 1] != endRef;
  // A route that stops short ends at the nearest point of its last polygon.
  if (shortOfEnd) m_query->closestPointOnPoly(polys[route.count - 1], end, route.end, nullptr);
  // The snapped end counts as well: a target 0.5 m outside the floor's edge gives a full chain of
  // polygons but a partial route, while one 1 m above the floor can be complete.
  route.partial = dtStatusDetail(found, DT_PARTIAL_RESULT) || shortOfEnd || Across(route.end, to) > kReachTolerance;
  return true;
}

bool NavMeshData::CalculatePath(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path) const {
  // Cleared before anything can fail, so a false return leaves an empty, invalid path and no
  // corners of an earlier one.
  path.corners.clear();
  path.status = NavMeshPathStatus::PathInvalid;
  dtQueryFilter filter;
  SetMask(filter, areaMask);
  const float start[3] = {from.x, from.y, from.z};
  dtPolyRef startRef = 0;
  float startPos[3];
  m_query->findNearestPoly(start, m_extents, &filter, &startRef, startPos);
  dtPolyRef polys[kMaxPathPolys];
  Route route;
  if (!FindRoute(startRef, startPos, to, filter, polys, kMaxPathPolys, route)) return false;

  float straight[kMaxCorners * 3];
  int corners = 0;
  // Reduces the polygon chain to the points where the walk turns, with the start and the end
  // included.
  m_query->findStraightPath(startPos, route.end, polys, route.count, straight, nullptr, nullptr, &corners, kMaxCorners);
  if (corners == 0) return false;
  path.corners.reserve(static_cast<std::size_t>(corners));
  for (int i = 0; i < corners; ++i) path.corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
  path.status = route.partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
  return true;
}

const char* ToString(NavMeshPathStatus status) {
  switch (status) {
    case NavMeshPathStatus::PathComplete: return "PathComplete";
    case NavMeshPathStatus::PathPartial: return "PathPartial";
    case NavMeshPathStatus::PathInvalid: return "PathInvalid";
  }
  // Reached only by a value outside the enumerators, such as a bad cast.
  return "PathInvalid";
}

std::optional<NavMeshHit> NavMeshData::SamplePosition(const Vector3& point, float maxDistance, int areaMask) const {
  // The negated comparison also turns away a NaN distance.
  if (!(maxDistance >= 0.0f) || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
    return std::nullopt;
  dtQueryFilter filter;
  SetMask(filter, areaMask);
  // Keeps the search box finite when the caller passes infinity as the distance.
  const float range = std::min(maxDistance, 1000.0f);
  const float center[3] = {point.x, point.y, point.z};
  const float extents[3] = {range, range, range};
  dtPolyRef ref = 0;
  float nearest[3];
  m_query->findNearestPoly(center, extents, &filter, &ref, nearest);
  if (ref == 0) return std::nullopt;
  NavMeshHit hit;
  hit.position = Vector3(nearest[0], nearest[1], nearest[2]);
  hit.distance = Vector3::Distance(hit.position, point);
  // The search covers a box, whose corners lie beyond the asked distance: at a range of 1 m they
  // are about 1.73 m away.
  if (hit.distance > maxDistance) return std::nullopt;
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  // The unchecked lookup is valid because the reference has just come from a query on this mesh.
  m_mesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
  hit.mask = 1 << poly->getArea();
  return hit;
}

std::uint32_t NavMeshData::AddCylinder(const Vector3& bottomCenter, float radius, float height) {
  if (m_cache == nullptr) return 0;
  // Carving keeps agents a radius away from the obstacle, as from walls.
  const float pos[3] = {bottomCenter.x, bottomCenter.y, bottomCenter.z};
  dtObstacleRef ref = 0;
  dtStatus s = m_cache->addObstacle(pos, radius + m_settings.agentRadius, height, &ref);
  // The cache's request queue is full. Refresh works it off, and one retry follows; queued
  // requests have set m_pending, so Refresh does not return early.
  if (dtStatusDetail(s, DT_BUFFER_TOO_SMALL)) {
    Refresh();
    s = m_cache->addObstacle(pos, radius + m_settings.agentRadius, height, &ref);
  }
  if (dtStatusFailed(s)) return 0;
  m_pending = true;
  return ref;
}

std::uint32_t NavMeshData::AddBox(const Vector3& center, const Vector3& halfExtents, float yawRadians) {
  if (m_cache == nullptr) return 0;
  const float c[3] = {center.x, center.y, center.z};
  // Widened across only, by the agent's radius: half extents of 1 and 0.5 m with a 0.3 m radius
  // become 1.3 and 0.8 m.
  const float h[3] = {halfExtents.x + m_settings.agentRadius, halfExtents.y, halfExtents.z + m_settings.agentRadius};
  dtObstacleRef ref = 0;
  dtStatus s = m_cache->addBoxObstacle(c, h, yawRadians, &ref);
  if (dtStatusDetail(s, DT_BUFFER_TOO_SMALL)) {
    Refresh();
    s = m_cache->addBoxObstacle(c, h, yawRadians, &ref);
  }
  if (dtStatusFailed(s)) return 0;
  m_pending = true;
  return ref;
}

// Takes a reference from AddCylinder or AddBox; 0, their failure value, is refused. True means the
// removal is queued, and the floor returns with the next Refresh.
bool NavMeshData::Remove(std::uint32_t obstacle) {
  if (m_cache == nullptr || obstacle == 0) return false;
  dtStatus s = m_cache->removeObstacle(obstacle);
  if (dtStatusDetail(s, DT_BUFFER_TOO_SMALL)) {
    Refresh();
    s = m_cache->removeObstacle(obstacle);
  }
  if (dtStatusFailed(s)) return false;
  m_pending = true;
  return true;
}

// Applies the queued changes in one batch, so several obstacles added in a row cost one revision.
void NavMeshData::Refresh() {
  if (m_cache == nullptr || !m_pending) return;
  m_pending = false;
  bool upToDate = false;
  // The cache rebuilds one tile per update; the bound only guards against a
  // cache that keeps failing.
  for (int i = 0; i < 100000 && !upToDate; ++i) {
    if (dtStatusFailed(m_cache->update(0.0f, m_mesh, &upToDate))) break;
  }
  // Raised even if an update failed, since some tiles may already have been replaced and older
  // polygon references may no longer hold.
  ++m_revision;
}

}  // namespace platform::nav
