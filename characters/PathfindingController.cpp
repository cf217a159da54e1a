/*
 * Walks a character to a point by letting a NavMeshAgent steer while the animator supplies the
 * motion. MoveToPoint stores target, reach check and callback and gives the agent its destination.
 * Each physics step then tests for arrival, replans where needed and turns the agent's desired
 * velocity into the animator's Speed and AngularSpeed. OnAnimatorMove closes the loop by feeding
 * root motion back to the agent, or straight to the transform when the agent is not in charge. It
 * also times how long the walker is stuck and finally moves it to a random reachable point. On a
 * stopping arrival the obstacle replaces the agent.
 */
#include "characters/PathfindingController.h"

#include <cmath>
#include <utility>

#include "characters/CharacterRandom.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/RandomPoint.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/YieldInstruction.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshObstacle.h"

using platform::Log;
using platform::engine::Animator;
using platform::engine::GameObject;
using platform::engine::Quaternion;
using platform::engine::Routine;
using platform::engine::Time;
using platform::engine::Vector2;
using platform::engine::Vector3;
using platform::nav::NavMesh;
using platform::nav::NavMeshAgent;
using platform::nav::NavMeshObstacle;
using platform::nav::NavMeshPath;
using platform::nav::NavMeshPathStatus;

namespace {

constexpr float kDegToRad = 0.017453292f;
// A turn counts as done within this angle (rad).
constexpr float kTurnDone = 0.03f;
// The desired and the actual forward speed may differ by this much (m/s)
// before the walker counts as stuck.
constexpr float kStuckSpeedGap = 1.0f;
constexpr int kStuckSteps = 10;
constexpr int kReachableTries = 30;

// The length of v projected on the unit direction d.
float ProjectedLength(const Vector3& v, const Vector3& d) { return std::abs(Vector3::Dot(v, d)); }

}  // namespace

void PathfindingController::Awake() {
  navMeshAgent = GetComponent<NavMeshAgent>();
  if (navMeshAgent == nullptr) navMeshAgent = GetGameObject()->AddComponent<NavMeshAgent>();
  if (navMeshAgent->Enabled()) navMeshAgent->SetEnabled(false);
  // Rotation comes from the animation in OnAnimatorMove and replanning from FixedUpdate, so the
  // agent's own versions are switched off.
  navMeshAgent->SetUpdateRotation(false);
  navMeshAgent->SetAutoTraverseOffMeshLink(false);
  navMeshAgent->SetAutoRepath(false);
  m_normalSpeed = navMeshAgent->speed();
  anim = GetComponent<Animator>();
  navObstacle = GetComponent<NavMeshObstacle>();
  // An obstacle that is already on keeps the agent off until a move exchanges the two.
  if (navObstacle == nullptr || !navObstacle->Enabled()) navMeshAgent->SetEnabled(true);
  obsAvoidance = static_cast<int>(navMeshAgent->obstacleAvoidanceType());
  _renderer = GetComponentInChildren<platform::engine::Renderer>();
  RegisterMessage("OnAnimatorMove", &PathfindingController::OnAnimatorMove);
}

// Converts degrees to radians in place, so it must run only once: 5 becomes about 0.087, and a
// second run would make that 0.0015.
void PathfindingController::Start() { deadZone *= kDegToRad; }

float PathfindingController::Speed() const { return navMeshAgent != nullptr ? navMeshAgent->speed() : 0.0f; }

void PathfindingController::SetSpeed(float value) {
  if (navMeshAgent != nullptr) navMeshAgent->SetSpeed(value);
}

float PathfindingController::Velocity() const {
  return navMeshAgent != nullptr ? navMeshAgent->velocity().Magnitude() : 0.0f;
}

void PathfindingController::MoveToPoint(const Vector3& point, EndReached callback, float reachTargetDistance) {
  MoveToPoint(point, std::move(callback), [reachTargetDistance](const Vector2& own, const Vector2& destination) {
    // The comparison is strict, so a distance of 0 is never reached.
    return Vector2::Distance(own, destination) < reachTargetDistance;
  });
}

void PathfindingController::MoveToPoint(const Vector3& point, EndReached callback,
                                        TargetReachedCheck targetReachedCheck) {
  target = point;
  // Ends a turn still in progress, which would otherwise keep writing its own values to the
  // animator; its callback is then not called. A path recalculation cut off here may leave the
  // agent off, but SetUp switches it on again.
  StopAllCoroutines();
  SetUp({point, std::move(callback), std::move(targetReachedCheck)});
}

void PathfindingController::CancelMovement(bool stopMovement) {
  pathCompleted = true;
  // Cleared before EndOfPath, which would otherwise report the cancelled move as an arrival.
  endCallback = nullptr;
  EndOfPath(stopMovement);
}

