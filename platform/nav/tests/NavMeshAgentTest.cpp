/*
 * Drives a NavMeshAgent through whole engine steps and checks where its object ends up, which
 * velocity it reports and what state its path is in. A test first makes a mesh active, then places
 * an agent with the fixture's Walker, gives it a destination and steps. The path is planned inside
 * SetDestination and can be read straight after it, while the object moves in Engine::Step, so the
 * place of a check before or after a step matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/nav/tests/NavTestSupport.h"

using namespace platform;
using namespace platform::nav;
using platform::engine::Engine;
using platform::engine::Vector3;
using navtest::Across;

namespace {

class NavMeshAgentTest : public navtest::NavFixture {};

TEST_F(NavMeshAgentTest, WalksToItsDestinationAndStops) {
  struct Case {
    const char* what;
    bool rooms;  // the ten rooms, else a flat 20 × 10 m floor
    Vector3 from, to;
    // The flat walk spans 15 m by 7 m, about 16.55 m in a straight line, so its bound of 16.5 sits
    // just below the shortest possible way.
    float minLength;  // of the walk
  };
  const Case cases[] = {
      {"straight across the flat", false, {-8.0f, 0.0f, -4.0f}, {7.0f, 0.0f, 3.0f}, 16.5f},
      {"through two doors", true, navtest::RoomCenter(0), navtest::RoomCenter(1), 15.0f},
      {"across the corridor", true, navtest::RoomCenter(7), navtest::RoomCenter(2), 18.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.rooms) {
      NavMesh::SetActive(Level());
    } else {
      FlatNavMesh::Create(-10.0f, -5.0f, 10.0f, 5.0f);
    }
    NavMeshAgent* agent = Walker(c.from, 2.0f);
    agent->SetUpdateRotation(false);
    ASSERT_TRUE(agent->SetDestination(c.to));
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
    EXPECT_FALSE(agent->pathPending());
    // The wish to move at full speed is there before any step has run.
    EXPECT_NEAR(agent->desiredVelocity().Magnitude(), 2.0f, 1e-4f);
    // The first move heads for the first corner.
    const Vector3 corner = agent->steeringTarget();
    const int frames = WalkOut(agent);
    EXPECT_LT(frames, 3000);
    // At 2 m/s and 60 frames a second this is the farthest the agent can have come: 16.5 m takes
    // at least 495 frames. Fewer would mean it skipped part of the way.
    EXPECT_GE(static_cast<float>(frames) * 2.0f / 60.0f, c.minLength);
    const Vector3 at = agent->GetTransform()->Position();
    EXPECT_LT(Across(at, c.to), 0.05f);
    EXPECT_EQ(agent->desiredVelocity(), Vector3::Zero());
    // The corner was read before the walk. Were the agent to steer at the path's first corner,
    // which is its own start, this distance would be about zero.
    EXPECT_GT(Across(corner, c.from), 0.5f);
    // Standing at the end, it moves no more.
    Engine::Step(kFrame);
    EXPECT_EQ(agent->velocity(), Vector3::Zero());
    EXPECT_EQ(agent->GetTransform()->Position(), at);
    // The cases share one SetUp, so each has to clear the engine for the next.
    Engine::Reset();
  }
}

TEST_F(NavMeshAgentTest, VelocityIsWhatTheLastStepReallyMoved) {
  FlatNavMesh::Create(-10.0f, -5.0f, 10.0f, 5.0f);
  NavMeshAgent* agent = Walker({0.0f, 0.0f, 0.0f}, 1.5f);
  agent->SetUpdateRotation(false);
  ASSERT_TRUE(agent->SetDestination({5.0f, 0.0f, 0.0f}));
  // 1.5 m/s over 0.1 s gives 0.15 m, which the agent reaches only if it runs at full speed from
  // its first step.
  Engine::Step(0.1);
  EXPECT_NEAR(agent->velocity().x, 1.5f, 1e-3f);
  EXPECT_NEAR(agent->GetTransform()->Position().x, 0.15f, 1e-4f);

  struct Case {
    const char* what;
    Vector3 set;
    Vector3 moved;  // per second
  };
  // The rows run in order on the same agent, each from where the last one left it. A zero set
  // stands for no SetVelocity call, so the second row shows that a set velocity lasts for one
  // step.
  const Case cases[] = {
      {"a set velocity drives the move", {0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 2.0f}},
      {"the next step follows the path again", {}, {1.5f, 0.0f, 0.0f}},
      {"the mesh edge stops a set velocity", {0.0f, 0.0f, -80.0f}, {0.0f, 0.0f, -50.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.set != Vector3::Zero()) agent->SetVelocity(c.set);
    const Vector3 before = agent->GetTransform()->Position();
    Engine::Step(0.1);
    const Vector3 moved = (agent->GetTransform()->Position() - before) / 0.1f;
    EXPECT_LT(Vector3::Distance(agent->velocity(), moved), 1e-3f);
    // 80 m/s would carry the agent 8 m in this step, past the edge at z = -5. How far it really
    // gets depends on where it stood, so its end point is checked and not the table's speed.
    if (c.set.z < -10.0f) {
      EXPECT_NEAR(agent->GetTransform()->Position().z, -5.0f, 1e-3f);
    } else {
      EXPECT_NEAR(moved.Magnitude(), c.moved.Magnitude(), 1e-3f);
      // The direction has some slack because the first row pushed the agent 0.2 m aside, so its
      // way back to the path's end is slightly slanted.
      EXPECT_GT(Vector3::Dot(moved, c.moved), 0.99f * c.moved.SqrMagnitude());
    }
  }
  EXPECT_TRUE(agent->hasPath());
}

TEST_F(NavMeshAgentTest, WithoutUpdatePositionItFollowsItsObject) {
  FlatNavMesh::Create(-10.0f, -5.0f, 10.0f, 5.0f);
  NavMeshAgent* agent = Walker({0.0f, 0.0f, 0.0f});
  agent->SetUpdatePosition(false);
  ASSERT_TRUE(agent->SetDestination({6.0f, 0.0f, 0.0f}));
  engine::Transform* t = agent->GetTransform();
  Engine::Step(0.1);
  EXPECT_EQ(t->Position(), Vector3::Zero());
  EXPECT_EQ(agent->nextPosition(), Vector3::Zero());
  EXPECT_GT(agent->desiredVelocity().x, 0.0f);
  // The character moves by its own means; the agent keeps up and steers
  // from there.
  t->SetPosition({2.0f, 0.0f, 1.0f});
  Engine::Step(0.1);
  EXPECT_LT(Vector3::Distance(agent->nextPosition(), {2.0f, 0.0f, 1.0f}), 1e-4f);
  // The object was moved 2 m along x within a 0.1 s step, hence 20 m/s: the agent reports its
  // object's movement, not its own speed.
  EXPECT_NEAR(agent->velocity().x, 20.0f, 1e-3f);
  EXPECT_NEAR(agent->remainingDistance(), std::hypot(4.0f, 1.0f), 1e-3f);

  // With position updates on, a move from outside is taken in as well.
  agent->SetUpdatePosition(true);
  t->SetPosition({3.0f, 0.0f, 0.0f});
  Engine::Step(0.1);
  EXPECT_NEAR(t->Position().x, 3.0f + agent->speed() * 0.1f, 1e-3f);
  // A jump finds the mesh anew and plans again.
  t->SetPosition({-9.0f, 0.0f, -4.0f});
  Engine::Step(0.1);
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
  // The jump is taken in, the new path planned and the first stretch walked within the same step,
  // so one step's walk is already gone from the straight distance of about 15.52 m.
  EXPECT_NEAR(agent->remainingDistance(), std::hypot(15.0f, 4.0f) - agent->speed() * 0.1f, 0.01f);
}

TEST_F(NavMeshAgentTest, SwitchedOffItHasNoPath) {
  // The capture has to exist before the refused call below, whose warning it is asked for.
  LogCapture log;
  FlatNavMesh::Create(-10.0f, -5.0f, 10.0f, 5.0f);
  NavMeshAgent* agent = Walker({0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(agent->SetDestination({5.0f, 0.0f, 0.0f}));
  agent->GetGameObject()->GetComponent<NavMeshAgent>()->SetEnabled(false);
  EXPECT_FALSE(agent->Enabled());
  EXPECT_FALSE(agent->IsActiveAndEnabled());
  EXPECT_FALSE(agent->hasPath());
  EXPECT_FALSE(agent->SetDestination({5.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "NavMeshAgent.SetDestination: the agent is switched off [Walker]"));
  Engine::Step(0.1);
  EXPECT_EQ(agent->GetTransform()->Position(), Vector3::Zero());

  agent->SetEnabled(true);
  ASSERT_TRUE(agent->SetDestination({5.0f, 0.0f, 0.0f}));
  Engine::Step(0.1);
  EXPECT_GT(agent->GetTransform()->Position().x, 0.0f);
  // Off the mesh, nothing is planned.
  NavMeshAgent* lost = Walker({50.0f, 0.0f, 0.0f});
  EXPECT_FALSE(lost->SetDestination({0.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(lost->isOnNavMesh());
  // A refused destination also drops the path the agent was walking; it does not go on to the old
  // target.
  EXPECT_FALSE(agent->SetDestination({0.0f, 0.0f, 30.0f}));
  EXPECT_FALSE(agent->hasPath());
}

TEST_F(NavMeshAgentTest, ItsPathEndsShortOfAnUnreachableTarget) {
  FlatNavMesh::Create(-10.0f, -5.0f, 10.0f, 5.0f);
  NavMeshAgent* agent = Walker({0.0f, 0.0f, 0.0f});
  // The target lies 1 m beyond the edge at z = 5, near enough for a partial path, and
  // SetDestination still returns true for that.
  ASSERT_TRUE(agent->SetDestination({3.0f, 0.0f, 6.0f}));
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathPartial);
  const NavMeshPath path = agent->path();
  ASSERT_EQ(path.corners.size(), 2u);
  EXPECT_LT(Vector3::Distance(path.corners.back(), {3.0f, 0.0f, 5.0f}), 0.02f);
  NavMeshPath other;
  EXPECT_TRUE(agent->CalculatePath({-3.0f, 0.0f, 2.0f}, other));
  EXPECT_EQ(other.status, NavMeshPathStatus::PathComplete);
  // The target hangs 3 m above the floor; the warp puts the object down on the mesh and discards
  // the path.
  EXPECT_TRUE(agent->Warp({-9.0f, 3.0f, 0.0f}));
  EXPECT_FALSE(agent->hasPath());
  EXPECT_LT(Vector3::Distance(agent->GetTransform()->Position(), {-9.0f, 0.0f, 0.0f}), 0.02f);
}

}  // namespace
