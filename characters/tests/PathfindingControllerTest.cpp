/*
 * Runs a walking character frame by frame on a small nav mesh and checks what its agent, animator
 * and counters hold afterwards. The fixture lays a flat floor before a test starts; the test then
 * asks a walker to move or turn and advances the game until the path ends, gets stuck or is
 * planned again. The active nav mesh is global state, so a test that needs another floor swaps it
 * in its own body. Loops that make a walker per case destroy it and run one more frame before the
 * next case. The closing test feeds a second animator by name and expects the walker's animator to
 * match it bit for bit.
 */
#include "characters/PathfindingController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <numbers>
#include <vector>

#include "characters/tests/CharacterTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Time.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/tests/TestLevels.h"

using namespace platform;
using namespace platform::engine;
using platform::nav::FlatNavMesh;
using platform::nav::NavMesh;
using platform::nav::NavMeshAgent;

namespace {

class PathfindingControllerTest : public chartest::CharacterFixture {
protected:
  void SetUp() override {
    CharacterFixture::SetUp();
    // The numbers are the lowest x and z, then the highest, so the floor spans x 0 to 40 and z 0
    // to 30. A target at z 31 therefore lies one metre off it.
    NavMesh::SetActive(FlatNavMesh::Create(0.0f, 0.0f, 40.0f, 30.0f));
  }
  // A walker at (5, 0, 5) facing +z, told to walk to the far end of the hall.
  PathfindingController* WalkingAhead(EndReached callback = {}) {
    // The walk is 23 metres long. At the agent's normal speed of 1.4 that takes about 16 seconds,
    // so the tests that use this walker for a few seconds look at a path still under way.
    PathfindingController* walker = Walker({5.0f, 0.0f, 5.0f});
    walker->MoveToPoint({5.0f, 0.0f, 28.0f}, std::move(callback), 0.5f);
    return walker;
  }
};

TEST_F(PathfindingControllerTest, FindAngleIsSignedAroundUp) {
  struct Case {
    const char* name;
    Vector3 to;
    float expected;
  };
  const float pi = std::numbers::pi_v<float>;
  // Angles are in radians and measured from +z, positive towards +x, whatever the length of the
  // vector. Straight behind could be either sign; the table fixes it as +pi. A zero vector has no
  // direction and must give 0; a NaN would fail the comparison below.
  const std::vector<Case> cases = {
      {"ahead", {0, 0, 2}, 0.0f},          {"right", {1, 0, 0}, pi / 2},
      {"left", {-3, 0, 0}, -pi / 2},       {"straight behind", {0, 0, -1}, pi},
      {"zero vector", {0, 0, 0}, 0.0f},    {"half right ahead", {1, 0, 1}, pi / 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(PathfindingController::FindAngle({0, 0, 1}, c.to, Vector3::Up()), c.expected, 1e-5f);
  }
}

TEST_F(PathfindingControllerTest, ARequestAlreadyWithinReachCallsBackBeforeItReturns) {
  PathfindingController* walker = Walker({5.0f, 0.0f, 5.0f});
  Frames(2);
  // Both values are made non-zero first, so the zeros checked below must have been written by the
  // ending path and cannot be left over from the start.
  walker->anim->SetFloat("Speed", 0.8f);
  walker->anim->SetFloat("AngularSpeed", 0.4f);
  std::vector<GameObject*> arrived;
  // The target is sqrt(0.2 * 0.2 + 0.1 * 0.1), about 0.22, away and so inside the reach of 0.5.
  // The callback runs within this call, and no frame is needed.
  walker->MoveToPoint({5.2f, 0.0f, 5.1f}, [&](GameObject* go) { arrived.push_back(go); }, 0.5f);
  ASSERT_EQ(arrived.size(), 1u);
  EXPECT_EQ(arrived[0], walker->GetGameObject());
  EXPECT_TRUE(walker->pathCompleted);
  EXPECT_FALSE(walker->navMeshAgent->Enabled());
  EXPECT_EQ(walker->anim->GetFloat("Speed"), 0.0f);
  EXPECT_EQ(walker->anim->GetFloat("AngularSpeed"), 0.0f);
  Frames(30);
  EXPECT_EQ(arrived.size(), 1u) << "an ended path never calls back again";
}

TEST_F(PathfindingControllerTest, CancelMovementEndsThePathWithoutTheCallback) {
  struct Case {
    bool stop;
    bool agentStaysOn;
  };
  // Without stop only the path ends: the agent stays enabled and Speed keeps the value it had.
  // With stop the agent is switched off and both animator values drop to 0.
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.stop ? "stop" : "no stop");
    int calls = 0;
    PathfindingController* walker = WalkingAhead([&](GameObject*) { ++calls; });
    // The walker needs these frames to get up speed. With Speed still near 0, a value left alone
    // and a value set to 0 could not be told apart.
    Frames(30);
    ASSERT_FALSE(walker->pathCompleted);
    const float speed = walker->anim->GetFloat("Speed");
    ASSERT_GT(speed, 0.5f);
    walker->CancelMovement(c.stop);
    EXPECT_TRUE(walker->pathCompleted);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(walker->navMeshAgent->Enabled(), c.agentStaysOn);
    EXPECT_EQ(walker->anim->GetFloat("Speed"), c.stop ? 0.0f : speed);
    if (c.stop) {
      EXPECT_EQ(walker->anim->GetFloat("AngularSpeed"), 0.0f);
    }
    Frames(10);
    EXPECT_EQ(calls, 0);
    // The callback refers to this pass's calls variable, so the walker that holds it goes before
    // the variable does.
    Object::Destroy(walker->GetGameObject());
    Frames(1);
  }
}

