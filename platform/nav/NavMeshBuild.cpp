// Building a navigation mesh from geometry: every tile of the level is
// voxelised on its own into floor layers, the layers go into the tile cache,
// and the cache makes the Detour polygons of each tile.

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMeshData.h"
#include "platform/nav/detail/TileCacheParts.h"

namespace platform::nav {

namespace {

// Detour's references are 32 bits: salt, tile and polygon. It needs at
// least ten bits of salt, which leaves 22 for tile and polygon.
constexpr int kRefBits = 22;

// The smallest number of bits that can tell count values apart: 1 needs 0 bits, 512 needs 9 and
// 513 needs 10.
int BitsFor(long long count) {
  int bits = 0;
  while ((1LL << bits) < count) ++bits;
  return bits;
}

// One floor layer of a tile, packed by dtBuildTileCacheLayer. The data comes from Detour's
// allocator, so it must go back through dtFree.
struct Layer {
  unsigned char* data = nullptr;
  int size = 0;
};

// Owns the layers until the tile cache takes them.
struct Layers {
  std::vector<Layer> all;
  ~Layers() { Clear(); }
  void Clear() {
    // dtFree ignores null, so a layer whose data was handed to the tile cache and set to null is
    // not freed twice.
    for (Layer& l : all) dtFree(l.data);
    all.clear();
  }
};

// The level's bounds in metres and its division into square tiles. width, height, tileSize and
// border count cells; the border is voxelised around each tile in addition to tileSize.
struct Grid {
  float bmin[3];
  float bmax[3];
  int width = 0;
  int height = 0;
  int tileSize = 0;
  int border = 0;
  int tilesX = 0;
  int tilesZ = 0;
};

// Voxelises one tile and appends its floor layers. False on a failure.
bool RasterizeTile(rcContext& ctx, const NavGeometry& geo, const std::vector<float>& triBounds,
                   const NavMeshBuildSettings& s, const Grid& grid, int tx, int tz,
                   NavMeshData::CacheParts& parts, Layers& out, int& layersHere) {
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlope;
  // Clearance and radius round up and climb rounds down, so rounding stays on the strict side:
  // with 0.1 m cells, 1.75 m of height becomes 18 cells, while 0.35 m of climb becomes 3.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.tileSize = grid.tileSize;
  cfg.borderSize = grid.border;
  cfg.width = grid.tileSize + grid.border * 2;
  cfg.height = cfg.width;
  const float tileWorld = static_cast<float>(grid.tileSize) * s.cellSize;
  // The box is the tile plus its border on each side. With 48 cells of 0.1 m and a border of 6,
  // tile 1 spans 4.2 m to 10.2 m from the grid's origin, which is the 60 cells of cfg.width.
  cfg.bmin[0] = grid.bmin[0] + static_cast<float>(tx) * tileWorld - static_cast<float>(grid.border) * s.cellSize;
  cfg.bmin[1] = grid.bmin[1];
  cfg.bmin[2] = grid.bmin[2] + static_cast<float>(tz) * tileWorld - static_cast<float>(grid.border) * s.cellSize;
  cfg.bmax[0] = grid.bmin[0] + static_cast<float>(tx + 1) * tileWorld + static_cast<float>(grid.border) * s.cellSize;
  cfg.bmax[1] = grid.bmax[1];
  cfg.bmax[2] = grid.bmin[2] + static_cast<float>(tz + 1) * tileWorld + static_cast<float>(grid.border) * s.cellSize;

  // The triangles that reach into this tile.
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  const auto& all = geo.Triangles();
  for (std::size_t t = 0; t < geo.TriangleCount(); ++t) {
    const float* b = &triBounds[t * 4];
    // An overlap test across only, on the bounds laid out as x min, z min, x max, z max. Triangles
    // in the border count too, since walls there must shrink the floor inside the tile.
    if (b[0] > cfg.bmax[0] || b[2] < cfg.bmin[0] || b[1] > cfg.bmax[2] || b[3] < cfg.bmin[2]) continue;
    tris.insert(tris.end(), {all[t * 3], all[t * 3 + 1], all[t * 3 + 2]});
    const std::uint8_t a = geo.Areas()[t];
    // Recast reads area 0 as not walkable, so walkable areas move up by one: area 0 is voxelised
    // as 1.
    areas.push_back(a == NavGeometry::NotWalkable ? RC_NULL_AREA : static_cast<unsigned char>(a + 1));
  }
  layersHere = 0;
  // A tile without triangles is a success with no layers, not a failure; Build only objects when
  // no tile at all has floor.
  if (tris.empty()) return true;
  const int nt = static_cast<int>(areas.size());
  const int nv = static_cast<int>(geo.VertexCount());
  const float* verts = geo.Vertices().data();

  struct Owned {
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcHeightfieldLayerSet* lset = rcAllocHeightfieldLayerSet();
    // Runs on each return below, so a failing step leaks nothing. The free functions accept null,
    // which covers an allocation that failed.
    ~Owned() {
      rcFreeHeightField(solid);
      rcFreeCompactHeightfield(chf);
      rcFreeHeightfieldLayerSet(lset);
    }
  } o;
  if (o.solid == nullptr || o.chf == nullptr || o.lset == nullptr) return false;
  if (!rcCreateHeightfield(&ctx, *o.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return false;
  // Floor that is too steep is no floor; it still blocks.
  std::vector<unsigned char> steep(areas.size(), RC_WALKABLE_AREA);
  // Recast clears the entries of steep triangles in this separate array, and the loop carries only
  // those over, so the other triangles keep their area types.
  rcClearUnwalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, tris.data(), nt, steep.data());
  for (std::size_t i = 0; i < areas.size(); ++i) {
    if (steep[i] == RC_NULL_AREA) areas[i] = RC_NULL_AREA;
  }
  if (!rcRasterizeTriangles(&ctx, verts, nv, tris.data(), areas.data(), nt, *o.solid, cfg.walkableClimb)) return false;
  // This filter makes low steps within the climb walkable again, so it has to run before the next
  // two; run later, it could bring back ledges and low-ceilinged floor they had removed.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *o.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *o.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *o.solid);
  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *o.solid, *o.chf)) return false;
  // Pulls the floor back from walls and edges by the agent's radius, so that paths can treat the
  // agent as a point.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *o.chf)) return false;
  // Splits floors lying above each other into separate layers and cuts the border off again, so a
  // layer is tileSize cells wide.
  if (!rcBuildHeightfieldLayers(&ctx, *o.chf, cfg.borderSize, cfg.walkableHeight, *o.lset)) return false;

