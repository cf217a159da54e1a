/*
 * Checks that carving obstacles cut holes into the active nav mesh, that the holes follow the
 * obstacles, and that agents notice. Tests place obstacles in the ten-room level and judge the
 * cuts from outside, by path status between rooms or by sampling points. Two timings matter
 * throughout: switching carving or the component takes effect for the next query, while a moved,
 * reshaped, deactivated or destroyed object is caught up with in Engine::Step. The long seeded
 * test holds the live mesh against a second one that is cut afresh after each frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Quaternion.h"
#include "platform/nav/NavMeshData.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/tests/NavTestSupport.h"

using namespace platform;
using namespace platform::nav;
using platform::engine::Engine;
using platform::engine::GameObject;
using platform::engine::Vector3;
using navtest::Across;

namespace {

class NavMeshObstacleTest : public navtest::NavFixture {
protected:
  // The base fixture is set up first, then the ten rooms replace whatever mesh is active.
  void SetUp() override {
    NavFixture::SetUp();
    NavMesh::SetActive(Level());
  }

  // A carving box that fills room i's door.
  static NavMeshObstacle* DoorBlock(int room, bool carving = true) {
    auto* go = GameObject::Create("Trolley");
    // The box is 1 m high, so a centre at 0.5 stands it on the floor. The 0.1 m shift is towards
    // the corridor, which lies at greater z for rooms 0 to 4 and at smaller z for the others.
    go->GetTransform()->SetPosition(navtest::DoorCenter(room) + Vector3(0.0f, 0.5f, room < 5 ? 0.1f : -0.1f));
    auto* o = go->AddComponent<NavMeshObstacle>();
    o->SetShape(NavMeshObstacleShape::Box);
    o->SetSize({1.6f, 1.0f, 0.8f});
    // Carving goes on last, when place and size are final. It cuts at once, and a later change of
    // shape would not show in the mesh before the next step.
    o->SetCarving(carving);
    return o;
  }

  static NavMeshPathStatus Status(int from, int to) {
    NavMeshPath path;
    // The return value is not needed, as the status alone tells a whole path from a partial or
    // missing one.
    NavMesh::CalculatePath(navtest::RoomCenter(from), navtest::RoomCenter(to), NavMesh::AllAreas, path);
    return path.status;
  }
};

TEST_F(NavMeshObstacleTest, ADoorBlockedByACarvingObstacleIsShutAtOnce) {
  ASSERT_EQ(Status(0, 1), NavMeshPathStatus::PathComplete);
  NavMeshObstacle* block = DoorBlock(1, false);
  EXPECT_FALSE(block->IsCarved());
  EXPECT_EQ(Status(0, 1), NavMeshPathStatus::PathComplete);

  struct Case {
    const char* what;
    void (*change)(NavMeshObstacle*);
    NavMeshPathStatus toRoom1;
  };
  // The rows run in order on one obstacle and build on each other: "switched on" expects a cut
  // because carving was turned on two rows earlier. Rows that change the object's active state
  // step a frame; the others must show in the very next query.
  const Case cases[] = {
      {"carving on", [](NavMeshObstacle* o) { o->SetCarving(true); }, NavMeshPathStatus::PathPartial},
      {"switched off", [](NavMeshObstacle* o) { o->SetEnabled(false); }, NavMeshPathStatus::PathComplete},
      {"switched on", [](NavMeshObstacle* o) { o->SetEnabled(true); }, NavMeshPathStatus::PathPartial},
      {"its object inactive, after a frame",
       [](NavMeshObstacle* o) {
         o->GetGameObject()->SetActive(false);
         Engine::Step(1.0 / 60.0);
       },
       NavMeshPathStatus::PathComplete},
      {"its object active, after a frame",
       [](NavMeshObstacle* o) {
         o->GetGameObject()->SetActive(true);
         Engine::Step(1.0 / 60.0);
       },
       NavMeshPathStatus::PathPartial},
      {"carving off", [](NavMeshObstacle* o) { o->SetCarving(false); }, NavMeshPathStatus::PathComplete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(block);
    EXPECT_EQ(Status(0, 1), c.toRoom1);
    // The way to room 2 stays open all along, so the cut shuts door 1 and not the corridor or the
    // door of room 0.
    EXPECT_EQ(Status(0, 2), NavMeshPathStatus::PathComplete);
  }
  // A destroyed obstacle takes its cut with it.
  block->SetCarving(true);
  EXPECT_EQ(Status(0, 1), NavMeshPathStatus::PathPartial);
  engine::Object::Destroy(block->GetGameObject());
  Engine::Step(1.0 / 60.0);
  EXPECT_EQ(Status(0, 1), NavMeshPathStatus::PathComplete);
}

TEST_F(NavMeshObstacleTest, AMovedObstacleIsCutAnewInTheNextFrame) {
  NavMeshObstacle* block = DoorBlock(1);
  // Without a step the hole stays at door 1 although the box already stands at door 2. The step
  // then opens the one and shuts the other.
  block->GetTransform()->SetPosition(navtest::DoorCenter(2) + Vector3(0.0f, 0.5f, 0.1f));
  EXPECT_EQ(Status(0, 1), NavMeshPathStatus::PathPartial);
  EXPECT_EQ(Status(0, 2), NavMeshPathStatus::PathComplete);
  Engine::Step(1.0 / 60.0);
  EXPECT_EQ(Status(0, 1), NavMeshPathStatus::PathComplete);
  EXPECT_EQ(Status(0, 2), NavMeshPathStatus::PathPartial);
  // A new shape or centre counts as a move too: a small cylinder out in the
  // corridor leaves the door open.
  block->SetShape(NavMeshObstacleShape::Cylinder);
  block->SetRadius(0.2f);
  // The centre is an offset from the object, which still stands in door 2, so this moves the
  // cylinder 2 m along z without touching the transform.
  block->SetCenter({0.0f, 0.0f, 2.0f});
  EXPECT_EQ(Status(0, 2), NavMeshPathStatus::PathPartial);
  Engine::Step(1.0 / 60.0);
  EXPECT_EQ(Status(0, 2), NavMeshPathStatus::PathComplete);
}

TEST_F(NavMeshObstacleTest, ATurnedBoxCarvesAlongItsOwnAxes) {
  for (float yaw : {30.0f, -30.0f, 120.0f}) {
    SCOPED_TRACE(yaw);
    auto* go = GameObject::Create("Bench");
    go->GetTransform()->SetPosition({20.0f, 0.5f, 15.0f});
    go->GetTransform()->SetRotation(engine::Quaternion::AngleAxis(yaw, Vector3::Up()));
    auto* o = go->AddComponent<NavMeshObstacle>();
    o->SetShape(NavMeshObstacleShape::Box);
    o->SetSize({0.1f, 1.0f, 4.0f});
    o->SetCarving(true);
    const Vector3 along = go->GetTransform()->Forward();
    // The same direction with x turned round catches a yaw applied with the wrong sign. At 30
    // degrees the box runs along (0.5, 0.87), so 1.5 m out the hole is at (0.75, 1.3) from the
    // centre and the floor at (-0.75, 1.3) must be whole.
    const Vector3 mirrored(-along.x, 0.0f, along.z);
    for (float d : {-1.5f, 1.5f}) {
      // The box is just 0.05 m to each side of this point, so a search of 0.2 m that finds nothing
      // needs a hole wider than the box itself.
      EXPECT_FALSE(NavMesh::SamplePosition(Vector3(20.0f, 0.0f, 15.0f) + along * d, 0.2f, NavMesh::AllAreas));
      EXPECT_TRUE(NavMesh::SamplePosition(Vector3(20.0f, 0.0f, 15.0f) + mirrored * d, 0.2f, NavMesh::AllAreas));
    }
    // The bench is not destroyed, so its cut has to go before the next angle is tried in the same
    // place.
    o->SetCarving(false);
  }
}

TEST_F(NavMeshObstacleTest, ObstacleOffAndAgentOnPlanOverTheOpenFloorInOneCall) {
  // A character standing in a room: its own obstacle carves while it stands.
  auto* go = GameObject::Create("Nurse");
  go->GetTransform()->SetPosition(navtest::RoomCenter(0));
  auto* agent = go->AddComponent<NavMeshAgent>();
  agent->SetEnabled(false);
  auto* obstacle = go->AddComponent<NavMeshObstacle>();
  obstacle->SetRadius(0.4f);
  obstacle->SetCarving(true);
  ASSERT_TRUE(obstacle->IsCarved());

  // No step runs between these three calls. The plan must already see the floor closed again, or
  // the path would begin at the rim of the hole and not at the room's centre.
  obstacle->SetEnabled(false);
  agent->SetEnabled(true);
  ASSERT_TRUE(agent->SetDestination(navtest::RoomCenter(1)));
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
  EXPECT_LT(Across(agent->path().corners.front(), navtest::RoomCenter(0)), 0.01f);
  EXPECT_LT(Across(go->GetTransform()->Position(), navtest::RoomCenter(0)), 0.01f);

  // The other way round: with its obstacle still carving, the agent stands
  // in a hole and starts from its rim.
  agent->SetEnabled(false);
  obstacle->SetEnabled(true);
  auto* other = GameObject::Create("Porter");
  other->GetTransform()->SetPosition(navtest::RoomCenter(0));
  auto* stuck = other->AddComponent<NavMeshAgent>();
  ASSERT_TRUE(stuck->SetDestination(navtest::RoomCenter(1)));
  // The cylinder's radius is 0.4 m, yet the path starts more than 0.5 m from its centre: the hole
  // reaches beyond the obstacle.
  EXPECT_GT(Across(stuck->path().corners.front(), navtest::RoomCenter(0)), 0.5f);
}

TEST_F(NavMeshObstacleTest, APathOverARebuiltTileTurnsInvalid) {
  struct Case {
    bool autoRepath;
    NavMeshPathStatus after;
  };
  for (const Case c : {Case{false, NavMeshPathStatus::PathInvalid}, Case{true, NavMeshPathStatus::PathPartial}}) {
    SCOPED_TRACE(c.autoRepath ? "repathing" : "not repathing");
    NavMeshAgent* agent = Walker(navtest::RoomCenter(0), 1.5f);
    agent->SetAutoRepath(c.autoRepath);
    ASSERT_TRUE(agent->SetDestination(navtest::RoomCenter(1)));
    Engine::Step(1.0 / 60.0);
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
    // The box lands in a door the planned path goes through.
    NavMeshObstacle* block = DoorBlock(1);
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);  // seen in the next phase
    Engine::Step(1.0 / 60.0);
    EXPECT_EQ(agent->pathStatus(), c.after);
    // Taken after the step that noticed the cut, so the next step alone shows whether the agent
    // stands still or walks on along its new partial path.
    const Vector3 at = agent->GetTransform()->Position();
    Engine::Step(1.0 / 60.0);
    if (!c.autoRepath) {
      EXPECT_EQ(agent->GetTransform()->Position(), at);
      EXPECT_EQ(agent->desiredVelocity(), Vector3::Zero());
      // A new destination gives a path again.
      EXPECT_TRUE(agent->SetDestination(navtest::RoomCenter(2)));
      EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
    } else {
      EXPECT_GT(Across(agent->GetTransform()->Position(), at), 0.0f);
    }
    // Opens the door again, which the next case needs for its complete path at the start.
    engine::Object::Destroy(block->GetGameObject());
    Engine::Step(1.0 / 60.0);
  }
}

// Many frames of obstacles that move, stand still, switch on and off, stop
// carving, change shape, go inactive, die and come anew: after every frame
// the live mesh must carve exactly what a second mesh of the same level
// carves when every obstacle that should cut is cut there afresh at its
// present place (the rule the navigation phase follows, computed without
// anything remembered from earlier frames).
TEST_F(NavMeshObstacleTest, CutsFollowTheObstaclesOverManySeededFrames) {
  // This mesh is never made active, so obstacles cut the live one and leave the reference to
  // cutAfresh.
  const auto reference = NavMeshData::Build(navtest::TenRooms(), {});
  std::vector<std::uint32_t> referenceCuts;
  std::uint32_t seed = 12345u;
  // A fixed seed makes failures repeatable. The unsigned product wraps at 32 bits by design, and
  // the shift drops the low bits, which are poor in such a generator: with an odd factor and an
  // odd addend the lowest one simply alternates. n must not be zero.
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  // x runs from 0.5 to 39.4 and z from 0.5 to 29.4, so places may fall in rooms, corridor, doors
  // or walls.
  const auto place = [&next] {
    return Vector3(0.5f + 0.1f * static_cast<float>(next(390)), 0.5f, 0.5f + 0.1f * static_cast<float>(next(290)));
  };
  const auto make = [&] {
    auto* go = GameObject::Create("Thing");
    go->GetTransform()->SetPosition(place());
    go->GetTransform()->SetRotation(engine::Quaternion::AngleAxis(static_cast<float>(next(360)), Vector3::Up()));
    auto* o = go->AddComponent<NavMeshObstacle>();
    // Size and radius are set for both shapes, so a later change of shape finds sensible values.
    // Three in four things start out carving.
    o->SetShape(next(2) == 0 ? NavMeshObstacleShape::Box : NavMeshObstacleShape::Cylinder);
    o->SetSize({0.4f + 0.1f * static_cast<float>(next(10)), 1.0f, 0.4f + 0.1f * static_cast<float>(next(10))});
    o->SetRadius(0.2f + 0.05f * static_cast<float>(next(8)));
    o->SetCarving(next(4) != 0);
    return o;
  };
  std::vector<NavMeshObstacle*> things;
  for (int i = 0; i < 12; ++i) things.push_back(make());
  // What should be cut now, cut afresh in the reference mesh.
  const auto cutAfresh = [&] {
    for (std::uint32_t ref : referenceCuts) reference->Remove(ref);
    referenceCuts.clear();
    for (NavMeshObstacle* o : things) {
      const bool want = o->IsActiveAndEnabled() && o->carving();
      EXPECT_EQ(o->IsCarved(), want);
      if (!want) continue;
      const engine::Transform* t = o->GetTransform();
      const Vector3 center = t->TransformPoint(o->center());
      if (o->shape() == NavMeshObstacleShape::Cylinder) {
        // A cylinder is given by the middle of its base, hence half the height off the centre; a
        // box is given by its centre and half its size.
        referenceCuts.push_back(
            reference->AddCylinder(center - Vector3(0.0f, o->height() * 0.5f, 0.0f), o->radius(), o->height()));
      } else {
        const Vector3 forward = t->Forward();
        // The yaw comes back from the forward direction in radians: at 30 degrees atan2(0.5,
        // 0.866) gives about 0.524.
        referenceCuts.push_back(reference->AddBox(center, o->size() * 0.5f, std::atan2(forward.x, forward.z)));
      }
    }
    reference->Refresh();
  };
  for (int frame = 0; frame < 240; ++frame) {
    SCOPED_TRACE(frame);
    // Changes to a few of them; most stand still.
    for (int k = 0; k < 3; ++k) {
      const std::size_t i = next(static_cast<std::uint32_t>(things.size()));
      NavMeshObstacle* o = things[i];
      engine::Transform* t = o->GetTransform();
      switch (next(12)) {
        case 0: t->SetPosition(t->Position() + Vector3(0.05f, 0.0f, -0.03f)); break;
        case 1: t->SetPosition(place()); break;
        case 2: t->SetRotation(engine::Quaternion::AngleAxis(static_cast<float>(next(360)), Vector3::Up())); break;
        case 3: t->SetPosition(t->Position()); break;  // set, not moved
        case 4: o->SetEnabled(!o->Enabled()); break;
        case 5: o->SetCarving(!o->carving()); break;
        case 6: o->SetShape(o->shape() == NavMeshObstacleShape::Box ? NavMeshObstacleShape::Cylinder
                                                                     : NavMeshObstacleShape::Box);
          break;
        case 7: o->SetRadius(0.2f + 0.05f * static_cast<float>(next(8))); break;
        case 8: o->GetGameObject()->SetActive(!o->GetGameObject()->ActiveSelf()); break;
        case 9:
          engine::Object::Destroy(o->GetGameObject());
          // The pointer leaves the list at once, so neither a later draw nor cutAfresh touches the
          // destroyed thing. A new one takes its place, which keeps the count at twelve.
          things.erase(things.begin() + static_cast<std::ptrdiff_t>(i));
          things.push_back(make());
          break;
        default: break;
      }
    }
    Engine::Step(1.0 / 60.0);
    cutAfresh();
    // The same floor in both: where the mesh is and the way between rooms.
    const auto& live = NavMesh::Active();
    // The grid is 27 by 20 points, tested on both meshes in each frame.
    for (float x = 0.25f; x < 40.0f; x += 1.5f) {
      for (float z = 0.25f; z < 30.0f; z += 1.5f) {
        const auto a = live->SamplePosition({x, 0.0f, z}, 0.3f, NavMesh::AllAreas);
        const auto b = reference->SamplePosition({x, 0.0f, z}, 0.3f, NavMesh::AllAreas);
        ASSERT_EQ(a.has_value(), b.has_value()) << x << " " << z;
        if (a) {
          // Positions are compared exactly, not within a tolerance: the history of cuts on the
          // live mesh must leave no trace in it.
          ASSERT_EQ(a->position, b->position) << x << " " << z;
        }
      }
    }
    // Pairs 0 to 9, 3 to 6, 6 to 3 and 9 to 0, so both ways are planned in either direction.
    for (int from = 0; from < 10; from += 3) {
      NavMeshPath a, b;
      live->CalculatePath(navtest::RoomCenter(from), navtest::RoomCenter(9 - from), NavMesh::AllAreas, a);
      reference->CalculatePath(navtest::RoomCenter(from), navtest::RoomCenter(9 - from), NavMesh::AllAreas, b);
      EXPECT_EQ(a.status, b.status);
      EXPECT_EQ(a.corners, b.corners);
    }
  }
}

}  // namespace
