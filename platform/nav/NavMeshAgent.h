#pragma once

// NavMeshAgent: a character's walker on the current navigation mesh.

#include <cstdint>
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Vector3.h"
#include "platform/nav/NavMeshPath.h"

class dtPathCorridor;
class dtQueryFilter;

namespace platform::nav {

class NavMeshData;

namespace detail {
class CornerCache;
}

// The local steering quality an agent would use among others; stored for
// the characters' settings, the agents here do not avoid each other.
enum class ObstacleAvoidanceType {
  NoObstacleAvoidance,
  LowQualityObstacleAvoidance,
  MedQualityObstacleAvoidance,
  GoodQualityObstacleAvoidance,
  HighQualityObstacleAvoidance
};

// A character's walker on the current navigation mesh (NavMesh::Active).
// SetDestination plans the whole path at once; in every frame's navigation
// phase the agent then moves along it at speed, or by the velocity set since
// the last phase, constrained to the mesh surface (Detour's path corridor).
//
// - desiredVelocity points at the next corner at speed and is zero once the
//   agent has reached its destination (or stands within stoppingDistance).
// - velocity is what the last phase really moved, per second; SetVelocity
//   drives the next move instead of the path (root motion does that).
// - With updatePosition the agent writes its place to the object; without
//   it, and whenever the object was moved from outside, the agent follows
//   the object (an outside jump of more than 2 m finds the mesh anew and
//   plans again to the destination).
// - When an obstacle rebuilds a tile under the path, pathStatus turns
//   PathInvalid and the agent stands until it is given a path again
//   (autoRepath plans again at once instead).
// Disabling the agent drops its path.
class NavMeshAgent final : public engine::Behaviour {
public:
  NavMeshAgent();
  ~NavMeshAgent() override;

  // Switching the agent off drops its path (switched through a Behaviour
  // pointer, in the next navigation phase); on, it finds its place on the
  // mesh when next asked.
  void SetEnabled(bool enabled);

  // ---- settings
  float speed() const { return m_speed; }
  void SetSpeed(float value) { m_speed = value; }
  float angularSpeed() const { return m_angularSpeed; }  // degrees per second, with updateRotation
  void SetAngularSpeed(float value) { m_angularSpeed = value; }
  float acceleration() const { return m_acceleration; }  // stored; agents reach speed at once
  void SetAcceleration(float value) { m_acceleration = value; }
  float stoppingDistance() const { return m_stoppingDistance; }
  void SetStoppingDistance(float value) { m_stoppingDistance = value; }
  float radius() const { return m_radius; }
  void SetRadius(float value) { m_radius = value; }
  float height() const { return m_height; }
  void SetHeight(float value) { m_height = value; }
  int areaMask() const { return m_areaMask; }
  void SetAreaMask(int mask) { m_areaMask = mask; }
  bool updatePosition() const { return m_updatePosition; }
  void SetUpdatePosition(bool value) { m_updatePosition = value; }
  bool updateRotation() const { return m_updateRotation; }
  void SetUpdateRotation(bool value) { m_updateRotation = value; }
  bool autoTraverseOffMeshLink() const { return m_autoTraverseOffMeshLink; }
  void SetAutoTraverseOffMeshLink(bool value) { m_autoTraverseOffMeshLink = value; }
  bool autoRepath() const { return m_autoRepath; }
  void SetAutoRepath(bool value) { m_autoRepath = value; }
  ObstacleAvoidanceType obstacleAvoidanceType() const { return m_avoidance; }
  void SetObstacleAvoidanceType(ObstacleAvoidanceType value) { m_avoidance = value; }
  bool isStopped() const { return m_stopped; }
  void SetIsStopped(bool value) { m_stopped = value; }

  // ---- paths
  // Plans from the agent's place to target (the nearest mesh point within
  // the query range). False, keeping no path, when the agent is off or not
  // on the mesh or the target has no mesh near it; a partial path is taken.
  bool SetDestination(const engine::Vector3& target);
  const engine::Vector3& destination() const { return m_destination; }
  // Drops the path; the agent stands.
  void ResetPath();
  // The path from the agent's place to target, without following it.
  bool CalculatePath(const engine::Vector3& target, NavMeshPath& path);
  // Puts the agent at the mesh point nearest to position (and the object
  // there with updatePosition), dropping its path; false when there is none.
  bool Warp(const engine::Vector3& position);

  bool hasPath() const { return m_hasPath; }
  // Planning is never deferred.
  bool pathPending() const { return false; }
  NavMeshPathStatus pathStatus() const { return m_status; }
  // The path ahead: the agent's place, then the corners to the destination.
  NavMeshPath path() const;
  // The length of the path ahead; infinity while its end is out of view
  // (beyond the next corners), 0 without path.
  float remainingDistance() const;
  bool isOnNavMesh() const { return m_onMesh; }
  // The agent's own place on the mesh.
  engine::Vector3 nextPosition() const;
  engine::Vector3 desiredVelocity() const { return m_desired; }
  engine::Vector3 velocity() const { return m_velocity; }
  void SetVelocity(const engine::Vector3& value);
  // The next corner the agent walks to (its place without a path).
  engine::Vector3 steeringTarget() const { return m_steering; }

  // One navigation phase of this agent; the phase calls it.
  void NavigationStep(float deltaTime);
  // The phase found the agent switched off or inactive.
  void Sleep();

private:
  bool Bind();
  bool Place(const engine::Vector3& position);
  void Follow();
  bool Plan(const engine::Vector3& target);
  void Steer();
  bool NextCorner(engine::Vector3& corner) const;
  const dtQueryFilter& Filter();

  // The path corridor, made at first use.
  dtPathCorridor& Corridor() const;
  mutable std::unique_ptr<dtPathCorridor> m_corridor;
  // The corners ahead, kept from one step to the next.
  std::unique_ptr<detail::CornerCache> m_corners;
  // The query filter of the area mask it was made for.
  std::unique_ptr<dtQueryFilter> m_filter;
  int m_filterMask = -1;
  std::shared_ptr<NavMeshData> m_mesh;
  std::uint64_t m_revision = 0;
  engine::Vector3 m_lastPosition;  // the object's place when the agent last saw or set it
  engine::Vector3 m_destination;
  engine::Vector3 m_desired;
  engine::Vector3 m_velocity;
  engine::Vector3 m_setVelocity;
  engine::Vector3 m_steering;
  bool m_velocitySet = false;
  bool m_onMesh = false;
  bool m_hasPath = false;
  bool m_arrived = false;
  float m_remaining = 0.0f;
  NavMeshPathStatus m_status = NavMeshPathStatus::PathInvalid;

  float m_speed = 3.5f;
  float m_angularSpeed = 120.0f;
  float m_acceleration = 8.0f;
  float m_stoppingDistance = 0.0f;
  float m_radius = 0.5f;
  float m_height = 2.0f;
  int m_areaMask = -1;
  bool m_updatePosition = true;
  bool m_updateRotation = true;
  bool m_autoTraverseOffMeshLink = true;
  bool m_autoRepath = true;
  bool m_stopped = false;
  ObstacleAvoidanceType m_avoidance = ObstacleAvoidanceType::HighQualityObstacleAvoidance;
};

}  // namespace platform::nav