// Stuck time belongs to movement by root motion. Here 2 seconds pass with a StuckTime of 0.2, ten
// times the limit, and with the flag off both counters still stay at 0.
TEST_F(PathfindingControllerTest, WithoutApplyRootMotionNoStuckTimeIsCounted) {
  PathfindingController* walker = WalkingAhead();
  walker->StuckTime = 0.2f;
  walker->anim->SetBool("ApplyRootMotion", false);
  walker->anim->SetSpeed(0.0f);  // the animation stands still, as if blocked
  Seconds(2.0);
  EXPECT_EQ(walker->timeStuck, 0.0f);
  EXPECT_EQ(walker->stuckCounter, 0);
}

// Blocked for 1 second, timeStuck rises to about 1.0. Walking for 0.25 seconds takes off 0.5, and
// 0.3 seconds more could take off 0.6, which is more than is left. The value stops at exactly 0
// and the step counter goes back to 0 with it.
TEST_F(PathfindingControllerTest, StuckTimeFallsTwiceAsFastAsItRises) {
  PathfindingController* walker = WalkingAhead();
  // The counter starts once timeStuck is past this limit. With 0.9 the blocked second exceeds it
  // by about 0.1 seconds, enough to count some steps but fewer than the ten at which the character
  // would be moved.
  walker->StuckTime = 0.9f;
  Seconds(1.0);
  ASSERT_EQ(walker->timeStuck, 0.0f) << "walking normally counts nothing";
  walker->anim->SetSpeed(0.0f);  // blocked: the animation no longer moves the agent
  Seconds(1.0);
  EXPECT_NEAR(walker->timeStuck, 1.0f, 0.05f);
  EXPECT_GT(walker->stuckCounter, 0);
  EXPECT_LT(walker->stuckCounter, 10);
  walker->anim->SetSpeed(1.0f);
  Seconds(0.25);
  EXPECT_NEAR(walker->timeStuck, 0.5f, 0.07f);
  Seconds(0.3);
  EXPECT_EQ(walker->timeStuck, 0.0f);
  EXPECT_EQ(walker->stuckCounter, 0);
}

TEST_F(PathfindingControllerTest, TenStuckStepsMoveTheCharacterWithinThreeMetres) {
  PathfindingController* walker = WalkingAhead();
  walker->StuckTime = 0.5f;
  Seconds(0.5);
  walker->anim->SetSpeed(0.0f);
  LogCapture log;
  const Vector3 before = walker->GetTransform()->Position();
  int lastCount = 0;
  int frames = 0;
  // The limit of 300 frames turns a warning that never comes into a failed assertion below and not
  // an endless loop.
  while (log.Texts(LogLevel::Warning).empty() && frames < 300) {
    // The count is read before the frame runs, so after the loop it is the value from just before
    // the warning. It must be 9: the tenth stuck step moves the character and sets both counters
    // back to 0, which is why 10 is not seen afterwards.
    lastCount = walker->stuckCounter;
    Frames(1);
    ++frames;
  }
  ASSERT_TRUE(log.Contains(LogLevel::Warning, "Stuck to long -> Forcefully resetting the position of the character"));
  EXPECT_EQ(lastCount, 9);
  EXPECT_EQ(walker->stuckCounter, 0);
  EXPECT_EQ(walker->timeStuck, 0.0f);
  const Vector3 after = walker->GetTransform()->Position();
  EXPECT_GT(chartest::Across(before, after), 0.0f);
  EXPECT_LE(chartest::Across(before, after), 3.0f);
  EXPECT_FALSE(walker->pathCompleted) << "the path is planned again from the new place";
}