bool PathfindingController::IsInLocomotionState() const {
  // IsName("Locomotion") with the name's hash made once: the animation step
  // of every walker asks.
  static const int kLocomotion = Animator::StringToHash("Locomotion");
  if (anim == nullptr) return false;
  const platform::engine::AnimatorStateInfo info = anim->GetCurrentAnimatorStateInfo(0);
  return (info.shortNameHash == kLocomotion || info.fullPathHash == kLocomotion) && !anim->IsInTransition(0);
}

bool PathfindingController::Moving() const { return !pathCompleted && Enabled(); }

void PathfindingController::DisablePathfinder() {
  if (!AllowDisable) return;
  Log::Warning("Disabling Pathfinder for:  " + Name());
  // Read before the switch below, which turns the agent off; EnablePathfinder restores this
  // status.
  prevAgentStatus = navMeshAgent != nullptr && navMeshAgent->Enabled();
  prevForeWait = ForceWait;
  SetNavmeshAgentActive(false);
  // Switching the agent off has just turned the obstacle on, so it is turned off again here and
  // the character ends with neither.
  if (navObstacle != nullptr) navObstacle->SetEnabled(false);
  ForceWait = true;
}

void PathfindingController::EnablePathfinder() {
  SetNavmeshAgentActive(prevAgentStatus);
  ForceWait = false;
}

void PathfindingController::TurnToTarget_DONOTUSE(const Vector3& forward,
                                                  std::function<void(GameObject*)> callback) {
  m_turn = StartCoroutine(AnimateTurn({forward, std::move(callback)}));
}

Routine PathfindingController::TryToRecalcPath() {
  SetNavmeshAgentActive(false);
  co_yield platform::engine::WaitForEndOfFrame();
  co_yield platform::engine::WaitForEndOfFrame();
  SetNavmeshAgentActive(true);
}

// Ends the walk without calling the callback. The zeros go through the damped SetValues, so the
// animator may not reach them at once.
void PathfindingController::Reset() {
  speed = 0.0f;
  angle = 0.0f;
  timeStuck = 0.0f;
  pathCompleted = true;
  SetValues(0.0f, 0.0f);
}

void PathfindingController::OnDisable() { Reset(); }

// Gives the signed angle in radians, positive when the cross product points along up. Turning from
// (0,0,1) to (1,0,0) with up (0,1,0) gives about +1.57, the opposite turn -1.57. A zero direction
// gives 0, so an agent that wants to stand still causes no turn.
float PathfindingController::FindAngle(const Vector3& from, const Vector3& to, const Vector3& up) {
  if (to == Vector3::Zero()) return 0.0f;
  const float sign = Vector3::Dot(up, Vector3::Cross(from, to)) < 0.0f ? -1.0f : 1.0f;
  return characters::AngleDegrees(from, to) * sign * kDegToRad;
}

// Looks the parameter indices up again only when the animator's controller has changed. Needs a
// non-null anim, which both callers check first. A negative index makes them fall back to access
// by name.
const PathfindingController::AnimatorParams& PathfindingController::Params() {
  const auto& controller = anim->runtimeAnimatorController();
  if (controller != m_params.controller) {
    using Type = platform::engine::AnimatorControllerParameterType;
    m_params.controller = controller;
    m_params.applyRootMotion = anim->ParameterIndex("ApplyRootMotion", Type::Bool);
    m_params.speed = anim->ParameterIndex("Speed", Type::Float);
    m_params.angularSpeed = anim->ParameterIndex("AngularSpeed", Type::Float);
  }
  return m_params;
}

void PathfindingController::SetValues(float speedValue, float angleValue) {
  if (anim == nullptr) return;
  const float dt = Time::DeltaTime();
  const AnimatorParams& params = Params();
  if (params.speed >= 0) anim->SetFloatAt(params.speed, speedValue, speedDampTime, dt);
  else anim->SetFloat("Speed", speedValue, speedDampTime, dt);
  // The angle becomes a turning rate: 0.6 rad with a response time of 0.5 s asks for 1.2 rad/s.
  if (params.angularSpeed >= 0)
    anim->SetFloatAt(params.angularSpeed, angleValue / angleResponseTime, angularSpeedDampTime, dt);
  else anim->SetFloat("AngularSpeed", angleValue / angleResponseTime, angularSpeedDampTime, dt);
}

