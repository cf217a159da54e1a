#include <gtest/gtest.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/nav/NavMeshData.h"
#include "platform/nav/detail/CornerCache.h"
#include "platform/nav/tests/TestLevels.h"

using namespace platform;
using namespace platform::nav;
using platform::engine::Vector3;
using Cache = platform::nav::detail::CornerCache;

namespace {

const std::shared_ptr<NavMeshData>& Level() {
  static const auto level = NavMeshData::Build(navtest::TenRooms(), {});
  return level;
}

// A corridor over the ten rooms, placed and planned as an agent's.
struct Walk {
  dtNavMeshQuery* q = Level()->Query();
  dtQueryFilter filter;
  dtPathCorridor corridor;

  Walk(const Vector3& from, const Vector3& to) {
    corridor.init(256);
    const float s[3] = {from.x, from.y, from.z};
    dtPolyRef ref = 0;
    float at[3];
    q->findNearestPoly(s, Level()->QueryExtents(), &filter, &ref, at);
    corridor.reset(ref, at);
    Plan(to);
  }
  void Plan(const Vector3& to) {
    const float g[3] = {to.x, to.y, to.z};
    dtPolyRef end = 0;
    float at[3];
    q->findNearestPoly(g, Level()->QueryExtents(), &filter, &end, at);
    dtPolyRef polys[256];
    int n = 0;
    q->findPath(corridor.getFirstPoly(), end, corridor.getPos(), at, &filter, polys, &n, 256);
    corridor.setCorridor(at, polys, n);
  }
  // Moves towards the next corner by at most step metres; false at the end.
  bool Step(float step) {
    float corners[3 * 2];
    unsigned char flags[2];
    dtPolyRef refs[2];
    const int n = corridor.findCorners(corners, flags, refs, 2, q, &filter);
    if (n == 0) return false;
    const float* p = corridor.getPos();
    const float dx = corners[0] - p[0], dz = corners[2] - p[2];
    const float len = std::sqrt(dx * dx + dz * dz);
    if (len < 1e-4f && (flags[0] & DT_STRAIGHTPATH_END) != 0) return false;
    const float t = len > step ? step / len : 1.0f;
    const float next[3] = {p[0] + dx * t, p[1], p[2] + dz * t};
    corridor.movePosition(next, q, &filter);
    return true;
  }
};

// What Detour answers for the same input, pulled in one go.
Cache::Corners Direct(const dtNavMeshQuery& q, const float* start, const float* end, const dtPolyRef* path, int n) {
  Cache::Corners c;
  q.findStraightPath(start, end, path, n, c.verts, c.flags, c.refs, &c.count, Cache::kMax, 0);
  return c;
}

// Same count and the same bits in every vertex, flag and polygon.
void ExpectSame(const Cache::Corners& want, const Cache::Corners& got) {
  ASSERT_EQ(want.count, got.count);
  EXPECT_EQ(std::memcmp(want.verts, got.verts, sizeof(float) * 3 * static_cast<std::size_t>(want.count)), 0);
  EXPECT_EQ(std::memcmp(want.flags, got.flags, static_cast<std::size_t>(want.count)), 0);
  EXPECT_EQ(std::memcmp(want.refs, got.refs, sizeof(dtPolyRef) * static_cast<std::size_t>(want.count)), 0);
}

TEST(CornerCacheTest, AnswersWhatDetourAnswersAllAlongEveryWalk) {
  struct Case {
    const char* what;
    int from, to;   // rooms
    float step;     // metres per step
    int replanAt;   // a new destination after so many steps (0: none)
    int rebuildAt;  // the mesh revision moves every so many steps (0: never)
  };
  const Case cases[] = {
      {"next door, slowly", 0, 1, 0.02f, 0, 0},
      {"across the corridor", 7, 2, 0.05f, 0, 0},
      {"the whole floor in long strides", 0, 9, 0.6f, 0, 0},
      {"far room, then another", 3, 5, 0.04f, 150, 0},
      {"while tiles are rebuilt", 1, 8, 0.05f, 0, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Walk w(navtest::RoomCenter(c.from) + Vector3(0.3f, 0.0f, -0.7f), navtest::RoomCenter(c.to));
    Cache cache;
    std::uint64_t revision = 7;
    int steps = 0;
    std::uint64_t rebuildsBeforeACorner = 0;
    do {
      if (c.replanAt > 0 && steps == c.replanAt) w.Plan(navtest::RoomCenter((c.to + 4) % 10));
      const dtPathCorridor& k = w.corridor;
      const Cache::Corners want = Direct(*w.q, k.getPos(), k.getTarget(), k.getPath(), k.getPathCount());
      if (c.rebuildAt > 0 && steps > 0 && steps % c.rebuildAt == 0) {
        ++revision;
        rebuildsBeforeACorner += want.count >= 2 && (want.flags[1] & DT_STRAIGHTPATH_END) == 0;
      }
      const Cache::Corners& got = cache.Find(*w.q, revision, k.getPos(), k.getTarget(), k.getPath(), k.getPathCount());
      ASSERT_NO_FATAL_FAILURE(ExpectSame(want, got));
      // The same input is known as it is; a moved one is not.
      EXPECT_EQ(cache.Peek(*w.q, revision, k.getPos(), k.getTarget(), k.getPath(), k.getPathCount()), &got);
      EXPECT_EQ(cache.Peek(*w.q, revision + 1, k.getPos(), k.getTarget(), k.getPath(), k.getPathCount()), nullptr);
      ++steps;
    } while (w.Step(c.step) && steps < 5000);
    EXPECT_GT(steps, 10);
    // Only passing a corner, a new corridor or a rebuilt tile pulls the whole
    // string; all other steps reuse what lies beyond the first corner.
    if (c.rebuildAt == 0) {
      EXPECT_LT(cache.FullPulls(), static_cast<std::uint64_t>(steps / 4 + 4)) << steps << " steps";
    } else {
      // A rebuilt tile may have changed what lies beyond the first corner.
      EXPECT_GT(rebuildsBeforeACorner, 5u);
      EXPECT_GE(cache.FullPulls(), rebuildsBeforeACorner);
    }
  }
}

TEST(CornerCacheTest, ACorridorThatHoldsAPolygonTwiceIsPulledWhole) {
  // There and back again over the same polygons: the polygon entered at a
  // corner does not say where in the corridor the funnel goes on.
  Walk w(navtest::RoomCenter(0), navtest::RoomCenter(2));
  std::vector<dtPolyRef> path(w.corridor.getPath(), w.corridor.getPath() + w.corridor.getPathCount());
  ASSERT_GT(path.size(), 3u);
  for (int i = static_cast<int>(path.size()) - 2; i >= 0; --i) path.push_back(path[static_cast<std::size_t>(i)]);
  const float* end = w.corridor.getPos();
  Cache cache;
  float start[3];
  std::memcpy(start, w.corridor.getPos(), sizeof start);
  const std::uint64_t before = cache.FullPulls();
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    start[0] += 0.01f;  // along x, within the first room
    const Cache::Corners& got = cache.Find(*w.q, 1, start, end, path.data(), static_cast<int>(path.size()));
    ASSERT_NO_FATAL_FAILURE(ExpectSame(Direct(*w.q, start, end, path.data(), static_cast<int>(path.size())), got));
  }
  EXPECT_EQ(cache.FullPulls() - before, 40u);
}

TEST(CornerCacheTest, ClearForgetsTheLastAnswer) {
  Walk w(navtest::RoomCenter(5), navtest::RoomCenter(1));
  const dtPathCorridor& k = w.corridor;
  Cache cache;
  EXPECT_EQ(cache.Peek(*w.q, 0, k.getPos(), k.getTarget(), k.getPath(), k.getPathCount()), nullptr);
  cache.Find(*w.q, 0, k.getPos(), k.getTarget(), k.getPath(), k.getPathCount());
  ASSERT_NE(cache.Peek(*w.q, 0, k.getPos(), k.getTarget(), k.getPath(), k.getPathCount()), nullptr);
  cache.Clear();
  EXPECT_EQ(cache.Peek(*w.q, 0, k.getPos(), k.getTarget(), k.getPath(), k.getPathCount()), nullptr);
  // After a clear the next step pulls the whole string again.
  const std::uint64_t pulls = cache.FullPulls();
  ASSERT_TRUE(w.Step(0.05f));
  ExpectSame(Direct(*w.q, k.getPos(), k.getTarget(), k.getPath(), k.getPathCount()),
             cache.Find(*w.q, 0, k.getPos(), k.getTarget(), k.getPath(), k.getPathCount()));
  EXPECT_EQ(cache.FullPulls(), pulls + 1);
}

}  // namespace