TEST_F(PathfindingControllerTest, WithoutAReachablePointTheCharacterStaysWhereItIs) {
  PathfindingController* walker = WalkingAhead();
  Frames(5);
  // Without an active mesh the answer is an empty optional. The origin must not stand for "nothing
  // found", because the tiny mesh below makes the origin a proper result.
  NavMesh::SetActive(nullptr);
  EXPECT_FALSE(walker->RandomReachablePoint(3.0f).has_value());
  NavMesh::SetActive(FlatNavMesh::Create(-0.01f, -0.01f, 0.01f, 0.01f));
  Frames(1);
  walker->GetTransform()->SetPosition({0.0f, 0.0f, 0.0f});
  Frames(1);
  // Every point found on this mesh lies at the origin (within a hair), which
  // is an answer like any other.
  const auto point = walker->RandomReachablePoint(0.5f);
  ASSERT_TRUE(point.has_value());
  // The corners of this mesh are sqrt(0.01 * 0.01 + 0.01 * 0.01), about 0.014, from the origin, so
  // 0.02 covers the whole floor.
  EXPECT_LT(point->Magnitude(), 0.02f);
}

TEST_F(PathfindingControllerTest, ATurnWithinTheToleranceEndsInTheSecondFrame) {
  struct Case {
    const char* name;
    float degrees;
    int maxFrames;
  };
  // One degree is inside the tolerance: the request itself turns, and the very next frame must end
  // the turn and call back. A quarter turn has to be worked off over several frames and gets up to
  // 200.
  for (const Case& c : {Case{"one degree", 1.0f, 1}, Case{"a quarter turn", 90.0f, 200}}) {
    SCOPED_TRACE(c.name);
    PathfindingController* walker = Walker({5.0f, 0.0f, 5.0f});
    Frames(1);
    const Vector3 direction = Quaternion::AngleAxis(c.degrees, Vector3::Up()) * Vector3::Forward();
    int calls = 0;
    walker->TurnToTarget_DONOTUSE(direction, [&](GameObject*) { ++calls; });
    EXPECT_EQ(calls, 0) << "the first frame only turns";
    int frames = 0;
    while (calls == 0 && frames < c.maxFrames) {
      Frames(1);
      ++frames;
    }
    EXPECT_EQ(calls, 1);
    EXPECT_LE(frames, c.maxFrames);
    // The character must end up on the direction itself and not merely within the tolerance. A
    // remaining error of one degree would be about 0.017 here, far above 1e-4.
    EXPECT_TRUE(Vector3::ApproximatelyEqual(walker->GetTransform()->Forward(), direction, 1e-4f));
    EXPECT_EQ(walker->anim->GetFloat("AngularSpeed"), 0.0f);
    Object::Destroy(walker->GetGameObject());
    Frames(1);
  }
}

TEST_F(PathfindingControllerTest, APartialPathIsPlannedAgainEveryPhysicsStep) {
  struct Case {
    const char* name;
    Vector3 target;
    bool replanned;
  };
  // The second target is outside the floor, which ends at z 30, so a path can lead only part of
  // the way there. The first lies well inside and gets a complete path.
  for (const Case& c : {Case{"complete path", {5.0f, 0.0f, 25.0f}, false},
                        Case{"beyond the mesh", {5.0f, 0.0f, 31.0f}, true}}) {
    SCOPED_TRACE(c.name);
    PathfindingController* walker = Walker({5.0f, 0.0f, 5.0f});
    // With 20 metres or more to go, the half second below cannot bring the walker to its target,
    // so the values read afterwards belong to a path in progress.
    walker->MoveToPoint(c.target, {}, 0.5f);
    ASSERT_FALSE(walker->pathCompleted);
    Seconds(0.5);
    // Each plan sets the regular reset back to its full period.
    if (c.replanned) {
      // Exact equality is meant: a plan writes the constant itself. If planning stopped along the
      // way, the countdown would show up as a lower value, as it does in the other case.
      EXPECT_EQ(walker->TimeTillReset, PathfindingController::RESETDURATION);
    } else {
      EXPECT_NEAR(walker->TimeTillReset, PathfindingController::RESETDURATION - 0.5f, 0.03f);
    }
    Object::Destroy(walker->GetGameObject());
    Frames(1);
  }
}