// Agent and obstacle are never on together: the one going off is switched
// first.
void PathfindingController::SetNavmeshAgentActive(bool active) {
  if (active) {
    // IsInLocomotionState is false without an animator, so anim is not null when the trigger is
    // read.
    if (IsInLocomotionState() && anim->IsTriggerSet("ActionFinished")) anim->ResetTrigger("ActionFinished");
    if (navObstacle != nullptr) navObstacle->SetEnabled(false);
    if (navMeshAgent != nullptr) navMeshAgent->SetEnabled(true);
  } else {
    if (navMeshAgent != nullptr) navMeshAgent->SetEnabled(false);
    if (navObstacle != nullptr) navObstacle->SetEnabled(true);
  }
}

void PathfindingController::SetUp(SetUpMovementParameter request) {
  CheckTargetReached = std::move(request.targetReachedCheck);
  endCallback = std::move(request.callback);
  // The agent must be on before it is given a destination.
  SetNavmeshAgentActive(true);
  StopCoroutine(m_turn);
  // A character already at the target ends the move here, so the callback runs before MoveToPoint
  // returns.
  if (TargetReached()) {
    EndOfPath(true);
  } else {
    SetDestination();
  }
}

void PathfindingController::SetDestination() {
  // The walk counts as running only once the agent has accepted the target. A refusal is logged,
  // leaves pathCompleted as it was and does not call the callback.
  if (navMeshAgent != nullptr && navMeshAgent->SetDestination(target)) {
    pathCompleted = false;
    TimeTillReset = RESETDURATION;
  } else {
    Log::Error(Name() + " Error finding path to target: " + target.ToString());
  }
}

bool PathfindingController::TargetReached() {
  if (!CheckTargetReached) {
    Log::Error("No distance function provided!" + Name());
    // A missing check counts as arrival, so the move ends instead of walking on without an end.
    return true;
  }
  const Vector3 own = GetTransform()->Position();
  // Only x and z are compared: a target 3 m straight above the character counts as reached.
  return CheckTargetReached(Vector2(own.x, own.z), Vector2(target.x, target.z));
}

// The callback stays set: pathCompleted keeps it from running twice.
void PathfindingController::EndOfPath(bool stop) {
  pathCompleted = true;
  if (stop) {
    speed = 0.0f;
    angle = 0.0f;
    if (anim != nullptr) {
      // Written without damping, unlike SetValues, so the values are zero at once.
      anim->SetFloat("Speed", 0.0f);
      anim->SetFloat("AngularSpeed", 0.0f);
    }
    SetNavmeshAgentActive(false);
  }
  if (endCallback) endCallback(GetGameObject());
}

// Needs a non-null agent; the callers check that.
void PathfindingController::ReplanPath() {
  navMeshAgent->ResetPath();
  SetDestination();
}

void PathfindingController::FixedUpdate() {
  if (ResetPath) {
    if (navMeshAgent != nullptr) ReplanPath();
    ResetPath = false;
  }
  if (pathCompleted) return;
  // While waiting, neither arrival is tested nor the replan timer run down; the move resumes where
  // it was.
  if (ForceWait) {
    SetValues(0.0f, 0.0f);
    return;
  }
  // Tested before the agent is looked at, so a walk also ends when the character reaches its
  // target with the agent off.
  if (TargetReached()) {
    EndOfPath(true);
    return;
  }
  if (navMeshAgent == nullptr || !navMeshAgent->Enabled()) return;
  TimeTillReset -= Time::FixedDeltaTime();
  if (TimeTillReset <= 0.0f) {
    ReplanPath();
    // SetDestination restarts the timer only on success; this restarts it after a refusal as well.
    TimeTillReset = RESETDURATION;
  }
  if (!navMeshAgent->isOnNavMesh()) Log::Error(Name() + " not on navmesh!!");
  // The agent's corner list is empty exactly when it has no path on the
  // mesh; asking for the flag spares building the list every step.
  const NavMeshPathStatus status = navMeshAgent->pathStatus();
  const bool noCorners = !navMeshAgent->hasPath() || !navMeshAgent->isOnNavMesh();
  // An invalid status counts only when the agent has a path and is not still computing one. A
  // partial path or none at all leads to a new plan on its own.
  if ((navMeshAgent->hasPath() && !navMeshAgent->pathPending() && status == NavMeshPathStatus::PathInvalid) ||
      status == NavMeshPathStatus::PathPartial || noCorners) {
    ReplanPath();
  }
  const platform::engine::Transform* t = GetTransform();
  const Vector3 forward = t->Forward();
  const Vector3 desired = navMeshAgent->desiredVelocity();
  // Only the part along the facing counts, so the walker slows down in a turn: a desired 2 m/s at
  // 60 degrees to the side gives 1 m/s. The sign is dropped, so a direction straight behind still
  // gives 2.
  speed = ProjectedLength(desired, forward);
  angle = FindAngle(forward, desired, t->Up());
  SetValues(speed, angle);
}

