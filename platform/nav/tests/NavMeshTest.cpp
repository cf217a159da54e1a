/*
 * Checks mesh building, path finding and point sampling through the static NavMesh calls, which
 * work on one active mesh. The suite builds the ten-room level once and activates it again before
 * each test, because some tests put another mesh or none in its place. Most expectations are
 * distances across the floor, with slack for the voxels the mesh is built from. Builds that must
 * fail call NavMeshData::Build directly and are told apart by their message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/tests/TestLevels.h"

using namespace platform;
using namespace platform::nav;
using platform::engine::Vector3;

namespace {

// The ten-room level, built once for the suite.
class NavMeshTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_level = NavMeshData::Build(navtest::TenRooms(), {}); }
  static void TearDownTestSuite() { s_level.reset(); }
  // Clearing the active mesh after a test releases that reference only; s_level keeps the level
  // alive until the suite ends.
  void SetUp() override { NavMesh::SetActive(s_level); }
  void TearDown() override { NavMesh::SetActive(nullptr); }

  static float Length(const NavMeshPath& p) {
    float sum = 0.0f;
    for (std::size_t i = 1; i < p.corners.size(); ++i) sum += Vector3::Distance(p.corners[i - 1], p.corners[i]);
    return sum;
  }

  static std::shared_ptr<NavMeshData> s_level;
};

// Distances across: the mesh lies on the voxel tops, a cell above the floor.
float Across(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

std::shared_ptr<NavMeshData> NavMeshTest::s_level;

TEST_F(NavMeshTest, PathsLeadThroughTheDoors) {
  struct Case {
    int from, to;
    // For rooms 0 and 5 this means out through door 0 and in through door 5. An empty list stands
    // for a path that stays in its room.
    std::vector<int> doors;  // the doors the path must pass, in order
    Vector3 target;
  };
  const Vector3 inRoom3 = navtest::RoomCenter(3) + Vector3(2.0f, 0.0f, 3.0f);
  const Case cases[] = {{0, 1, {0, 1}, navtest::RoomCenter(1)},
                        {0, 5, {0, 5}, navtest::RoomCenter(5)},
                        {2, 9, {2, 9}, navtest::RoomCenter(9)},
                        {3, 3, {}, inRoom3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(navtest::RoomCenter(c.from), c.target, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 2u);
    EXPECT_LT(Across(path.corners.front(), navtest::RoomCenter(c.from)), 0.05f);
    EXPECT_LT(Across(path.corners.back(), c.target), 0.05f);
    // Every door is passed: some stretch of the path crosses its wall within
    // the door's width.
    std::size_t next = 1;
    for (int door : c.doors) {
      const Vector3 d = navtest::DoorCenter(door);
      bool passed = false;
      // One stretch may pass two doors: the search goes on from the stretch
      // that passed the last one.
      for (; next < path.corners.size(); ++next) {
        const Vector3 a = path.corners[next - 1];
        const Vector3 b = path.corners[next];
        // A positive product means both ends lie on the same side of the wall. An end exactly on
        // the wall's line still counts as crossing, and level stretches are left out because the
        // next line divides by b.z - a.z.
        if ((a.z - d.z) * (b.z - d.z) > 0.0f || a.z == b.z) continue;
        // Where the stretch meets the wall's line: from (2, 4) to (6, 12) with the wall at z = 10
        // it is 2 + 4 * 6 / 8 = 5. The wall may be crossed at another room's door, so a miss here
        // just moves on to the next stretch.
        const float x = a.x + (b.x - a.x) * (d.z - a.z) / (b.z - a.z);
        passed = std::fabs(x - d.x) < navtest::kDoor / 2.0f;
        // Leaving by break skips the increment, so the next door is first tried on this same
        // stretch.
        if (passed) break;
      }
      EXPECT_TRUE(passed) << "door " << door;
    }
    if (c.doors.empty()) {
      // Nothing stands between start and target, so the path is just those two points.
      EXPECT_EQ(path.corners.size(), 2u);
    }
  }
}

TEST_F(NavMeshTest, UnreachableTargetsGivePartialOrNoPaths) {
  struct Case {
    const char* what;
    Vector3 from, to;
    int mask;
    bool found;
    NavMeshPathStatus status;
  };
  // A target a little off the floor still gives a path to its edge; one with no floor near it
  // gives none, and neither does a start 10 m up. The last row asks for area 3 alone, which the
  // level's floor does not have.
  const Case cases[] = {
      {"beside the level", navtest::RoomCenter(0), {6.0f, 0.0f, -1.0f}, NavMesh::AllAreas, true,
       NavMeshPathStatus::PathPartial},
      {"inside a wall", navtest::RoomCenter(0), {8.0f, 0.0f, 6.0f}, NavMesh::AllAreas, true,
       NavMeshPathStatus::PathPartial},
      {"far from the level", navtest::RoomCenter(0), {6.0f, 0.0f, -10.0f}, NavMesh::AllAreas, false,
       NavMeshPathStatus::PathInvalid},
      {"starting far off", {6.0f, 10.0f, 6.0f}, navtest::RoomCenter(1), NavMesh::AllAreas, false,
       NavMeshPathStatus::PathInvalid},
      {"floor left out by the mask", navtest::RoomCenter(0), navtest::RoomCenter(1), 1 << 3, false,
       NavMeshPathStatus::PathInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NavMeshPath path;
    path.corners.push_back(Vector3(99.0f, 0.0f, 0.0f));  // stale corners go
    EXPECT_EQ(NavMesh::CalculatePath(c.from, c.to, c.mask, path), c.found);
    EXPECT_EQ(path.status, c.status);
    // Where nothing is found the old corner must be gone too, so a caller cannot follow a path
    // left over from an earlier call.
    EXPECT_EQ(path.corners.empty(), !c.found);
    if (c.status == NavMeshPathStatus::PathPartial) {
      // The path ends at the reachable point nearest to the target.
      const float off = Across(path.corners.back(), c.to);
      EXPECT_GT(off, 0.05f);
      // The negative z picks out the target beside the level, which is farther from any floor than
      // the one inside the wall.
      EXPECT_LT(off, c.to.z < 0.0f ? 1.6f : 0.6f);
    }
  }
}

TEST_F(NavMeshTest, SamplePositionFindsTheNearestFloor) {
  struct Case {
    const char* what;
    Vector3 point;
    float maxDistance;
    bool hit;
    float distance;
  };
  const Case cases[] = {
      {"above the floor", {4.0f, 0.6f, 6.0f}, 1.0f, true, 0.5f},
      {"on the floor", {20.0f, 0.0f, 15.0f}, 0.2f, true, 0.1f},
      {"in a wall, within reach", {8.0f, 0.0f, 6.0f}, 1.0f, true, 0.4f},
      {"in a wall, out of reach", {8.0f, 0.0f, 6.0f}, 0.2f, false, 0.0f},
      {"high above", {4.0f, 5.0f, 6.0f}, 1.0f, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto hit = NavMesh::SamplePosition(c.point, c.maxDistance, NavMesh::AllAreas);
    ASSERT_EQ(hit.has_value(), c.hit);
    if (!c.hit) continue;
    // The floor is at 0 but the mesh about 0.1 above it, so a point at 0.6 is expected 0.5 away.
    // The tolerance lets the result be off by about as much again.
    EXPECT_NEAR(hit->distance, c.distance, 0.11f);
    // The mask has the bit of the area that was hit: area 0 gives 1 << 0.
    EXPECT_EQ(hit->mask, 1);
    EXPECT_LE(hit->distance, c.maxDistance);
  }
  EXPECT_FALSE(NavMesh::SamplePosition({4.0f, 0.0f, 6.0f}, 1.0f, 1 << 2).has_value());
}

TEST_F(NavMeshTest, AreasOfTheGeometryAreFilteredByTheMask) {
  // A floor of area 0 with a strip of area 2 across it.
  NavGeometry g;
  // The three boxes meet at z = 4 and z = 6 with their tops at height 0, so the strip can be
  // walked over but not around.
  g.AddBox({0.0f, -0.1f, 0.0f}, {10.0f, 0.0f, 4.0f}, 0);
  g.AddBox({0.0f, -0.1f, 4.0f}, {10.0f, 0.0f, 6.0f}, 2);
  g.AddBox({0.0f, -0.1f, 6.0f}, {10.0f, 0.0f, 10.0f}, 0);
  // Build makes the new mesh the active one, which the calls below then use.
  NavMesh::Build(g);
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({5, 0, 1}, {5, 0, 9}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  ASSERT_TRUE(NavMesh::CalculatePath({5, 0, 1}, {5, 0, 9}, 1, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
  // With area 0 alone allowed the far side is cut off, and the path stops where the strip begins.
  EXPECT_LT(path.corners.back().z, 4.1f);
  EXPECT_EQ(NavMesh::SamplePosition({5, 0, 5}, 0.1f, NavMesh::AllAreas)->mask, 1 << 2);
}

TEST_F(NavMeshTest, BuildRefusesWhatItCannotBuild) {
  NavGeometry floor;
  floor.AddBox({0.0f, -0.1f, 0.0f}, {10.0f, 0.0f, 10.0f});
  NavGeometry huge;
  huge.AddBox({0.0f, -0.1f, 0.0f}, {3000.0f, 0.0f, 3000.0f});
  NavGeometry walls;
  // Even the top of this box is not walkable, so there are triangles but no floor.
  walls.AddBox({0.0f, 0.0f, 0.0f}, {10.0f, 3.0f, 10.0f}, NavGeometry::NotWalkable);
  struct Case {
    const char* what;
    const NavGeometry* geometry;
    NavMeshBuildSettings settings;
    const char* message;
  };
  NavMeshBuildSettings tiny;
  tiny.cellSize = 0.001f;
  NavMeshBuildSettings fixedTiles;
  fixedTiles.tileSize = 16;
  NavMeshBuildSettings noObstacles;
  noObstacles.maxObstacles = 0;
  const NavGeometry empty;
  // The rows point at the geometries above, which therefore have to outlive the table. The 3000 m
  // floor is tried with default settings and with a fixed tile size; both must fail on the size of
  // the references.
  const Case cases[] = {
      {"no triangles", &empty, {}, "no triangles"},
      {"no floor", &walls, {}, "no walkable floor"},
      {"a cell size out of range", &floor, tiny, "cell sizes"},
      {"no obstacles", &floor, noObstacles, "obstacles"},
      {"more tiles than references", &huge, {}, "32-bit references"},
      {"small tiles on a large level", &huge, fixedTiles, "32-bit references"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      NavMeshData::Build(*c.geometry, c.settings);
      ADD_FAILURE() << "built";
    } catch (const InvalidOperationException& e) {
      // The expected texts are fragments that may stand anywhere in the message.
      EXPECT_NE(e.MessageText().find(c.message), std::string::npos) << e.MessageText();
    }
  }
}

TEST_F(NavMeshTest, TheTilesOfALevelFitItsReferences) {
  const auto& layout = s_level->GetLayout();
  EXPECT_EQ(layout.tileSize, 48);
  EXPECT_EQ(layout.tilesX, 9);
  EXPECT_EQ(layout.tilesZ, 7);
  // 9 by 7 makes 63 tiles, which six bits can number; tile and polygon numbers together must stay
  // within 22.
  EXPECT_LE(layout.tileBits + layout.polyBits, 22);
  EXPECT_TRUE(s_level->HasTileCache());
}

TEST_F(NavMeshTest, AFlatMeshGivesStraightPaths) {
  // The last argument is the height of the floor, so the points below are given at y = 1.
  FlatNavMesh::Create(-10.0f, -5.0f, 10.0f, 5.0f, 1.0f);
  struct Case {
    const char* what;
    Vector3 to;
    bool found;
    NavMeshPathStatus status;
    Vector3 end;
  };
  // The second target is 1.5 m past the edge and the third about 1.4 m off the corner; both are
  // pulled to the nearest point of the floor. The last one is 20 m away and gets no path.
  const Case cases[] = {
      {"across", {9.0f, 1.0f, 4.0f}, true, NavMeshPathStatus::PathComplete, {9.0f, 1.0f, 4.0f}},
      {"just off an edge", {3.0f, 1.0f, 6.5f}, true, NavMeshPathStatus::PathPartial, {3.0f, 1.0f, 5.0f}},
      {"off a corner", {11.0f, 1.0f, -6.0f}, true, NavMeshPathStatus::PathPartial, {10.0f, 1.0f, -5.0f}},
      {"far off", {30.0f, 1.0f, 0.0f}, false, NavMeshPathStatus::PathInvalid, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NavMeshPath path;
    EXPECT_EQ(NavMesh::CalculatePath({-9.0f, 1.0f, -4.0f}, c.to, NavMesh::AllAreas, path), c.found);
    EXPECT_EQ(path.status, c.status);
    if (!c.found) continue;
    ASSERT_EQ(path.corners.size(), 2u);
    EXPECT_LT(Vector3::Distance(path.corners[1], c.end), 0.02f);
  }
  const auto hit = NavMesh::SamplePosition({0.0f, 1.5f, 0.0f}, 1.0f, NavMesh::AllAreas);
  ASSERT_TRUE(hit.has_value());
  // The flat mesh lies at the height it was given, so this tolerance is far tighter than the one
  // for the voxel-built level.
  EXPECT_NEAR(hit->position.y, 1.0f, 0.02f);
}

TEST_F(NavMeshTest, WithoutAMeshNothingIsFound) {
  // Having no mesh is an ordinary state: queries answer with nothing found instead of throwing.
  NavMesh::SetActive(nullptr);
  NavMeshPath path;
  EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 1}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
  EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, 10.0f, NavMesh::AllAreas).has_value());
}

}  // namespace