  for (int i = 0; i < o.lset->nlayers; ++i) {
    const rcHeightfieldLayer& layer = o.lset->layers[i];
    dtTileCacheLayerHeader header{};
    header.magic = DT_TILECACHE_MAGIC;
    header.version = DT_TILECACHE_VERSION;
    header.tx = tx;
    // Detour's tile y is the level's z. Layers of the same tile share tx and ty and differ only in
    // tlayer.
    header.ty = tz;
    header.tlayer = i;
    std::copy(layer.bmin, layer.bmin + 3, header.bmin);
    std::copy(layer.bmax, layer.bmax + 3, header.bmax);
    // The header keeps cell counts in bytes; this fits because Build allows no tile larger than
    // 200 cells.
    header.width = static_cast<unsigned char>(layer.width);
    header.height = static_cast<unsigned char>(layer.height);
    header.minx = static_cast<unsigned char>(layer.minx);
    header.maxx = static_cast<unsigned char>(layer.maxx);
    header.miny = static_cast<unsigned char>(layer.miny);
    header.maxy = static_cast<unsigned char>(layer.maxy);
    header.hmin = static_cast<unsigned short>(layer.hmin);
    header.hmax = static_cast<unsigned short>(layer.hmax);
    Layer built;
    if (dtStatusFailed(dtBuildTileCacheLayer(&parts.store, &header, layer.heights, layer.areas, layer.cons,
                                             &built.data, &built.size)))
      return false;
    // From here the caller's Layers owns the buffer and frees it if a later tile fails.
    out.all.push_back(built);
  }
  layersHere = o.lset->nlayers;
  return true;
}

void Check(bool ok, const char* what) {
  if (!ok) throw InvalidOperationException(std::string("The navigation mesh cannot be built: ") + what);
}

}  // namespace