TEST_F(PathfindingControllerTest, WalksToItsTargetOnTheFlatMeshAndRoundWalls) {
  struct Case {
    const char* name;
    bool rooms;
    Vector3 from, to;
    double maxSeconds;
  };
  const std::vector<Case> cases = {
      {"straight over the flat mesh", false, {5, 0, 5}, {12, 0, 20}, 20.0},
      {"through two doors across the corridor", true, navtest::RoomCenter(1), navtest::RoomCenter(6), 40.0},
      {"along the corridor into a far room", true, navtest::RoomCenter(0), navtest::RoomCenter(9), 60.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built when the loop first gets here and shared by the later cases, so the rooms are not
    // built again for each of them.
    static const auto rooms = platform::nav::NavMeshData::Build(navtest::TenRooms(), {});
    NavMesh::SetActive(c.rooms ? rooms : FlatNavMesh::Create(0.0f, 0.0f, 40.0f, 30.0f));
    PathfindingController* walker = Walker(c.from);
    Frames(1);
    int arrivals = 0;
    walker->MoveToPoint(c.to, [&](GameObject*) { ++arrivals; }, 0.5f);
    LogCapture log;
    double elapsed = 0.0;
    // The straight case covers sqrt(7 * 7 + 15 * 15), about 16.6 metres, or some 12 seconds at
    // 1.4. Its limit of 20 leaves room for turning and getting up speed.
    while (arrivals == 0 && elapsed < c.maxSeconds) {
      Frames(1);
      elapsed += kFrame;
    }
    EXPECT_EQ(arrivals, 1);
    EXPECT_LT(chartest::Across(walker->GetTransform()->Position(), c.to), 0.5f);
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    // A walker that was put somewhere else after getting stuck could still arrive and pass the
    // distance check, so that way of arriving is ruled out separately.
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "Stuck to long -> Forcefully resetting the position of the character"));
    Object::Destroy(walker->GetGameObject());
    Frames(1);
  }
}

TEST_F(PathfindingControllerTest, DisablingStandsTheCharacterAndEnablingRestoresTheAgent) {
  PathfindingController* walker = WalkingAhead();
  auto* obstacle = walker->GetGameObject()->AddComponent<platform::nav::NavMeshObstacle>();
  // The obstacle is added after the walker was made, so the controller is given it by hand.
  walker->navObstacle = obstacle;
  Frames(10);
  LogCapture log;
  walker->DisablePathfinder();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Disabling Pathfinder for:  " + walker->Name()));
  EXPECT_FALSE(walker->navMeshAgent->Enabled());
  EXPECT_FALSE(obstacle->Enabled());
  EXPECT_TRUE(walker->ForceWait);
  // The agent was on when the pathfinder was disabled, and this flag keeps that. EnablePathfinder
  // then brings the agent back and lifts ForceWait.
  EXPECT_TRUE(walker->prevAgentStatus);
  walker->EnablePathfinder();
  EXPECT_TRUE(walker->navMeshAgent->Enabled());
  EXPECT_FALSE(obstacle->Enabled()) << "agent and obstacle are never on together";
  EXPECT_FALSE(walker->ForceWait);

  // With AllowDisable off the call has no effect and does not even warn. The log is cleared first
  // because the capture still holds the warning from the call above.
  walker->AllowDisable = false;
  log.Clear();
  walker->DisablePathfinder();
  EXPECT_TRUE(walker->navMeshAgent->Enabled());
  EXPECT_TRUE(log.Entries().empty());
}

TEST_F(PathfindingControllerTest, SpeedsComeFromTheAgent) {
  PathfindingController* walker = Walker({5.0f, 0.0f, 5.0f});
  EXPECT_FLOAT_EQ(walker->NormalSpeed(), 1.4f);
  EXPECT_FLOAT_EQ(walker->RunningSpeed(), 1.4f * 1.6f);
  // The new speed goes to the agent alone. NormalSpeed still answers 1.4 afterwards, so it does
  // not simply read the agent's current speed.
  walker->SetSpeed(2.5f);
  EXPECT_FLOAT_EQ(walker->navMeshAgent->speed(), 2.5f);
  EXPECT_FLOAT_EQ(walker->NormalSpeed(), 1.4f);
  walker->SetVelocity(9.0f);
  EXPECT_EQ(walker->Velocity(), 0.0f);
  EXPECT_FLOAT_EQ(walker->deadZone, 5.0f);
  Frames(1);
  // The dead zone starts out as 5 degrees and is turned into radians by the first frame: 5 *
  // 0.017453292 is about 0.087. Code that reads or sets it must know whether that frame has
  // already run.
  EXPECT_NEAR(walker->deadZone, 5.0f * 0.017453292f, 1e-7f);
}