void PathfindingController::OnAnimatorMove() {
  if (anim == nullptr) return;
  const int applyRootMotion = Params().applyRootMotion;
  if (!(applyRootMotion >= 0 ? anim->GetBoolAt(applyRootMotion) : anim->GetBool("ApplyRootMotion"))) return;
  platform::engine::Transform* t = GetTransform();
  const float dt = Time::DeltaTime();
  // The test of dt also guards the division by it further down.
  if (navMeshAgent != nullptr && navMeshAgent->Enabled() && dt > 0.0f && IsInLocomotionState()) {
    if (!navMeshAgent->updatePosition()) navMeshAgent->SetUpdatePosition(true);
    const float actual = ProjectedLength(navMeshAgent->velocity(), t->Forward());
    // Compares the speed wanted in the last physics step with the agent's real forward speed.
    // Stuck time drains twice as fast as it builds: 0.6 s is gone after 0.3 s of normal walking.
    if (std::abs(speed - actual) > kStuckSpeedGap && navMeshAgent->Enabled() && !ForceWait) {
      timeStuck += dt;
    } else {
      timeStuck -= 2.0f * dt;
    }
    // The counter is cleared only when the time runs out completely, so a short recovery does not
    // restart the count.
    if (timeStuck < 0.0f) {
      stuckCounter = 0;
      timeStuck = 0.0f;
    }
    if (timeStuck > StuckTime) StuckStep();
    // Root motion of this frame as a velocity: 0.03 m in 0.02 s gives 1.5 m/s. The agent, not the
    // transform, is moved by it.
    navMeshAgent->SetVelocity(anim->deltaPosition() / dt);
  } else {
    // Here the animation alone places the character, so the agent must not write the position too.
    if (navMeshAgent != nullptr) navMeshAgent->SetUpdatePosition(false);
    t->SetPosition(anim->rootPosition());
  }
  t->SetRotation(anim->rootRotation());
}

// Runs once per frame while the stuck time is over its limit, so the reset comes on the tenth such
// frame.
void PathfindingController::StuckStep() {
  ++stuckCounter;
  if (stuckCounter >= kStuckSteps) {
    ResetPosition();
    stuckCounter = 0;
    timeStuck = 0.0f;
  }
}

void PathfindingController::ResetPosition() {
  Log::Warning("Stuck to long -> Forcefully resetting the position of the character");
  if (const std::optional<Vector3> point = RandomReachablePoint(distance)) {
    // A warp places the agent and its object together.
    if (navMeshAgent != nullptr && navMeshAgent->Enabled()) {
      navMeshAgent->Warp(*point);
    } else {
      GetTransform()->SetPosition(*point);
    }
  }
  // The target and callback are unchanged, so the walk goes on from the new place. This also
  // happens when no point was found and the character did not move.
  if (navMeshAgent != nullptr) ReplanPath();
}

std::optional<Vector3> PathfindingController::RandomReachablePoint(float range) {
  if (navMeshAgent == nullptr) return std::nullopt;
  const Vector3 own = GetTransform()->Position();
  NavMeshPath path;
  for (int i = 0; i < kReachableTries; ++i) {
    const Vector3 point = own + platform::engine::InsideUnitSphere(characters::Random()) * range;
    // A random point may lie off the mesh, so the nearest mesh position within 1 m is taken. The
    // first one CalculatePath accepts wins; after 30 failures there is no result.
    const auto hit = NavMesh::SamplePosition(point, 1.0f, NavMesh::AllAreas);
    if (hit && navMeshAgent->CalculatePath(hit->position, path)) return hit->position;
  }
  return std::nullopt;
}

// The turn is taken by value, since it must outlive the call that started the coroutine. Each pass
// only feeds the angle to the animator, whose root rotation does the turning.
Routine PathfindingController::AnimateTurn(CoroutineStruct turn) {
  // The test reads the angle of the previous frame, so the loop runs at
  // least once.
  do {
    const platform::engine::Transform* t = GetTransform();
    angle = FindAngle(t->Forward(), turn.Forward, t->Up());
    SetValues(0.0f, angle);
    co_yield platform::engine::WaitForEndOfFrame();
  } while (std::abs(angle) > kTurnDone);
  // The loop ends within 0.03 rad, about 1.7 degrees; this removes the remainder, so the callback
  // finds the exact facing.
  GetTransform()->SetRotation(Quaternion::LookRotation(turn.Forward));
  if (anim != nullptr) {
    anim->SetFloat("Speed", speed);
    anim->SetFloat("AngularSpeed", 0.0f);
  }
  if (turn.callback) turn.callback(GetGameObject());
}