// Works in three stages: find a tile size whose references fit, voxelising as it goes; set up the
// tile cache and the mesh with the same origin and tile size; then hand over the layers and build
// the polygons. A failed Check throws, and result and layers release what was made so far.
std::shared_ptr<NavMeshData> NavMeshData::Build(const NavGeometry& geometry, const NavMeshBuildSettings& s) {
  Check(!geometry.Empty(), "the geometry has no triangles.");
  // The ranges are written as conditions that must hold, so a NaN setting fails them as well.
  Check(s.cellSize >= 0.01f && s.cellSize <= 10.0f && s.cellHeight >= 0.01f && s.cellHeight <= 10.0f,
        "cell sizes must lie between 0.01 and 10 m.");
  Check(s.agentRadius >= 0.0f && s.agentRadius <= 10.0f && s.agentHeight > 0.0f && s.agentHeight <= 20.0f &&
            s.agentClimb >= 0.0f && s.agentClimb <= 10.0f && s.maxSlope >= 0.0f && s.maxSlope < 90.0f,
        "the agent's sizes are out of range.");
  Check(s.maxObstacles >= 1 && s.maxObstacles <= 4096, "obstacles must be 1 to 4096.");
  Check(s.tileSize == 0 || (s.tileSize >= 16 && s.tileSize <= 200), "tiles must be 16 to 200 cells.");
  Check(s.queryRangeAcross > 0.0f && s.queryRangeUp > 0.0f, "the query range must be positive.");

  Grid grid;
  geometry.Bounds(grid.bmin, grid.bmax);
  // Leaves an agent's height of room above the highest point of the geometry.
  grid.bmax[1] += s.agentHeight;
  rcCalcGridSize(grid.bmin, grid.bmax, s.cellSize, &grid.width, &grid.height);
  const int radiusCells = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  // The border must be wider than the erosion, or floor near a tile's edge would miss walls just
  // beyond it and neighbouring tiles would not match. A 0.35 m radius with 0.1 m cells gives 4 + 3
  // = 7 cells.
  grid.border = radiusCells + 3;

  // The bounds of each triangle across (x min, z min, x max, z max).
  std::vector<float> triBounds(geometry.TriangleCount() * 4);
  const auto& v = geometry.Vertices();
  const auto& t = geometry.Triangles();
  // Worked out once here, because RasterizeTile scans the bounds of all triangles for each tile
  // and each size tried.
  for (std::size_t i = 0; i < geometry.TriangleCount(); ++i) {
    float* b = &triBounds[i * 4];
    b[0] = b[1] = 1e30f;
    b[2] = b[3] = -1e30f;
    for (int k = 0; k < 3; ++k) {
      const float* p = &v[static_cast<std::size_t>(t[i * 3 + static_cast<std::size_t>(k)]) * 3];
      b[0] = std::min(b[0], p[0]);
      b[1] = std::min(b[1], p[2]);
      b[2] = std::max(b[2], p[0]);
      b[3] = std::max(b[3], p[2]);
    }
  }

  std::shared_ptr<NavMeshData> result(new NavMeshData());
  result->m_settings = s;
  // Needed before the first tile, as the layers are packed with its store. The cache is later
  // given pointers into it, so it must outlive the cache.
  result->m_parts = std::make_unique<CacheParts>();
  rcContext ctx(false);

  // Larger tiles spend fewer reference bits on tiles; the first size whose
  // layout fits is taken (or the one asked for).
  const int candidates[] = {48, 64, 96, 128, 160, 200};
  Layers layers;
  Layout layout;
  bool fits = false;
  std::string refusal;
  for (int size : candidates) {
    // An asked size is tried once: the loop then ends either with a fit or at one of the breaks
    // after a refusal.
    if (s.tileSize != 0) size = s.tileSize;
    grid.tileSize = size;
    // Rounds up so that a last, partly filled tile is kept: 100 cells in tiles of 48 give 3 tiles.
    grid.tilesX = (grid.width + size - 1) / size;
    grid.tilesZ = (grid.height + size - 1) / size;
    const long long tiles = static_cast<long long>(grid.tilesX) * grid.tilesZ;
    // A tile layer of n cells makes at most 2n polygons: each has at least
    // half a cell of area.
    const long long side = size + 2LL * grid.border;
    layout.tileSize = size;
    layout.tilesX = grid.tilesX;
    layout.tilesZ = grid.tilesZ;
    // With 48 cells and a border of 6 the side is 60, so 7200 polygons need 13 bits, leaving 9
    // bits or 512 tile layers.
    layout.polyBits = BitsFor(2 * side * side);
    // Every tile of the grid holding one layer is the least a level needs.
    if (BitsFor(tiles) + layout.polyBits > kRefBits) {
      refusal = std::to_string(tiles) + " tiles of " + std::to_string(size) + " cells need " +
                std::to_string(BitsFor(tiles) + layout.polyBits) + " bits of the polygon reference, 22 are free";
      if (s.tileSize != 0) break;
      continue;
    }
    // Layers of a size that did not fit must go, or tiles of two sizes would end up in one cache.
    layers.Clear();
    int maxLayers = 0;
    for (int z = 0; z < grid.tilesZ; ++z) {
      for (int x = 0; x < grid.tilesX; ++x) {
        int here = 0;
        Check(RasterizeTile(ctx, geometry, triBounds, s, grid, x, z, *result->m_parts, layers, here),
              "voxelising a tile failed.");
        maxLayers = std::max(maxLayers, here);
      }
    }
    Check(!layers.all.empty(), "the geometry has no walkable floor.");
    layout.layers = maxLayers;
    // Now counted from the real layers, as stacked floors take a reference each. 600 layers need
    // 10 bits; with 13 polygon bits that makes 23, one too many, and the next size is tried.
    layout.tileBits = BitsFor(static_cast<long long>(layers.all.size()));
    if (layout.tileBits + layout.polyBits <= kRefBits) {
      fits = true;
      break;
    }
    refusal = std::to_string(layers.all.size()) + " tile layers of " + std::to_string(size) +
              " cells need " + std::to_string(layout.tileBits + layout.polyBits) +
              " bits of the polygon reference, 22 are free";
    if (s.tileSize != 0) break;
  }
  // The joined string is a temporary that lives until this call ends, long enough for Check to
  // copy it.
  Check(fits, ("the level does not fit Detour's 32-bit references (" + refusal + ").").c_str());
  result->m_layout = layout;

  dtTileCacheParams tcp{};
  std::copy(grid.bmin, grid.bmin + 3, tcp.orig);
  tcp.cs = s.cellSize;
  tcp.ch = s.cellHeight;
  // The cache takes its tile size in cells but the agent's sizes in metres, unlike the rcConfig
  // above, which wants those in cells.
  tcp.width = grid.tileSize;
  tcp.height = grid.tileSize;
  tcp.walkableHeight = s.agentHeight;
  tcp.walkableRadius = s.agentRadius;
  tcp.walkableClimb = s.agentClimb;
  tcp.maxSimplificationError = 1.3f;
  tcp.maxTiles = 1 << layout.tileBits;
  tcp.maxObstacles = s.maxObstacles;
  result->m_cache = dtAllocTileCache();
  Check(result->m_cache != nullptr, "out of memory.");
  Check(dtStatusSucceed(result->m_cache->init(&tcp, &result->m_parts->alloc, &result->m_parts->store,
                                              &result->m_parts->areas)),
        "the tile cache refused its parameters.");

  dtNavMeshParams np{};
  // The same origin as the cache's, so that both place tile x, z at the same spot. The tile size
  // is in metres here.
  std::copy(grid.bmin, grid.bmin + 3, np.orig);
  np.tileWidth = static_cast<float>(grid.tileSize) * s.cellSize;
  np.tileHeight = np.tileWidth;
  // Tile and polygon bits together stay within kRefBits; with more, init would refuse for want of
  // salt bits.
  np.maxTiles = 1 << layout.tileBits;
  np.maxPolys = 1 << layout.polyBits;
  result->m_mesh = dtAllocNavMesh();
  Check(result->m_mesh != nullptr, "out of memory.");
  Check(dtStatusSucceed(result->m_mesh->init(&np)), "Detour refused the mesh parameters.");

  for (Layer& l : layers.all) {
    dtCompressedTileRef ref = 0;
    // The flag makes the cache free the data once it has accepted the tile. If it refuses, the
    // pointer is still set and Layers frees it, so the buffer has one owner at any time.
    Check(dtStatusSucceed(result->m_cache->addTile(l.data, l.size, DT_COMPRESSEDTILE_FREE_DATA, &ref)),
          "the tile cache refused a tile.");
    l.data = nullptr;  // the cache owns it now
  }
  for (int z = 0; z < grid.tilesZ; ++z) {
    for (int x = 0; x < grid.tilesX; ++x) {
      // Builds the polygons of each layer at x, z, and succeeds where there is none. It can only
      // run after the layers have been added.
      Check(dtStatusSucceed(result->m_cache->buildNavMeshTilesAt(x, z, result->m_mesh)), "a tile failed to build.");
    }
  }

  result->m_query = dtAllocNavMeshQuery();
  // The number bounds the nodes of one path search; a search that runs out of them yields a
  // partial path.
  Check(result->m_query != nullptr && dtStatusSucceed(result->m_query->init(result->m_mesh, 4096)),
        "the mesh query could not be made.");
  result->m_extents[0] = result->m_extents[2] = s.queryRangeAcross;
  result->m_extents[1] = s.queryRangeUp;
  return result;
}

}  // namespace platform::nav