TEST_F(PathfindingControllerTest, WithoutAnArrivalTestTheWalkEndsWithAnError) {
  PathfindingController* walker = Walker({5.0f, 0.0f, 5.0f});
  LogCapture log;
  int calls = 0;
  // A default TargetReachedCheck holds no test for arrival. The request then ends within this
  // call, 15 metres short of the target: it logs the error, marks the path completed and still
  // calls back once, so a caller waiting for the callback is not left hanging.
  walker->MoveToPoint({5.0f, 0.0f, 20.0f}, [&](GameObject*) { ++calls; }, TargetReachedCheck());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "No distance function provided!" + walker->Name()));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(walker->pathCompleted);
}

}  // namespace

namespace {

// A controller with the given parameters ("name:Type") and one state.
std::shared_ptr<const AnimatorController> ControllerWith(const std::vector<std::string>& parameters) {
  // Each entry is split at its colon, so Speed:Float gives the name Speed and the type Float. The
  // colon is required: without one, npos + 1 wraps round to 0 and the whole entry would become
  // both name and type.
  std::string json = R"({"name": "Test", "parameters": [)";
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const auto colon = parameters[i].find(':');
    // The comma goes in front of every entry but the first, since JSON allows none after the last.
    json += (i ? ", " : "") + std::string(R"({"name": ")") + parameters[i].substr(0, colon) + R"(", "type": ")" +
            parameters[i].substr(colon + 1) + R"("})";
  }
  json += R"(], "layers": [{"name": "Base Layer", "states": [{"name": "Locomotion"}]}]})";
  return AnimatorController::ReadJson(json, "test.json");
}

TEST_F(PathfindingControllerTest, TheDrivenValuesFollowWhicheverControllerTheAnimatorHas) {
  // The walker's values go to its animator's parameters as the same named
  // calls on a twin animator put them: through controllers that lack a
  // parameter or give it another type, none at all, and back.
  PathfindingController* walker = Walker({5.0f, 0.0f, 5.0f});
  Animator* twin = GameObject::Create("Twin")->AddComponent<Animator>();
  const auto full = ControllerWith({"Speed:Float", "AngularSpeed:Float", "ApplyRootMotion:Bool"});
  // The walker's own controller and the full one both come up twice, with poorer ones in between.
  // Anything the walker remembered about the parameters of one controller and used on the next
  // would show as a difference from the twin.
  const std::vector<std::shared_ptr<const AnimatorController>> controllers = {
      walker->anim->runtimeAnimatorController(),
      full,
      ControllerWith({"AngularSpeed:Float"}),
      ControllerWith({"Speed:Int", "AngularSpeed:Float", "ApplyRootMotion:Trigger"}),
      nullptr,
      full,
      walker->anim->runtimeAnimatorController(),
  };
  int step = 0;
  for (const auto& controller : controllers) {
    SCOPED_TRACE("controller " + std::to_string(step));
    walker->anim->SetRuntimeAnimatorController(controller);
    twin->SetRuntimeAnimatorController(controller);
    for (int i = 0; i < 4; ++i, ++step) {
      // The step runs on across controllers. Speed goes through 0 to 1.2 in five values and the
      // angle through -0.2 to 0.2 in three, so a pair comes back only after 15 steps and damping
      // gets a new goal each time.
      const float speed = 0.3f * static_cast<float>(step % 5), angle = 0.2f * static_cast<float>(step % 3) - 0.2f;
      walker->SetValues(speed, angle);
      const float dt = Time::DeltaTime();
      twin->SetFloat("Speed", speed, walker->speedDampTime, dt);
      // The walker divides the angle by its response time before it drives the parameter. The twin
      // has to repeat that, with the same damping and the same delta time, to end up on the same
      // bits.
      twin->SetFloat("AngularSpeed", angle / walker->angleResponseTime, walker->angularSpeedDampTime, dt);
      for (const char* name : {"Speed", "AngularSpeed"}) {
        const float got = walker->anim->GetFloat(name), want = twin->GetFloat(name);
        // Comparing bytes is stricter than ==, which would take 0.0 and -0.0 as equal and would
        // fail on two identical NaNs.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << name << " " << got << " != " << want;
      }
      Frames(1);
    }
  }
  Object::Destroy(twin->GetGameObject());
}

}  // namespace
