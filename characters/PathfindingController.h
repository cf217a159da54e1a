#pragma once

// PathfindingController: makes a character walk along the navigation mesh,
// driven by its animation.

#include <any>
#include <functional>
#include <memory>
#include <optional>

#include "characters/IMovement.h"
#include "characters/IPathfinding.h"
#include "platform/engine/Color.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ScriptBehaviour.h"
#include "platform/engine/Vector3.h"

namespace platform::engine {
class Animator;
class AnimatorController;
class Renderer;
}  // namespace platform::engine
namespace platform::nav {
class NavMeshAgent;
class NavMeshObstacle;
}  // namespace platform::nav

// Makes a character walk: owns the object's navigation-mesh agent (added when
// the object has none), gives it a destination, tests arrival every physics
// step with the caller's test, feeds the animator "Speed" and "AngularSpeed",
// lets the animation's root motion move the character, repairs broken paths
// and pulls a character out that has been stuck for too long.
//
// The animator needs the floats "Speed" and "AngularSpeed", the bool
// "ApplyRootMotion", the trigger "ActionFinished" and the state "Locomotion"
// on layer 0. Idle means the agent is off and the obstacle (if any) on;
// walking the other way round. Nothing of it is saved.
class PathfindingController : public platform::engine::ScriptBehaviour, public IPathfinding, public IMovement {
public:
  // One walk request.
  struct SetUpMovementParameter {
    platform::engine::Vector3 targetPoint;
    EndReached callback;
    TargetReachedCheck targetReachedCheck;
  };
  // What the turn routine turns to, and whom it tells.
  struct CoroutineStruct {
    platform::engine::Vector3 Forward;
    std::function<void(platform::engine::GameObject*)> callback;
  };

  // Debug display only.
  bool ShowDebugInfo = true;
  // While set, a walking character stands (animator values driven to 0).
  bool ForceWait = false;
  // Seconds of stuck time after which the stuck counter runs (template value).
  float StuckTime = 0.0f;
  // Debug rays of the stuck check (template values).
  float RaycastHeight = 0.0f;
  float RaycastDistance = 0.0f;
  // Gate of DisablePathfinder.
  bool AllowDisable = true;
  // Degrees, turned into radians before the first frame; not used further.
  float deadZone = 5.0f;
  // Damping of the animator "Speed" and "AngularSpeed" (s).
  float speedDampTime = 0.1f;
  float angularSpeedDampTime = 0.3f;
  // The turning angle is divided by it (s).
  float angleResponseTime = 0.4f;
  // Debug display only.
  platform::engine::Color DebugPahtColor;
  // RunningSpeed = NormalSpeed × this (template value).
  float RunningSpeedMod = 0.0f;
  // Request: the next physics step resets the path and plans it again.
  bool ResetPath = false;
  // Not used.
  float DefaultTargetReachedDistance = 0.0f;
  // Radius of the forced reposition (m).
  float distance = 3.0f;
  // Period of the regular path reset (s).
  static inline float RESETDURATION = 20.0f;

  // IMovement: the agent's speed; the walking speed; walking × RunningSpeedMod;
  // the length of the agent's velocity. The velocity and running-speed
  // setters do nothing.
  float Speed() const override;
  void SetSpeed(float value) override;
  float NormalSpeed() const override { return m_normalSpeed; }
  void SetNormalSpeed(float value) { m_normalSpeed = value; }
  float RunningSpeed() const override { return m_normalSpeed * RunningSpeedMod; }
  void SetRunningSpeed(float) {}
  float Velocity() const override;
  void SetVelocity(float) override {}

  // IPathfinding. A request whose destination already passes the test ends
  // at once (animation stopped, callback run) before MoveToPoint returns.
  void CancelMovement(bool stopMovement) override;
  void MoveToPoint(const platform::engine::Vector3& point, EndReached callback, float reachTargetDistance) override;
  void MoveToPoint(const platform::engine::Vector3& point, EndReached callback,
                   TargetReachedCheck targetReachedCheck) override;
  // The animator plays "Locomotion" on layer 0 and is not in a transition.
  bool IsInLocomotionState() const override;

  // A path is being followed and the component is enabled.
  bool Moving() const;
  // With AllowDisable: warns, remembers the agent's state, switches agent and
  // obstacle off and sets ForceWait. EnablePathfinder switches the agent
  // back to the remembered state and clears ForceWait.
  void DisablePathfinder();
  void EnablePathfinder();
  // Turns on the spot to look along forward, then calls endCallback with the
  // character's object.
  void TurnToTarget_DONOTUSE(const platform::engine::Vector3& forward,
                             std::function<void(platform::engine::GameObject*)> endCallback);
  // Switches the agent off, waits two ends of frame, switches it on.
  platform::engine::Routine TryToRecalcPath();
  // Back to idle values: no speed, angle or stuck time; no path.
  void Reset();

  // The signed angle in radians from `from` to `to` around `up`; 0 for a zero
  // `to`. Straight behind counts as a positive half turn.
  static float FindAngle(const platform::engine::Vector3& from, const platform::engine::Vector3& to,
                         const platform::engine::Vector3& up);

  // Drives "Speed" to speed and "AngularSpeed" to angle / angleResponseTime,
  // damped, with the frame's delta time.
  void SetValues(float speed, float angle);

  // The state of the current walk, in declaration order.
  EndReached endCallback;
  bool movementEnabled = true;
  platform::nav::NavMeshAgent* navMeshAgent = nullptr;
  bool pathCompleted = true;
  platform::engine::Vector3 target;
  platform::engine::Animator* anim = nullptr;
  // Desired forward speed (m/s) and turning angle (rad) of the last physics step.
  float speed = 0.0f;
  float angle = 0.0f;
  platform::nav::NavMeshObstacle* navObstacle = nullptr;
  float timeStuck = 0.0f;
  bool prevAgentStatus = false;
  bool prevForeWait = false;
  int obsAvoidance = 0;
  platform::engine::Renderer* _renderer = nullptr;
  int stuckCounter = 0;
  TargetReachedCheck CheckTargetReached;
  float TimeTillReset = 20.0f;

  // A point of the mesh within range of the character that the agent can
  // plan a path to (30 tries); none when every try failed.
  std::optional<platform::engine::Vector3> RandomReachablePoint(float range);

protected:
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDisable() override;
  // The animation step: root motion moves the agent, the stuck test runs.
  void OnAnimatorMove();

private:
  void SetNavmeshAgentActive(bool active);
  void SetUp(SetUpMovementParameter request);
  void SetDestination();
  bool TargetReached();
  void EndOfPath(bool stop);
  void ReplanPath();
  void StuckStep();
  void ResetPosition();
  platform::engine::Routine AnimateTurn(CoroutineStruct turn);

  float m_normalSpeed = 0.0f;
  platform::engine::Coroutine m_turn;
  // The animator parameters asked every step, by index for the controller
  // they were found for (see Animator::ParameterIndex).
  struct AnimatorParams {
    std::shared_ptr<const platform::engine::AnimatorController> controller;
    int applyRootMotion = -1;
    int speed = -1;
    int angularSpeed = -1;
  };
  const AnimatorParams& Params();
  AnimatorParams m_params;
};
