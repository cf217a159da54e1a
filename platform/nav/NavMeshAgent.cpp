/*
 * Walks a game object over the navigation mesh by keeping a Detour corridor (position, target and
 * the polygons between) in step with the object's transform. In NavigationStep, Follow first takes
 * in changes from outside, then the agent moves by a set velocity or along its corners, and Steer
 * works out the desired velocity, remaining distance and arrival that the next step reads. Place
 * needs a mesh from Bind, and Plan needs an agent that Place has put on it. While m_onMesh is
 * false, the corridor's position must not be taken for the agent's.
 */
#include "platform/nav/NavMeshAgent.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>

#include <cmath>
#include <limits>
#include <new>

#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/detail/CornerCache.h"
#include "platform/nav/detail/Navigation.h"

namespace platform::nav {

using engine::Quaternion;
using engine::Vector3;

namespace {

// Sizes the corridor as well as the route buffer in Plan, so a route that fits the one fits the
// other.
constexpr int kMaxPath = 256;
// An outside move farther than this is a jump: the agent finds the mesh
// anew instead of sliding there along the surface.
constexpr float kJumpDistance = 2.0f;

Vector3 At(const float* p) { return Vector3(p[0], p[1], p[2]); }

// Distance on the ground plane; the height difference is left out.
float Across(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// A filter for the agent's area mask.
dtQueryFilter FilterFor(int areaMask) {
  dtQueryFilter f;
  NavMeshData::SetMask(f, areaMask);
  return f;
}

}  // namespace

NavMeshAgent::NavMeshAgent()
    : m_corners(std::make_unique<detail::CornerCache>()), m_filter(std::make_unique<dtQueryFilter>()) {
  NavMeshData::SetMask(*m_filter, m_areaMask);
  m_filterMask = m_areaMask;
  detail::Register(this);
}

NavMeshAgent::~NavMeshAgent() { detail::Unregister(this); }

// Made at first use: an agent that never reaches a mesh (a patient lying in
// its bed from the start) keeps no path buffer. Every read of the corridor
// before the agent is placed finds it as made and sized then, as when it
// was made with the agent.
dtPathCorridor& NavMeshAgent::Corridor() const {
  if (!m_corridor) [[unlikely]] {
    auto made = std::make_unique<dtPathCorridor>();
    // Initialised before it is stored, so a failed allocation leaves m_corridor empty and the next
    // call tries again.
    if (!made->init(kMaxPath)) throw std::bad_alloc();
    m_corridor = std::move(made);
  }
  return *m_corridor;
}

const dtQueryFilter& NavMeshAgent::Filter() {
  // The mask is compared at each use, so a change of m_areaMask takes effect the next time a
  // filter is needed.
  if (m_filterMask != m_areaMask) {
    NavMeshData::SetMask(*m_filter, m_areaMask);
    m_filterMask = m_areaMask;
  }
  return *m_filter;
}

void NavMeshAgent::SetEnabled(bool enabled) {
  Behaviour::SetEnabled(enabled);
  if (!enabled) Sleep();
}

void NavMeshAgent::Sleep() {
  // Comes before m_onMesh is cleared, because ResetPath shortens the corridor only for an agent on
  // the mesh.
  ResetPath();
  m_onMesh = false;
  m_velocity = Vector3::Zero();
  m_velocitySet = false;
}

Vector3 NavMeshAgent::nextPosition() const {
  return m_onMesh ? At(Corridor().getPos()) : (GetGameObject() != nullptr ? GetTransform()->Position() : Vector3());
}

void NavMeshAgent::SetVelocity(const Vector3& value) {
  // Holds for one NavigationStep, which clears the flag whether or not it could use the value.
  m_setVelocity = value;
  m_velocitySet = true;
}

bool NavMeshAgent::Bind() {
  const std::shared_ptr<NavMeshData>& active = NavMesh::Active();
  if (active != m_mesh) {
    m_mesh = active;
    // The cache recognises a mesh by the address of its query and its revision, and a new mesh
    // could happen to match both.
    m_corners->Clear();  // corners of another mesh
    ResetPath();
    m_onMesh = false;
    m_revision = active != nullptr ? active->Revision() : 0;
  }
  return m_mesh != nullptr;
}

// Puts the agent on the polygon nearest to the position. The caller makes sure that there is a
// mesh and a game object. The status and m_hasPath stay as they are, so the caller must also
// decide what becomes of an earlier path.
bool NavMeshAgent::Place(const Vector3& position) {
  const dtQueryFilter& filter = Filter();
  const float p[3] = {position.x, position.y, position.z};
  dtPolyRef ref = 0;
  float nearest[3];
  m_mesh->Query()->findNearestPoly(p, m_mesh->QueryExtents(), &filter, &ref, nearest);
  m_revision = m_mesh->Revision();
  // Detour leaves the reference at 0 when no polygon that the filter allows lies within the search
  // box.
  if (ref == 0) {
    m_onMesh = false;
    return false;
  }
  // The corridor shrinks to this one polygon, so a route it held is gone and has to be planned
  // again.
  Corridor().reset(ref, nearest);
  m_onMesh = true;
  if (m_updatePosition) GetTransform()->SetPosition(At(nearest));
  m_lastPosition = GetTransform()->Position();
  return true;
}

// Takes in what happened since the agent last looked: a new mesh, rebuilt
// tiles, an object moved from outside.
void NavMeshAgent::Follow() {
  if (!Bind()) return;
  const Vector3 now = GetTransform()->Position();
  if (!m_onMesh) {
    Place(now);
    return;
  }
  if (m_mesh->Revision() != m_revision) {
    m_revision = m_mesh->Revision();
    const dtQueryFilter& filter = Filter();
    // The polygon under the agent went with a rebuilt tile, so its reference is useless and the
    // agent looks for its place anew. If only polygons further along the path are gone, the branch
    // below keeps the place and marks the path invalid.
    if (!m_mesh->Mesh()->isValidPolyRef(Corridor().getFirstPoly())) {
      const bool hadPath = m_hasPath;
      Place(now);
      if (hadPath) m_status = NavMeshPathStatus::PathInvalid;
      m_hasPath = hadPath && m_onMesh;
    } else if (m_hasPath && !Corridor().isValid(Corridor().getPathCount(), m_mesh->Query(), &filter)) {
      m_status = NavMeshPathStatus::PathInvalid;
    }
    // Without m_autoRepath the path stays marked as invalid, and the agent stands still until
    // someone sets a destination.
    if (m_hasPath && m_status == NavMeshPathStatus::PathInvalid && m_autoRepath) Plan(m_destination);
  }
  if (now == m_lastPosition || !m_onMesh) return;
  // An object pushed by 0.5 m slides along the surface and keeps its corridor; one moved by 5 m is
  // placed again, which costs it the corridor, so its route is planned anew.
  if (Across(now, At(Corridor().getPos())) > kJumpDistance) {
    const bool hadPath = m_hasPath;
    if (Place(now) && hadPath) Plan(m_destination);
  } else {
    const dtQueryFilter& filter = Filter();
    const float p[3] = {now.x, now.y, now.z};
    Corridor().movePosition(p, m_mesh->Query(), &filter);
  }
  m_lastPosition = now;
}

bool NavMeshAgent::Plan(const Vector3& target) {
  // Cleared first, so that each failure below leaves no path and an invalid status.
  m_hasPath = false;
  m_status = NavMeshPathStatus::PathInvalid;
  m_arrived = false;
  if (!m_onMesh) return false;
  const dtQueryFilter& filter = Filter();
  dtPolyRef polys[kMaxPath];
  NavMeshData::Route route;
  if (!m_mesh->FindRoute(Corridor().getFirstPoly(), Corridor().getPos(), target, filter, polys, kMaxPath, route)) {
    // Clears the desired velocity left over from the earlier path.
    Steer();
    return false;
  }
  Corridor().setCorridor(route.end, polys, route.count);
  m_hasPath = true;
  m_status = route.partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
  // Keeps the target as asked for, not route.end. After a partial path, a later replan can then
  // get all the way if the mesh has opened up.
  m_destination = target;
  Steer();
  return true;
}

// The next corner of the straight path ahead that is not where the agent
// stands. Unlike the corridor's own corner search it keeps corners a hair
// away: skipping one that close sends the agent into the wall beside it.
bool NavMeshAgent::NextCorner(Vector3& corner) const {
  float buffer[3 * 3];
  const float* verts = buffer;
  int n = 0;
  // Where the last step ended, its corners are known (the first three of
  // them are what a search for three would find).
  if (const auto* known = m_corners->Peek(*m_mesh->Query(), m_mesh->Revision(), Corridor().getPos(),
                                          Corridor().getTarget(), Corridor().getPath(), Corridor().getPathCount())) {
    verts = known->verts;
    n = std::min(known->count, 3);
  } else {
    m_mesh->Query()->findStraightPath(Corridor().getPos(), Corridor().getTarget(), Corridor().getPath(),
                                      Corridor().getPathCount(), buffer, nullptr, nullptr, &n, 3);
  }
  const Vector3 at = At(Corridor().getPos());
  for (int i = 0; i < n; ++i) {
    corner = At(&verts[i * 3]);
    // The straight path begins with the agent's own position, which this test passes over.
    if (Across(corner, at) > 1e-5f) return true;
  }
  return false;
}

// The desired velocity towards the next corner and the distance left.
void NavMeshAgent::Steer() {
  m_desired = Vector3::Zero();
  m_steering = nextPosition();
  if (!m_hasPath || !m_onMesh || m_status == NavMeshPathStatus::PathInvalid) {
    // A path that is kept but invalid counts as arrived, so nobody waits for an agent that cannot
    // go on; without a path it is false.
    m_arrived = m_hasPath;
    return;
  }
  const detail::CornerCache::Corners& corners =
      m_corners->Find(*m_mesh->Query(), m_mesh->Revision(), Corridor().getPos(), Corridor().getTarget(),
                      Corridor().getPath(), Corridor().getPathCount());
  const float* verts = corners.verts;
  const unsigned char* flags = corners.flags;
  const int n = corners.count;
  Vector3 at = At(Corridor().getPos());
  float remaining = 0.0f;
  int first = -1;
  for (int i = 0; i < n; ++i) {
    const float d = Across(at, At(&verts[i * 3]));
    // Finds the first corner away from the agent while the loop adds up the whole length. For
    // corners 0, 3 and 4 m apart, first is 1 and remaining is 7.
    if (first < 0 && (d > 1e-5f || remaining > 0.0f)) first = i;
    remaining += d;
    at = At(&verts[i * 3]);
  }
  const bool endInView = n == 0 || (flags[n - 1] & DT_STRAIGHTPATH_END) != 0;
  // When the list of corners stops short of the path's end, the length is unknown. Infinity keeps
  // the agent from counting as arrived.
  m_remaining = endInView ? remaining : std::numeric_limits<float>::infinity();
  // The floor of 0.001 lets an agent with a stopping distance of 0 arrive despite rounding.
  m_arrived = endInView && remaining <= std::max(m_stoppingDistance, 0.001f);
  if (m_arrived || first < 0) return;
  m_steering = At(&verts[first * 3]);
  const Vector3 to(m_steering.x - Corridor().getPos()[0], 0.0f, m_steering.z - Corridor().getPos()[2]);
  const float length = to.Magnitude();
  // Scales the flat direction to the agent's speed: for (3, 0, 4) and speed 10 the length is 5 and
  // the result (6, 0, 8).
  if (length > 1e-6f) m_desired = to * (m_speed / length);
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
  if (GetGameObject() == nullptr || !IsActiveAndEnabled()) {
    Log::Warning("NavMeshAgent.SetDestination: the agent is switched off [" +
                 (GetGameObject() != nullptr ? Name() : std::string()) + "]");
    return false;
  }
  // Brings the agent up to date first, so that the route starts where the object is now.
  Follow();
  if (!m_onMesh) return false;
  return Plan(target);
}

void NavMeshAgent::ResetPath() {
  m_hasPath = false;
  m_arrived = false;
  m_status = NavMeshPathStatus::PathInvalid;
  m_desired = Vector3::Zero();
  m_remaining = 0.0f;
  // Keeps the place and drops the rest of the route. The guard also spares an agent that was never
  // placed its path buffer.
  if (m_onMesh) Corridor().reset(Corridor().getFirstPoly(), Corridor().getPos());
}

bool NavMeshAgent::CalculatePath(const Vector3& target, NavMeshPath& path) {
  // Emptied before the checks, so that a refusal leaves no corners of an earlier path.
  path.ClearCorners();
  if (GetGameObject() == nullptr || !IsActiveAndEnabled()) return false;
  Follow();
  if (!m_onMesh) return false;
  return m_mesh->CalculatePath(nextPosition(), target, m_areaMask, path);
}

// Unlike SetDestination, this works on an agent that is switched off. The path is dropped even
// when no place is found.
bool NavMeshAgent::Warp(const Vector3& position) {
  if (GetGameObject() == nullptr || !Bind()) return false;
  ResetPath();
  const bool keep = m_updatePosition;
  m_updatePosition = true;  // a warp always moves the object
  const bool placed = Place(position);
  m_updatePosition = keep;
  return placed;
}

NavMeshPath NavMeshAgent::path() const {
  NavMeshPath p;
  if (!m_hasPath || !m_onMesh) return p;
  p.status = m_status;
  p.corners.push_back(At(Corridor().getPos()));
  // Built afresh because this method is const and cannot call Filter, while m_filter may still
  // hold an older mask.
  const dtQueryFilter filter = FilterFor(m_areaMask);
  float verts[kMaxPath * 3];
  unsigned char flags[kMaxPath];
  dtPolyRef refs[kMaxPath];
  const int n = Corridor().findCorners(verts, flags, refs, kMaxPath, m_mesh->Query(), &filter);
  for (int i = 0; i < n; ++i) p.corners.push_back(At(&verts[i * 3]));
  return p;
}

float NavMeshAgent::remainingDistance() const { return m_hasPath ? m_remaining : 0.0f; }

void NavMeshAgent::NavigationStep(float deltaTime) {
  // Read before Follow, which may move the corridor after the object. When the object moves by
  // itself, the difference between the two positions is the agent's velocity.
  const Vector3 previous = At(Corridor().getPos());
  const bool wasOnMesh = m_onMesh;
  Follow();
  if (!m_onMesh) {
    m_velocity = m_desired = Vector3::Zero();
    m_velocitySet = false;
    return;
  }
  const dtQueryFilter& filter = Filter();
  // Without position updates the agent's move is the object's.
  const Vector3 start = !m_updatePosition && wasOnMesh ? previous : At(Corridor().getPos());
  // A negative, infinite or NaN time counts as 0: the agent does not move, and its velocity is
  // zero instead of a division by zero.
  const float dt = deltaTime > 0.0f && std::isfinite(deltaTime) ? deltaTime : 0.0f;
  if (!m_updatePosition) {
    // The object moves; the agent only keeps up with it (Follow).
    m_velocitySet = false;
  } else if (m_velocitySet) {
    const Vector3 target = start + m_setVelocity * dt;
    const float p[3] = {target.x, target.y, target.z};
    // The corridor slides the move along the surface, so a velocity that points off the mesh ends
    // at its edge.
    Corridor().movePosition(p, m_mesh->Query(), &filter);
    m_velocitySet = false;
  } else if (m_hasPath && !m_stopped && !m_arrived && m_status != NavMeshPathStatus::PathInvalid) {
    // Along the corners, at most speed × dt, never past the end.
    float budget = m_speed * dt;
    // With a budget of 0.35, 1.2 left and a stopping distance of 1, the agent moves only 0.2.
    // Inside the stopping distance the result is 0, never a step back.
    if (std::isfinite(m_remaining)) budget = std::min(budget, std::max(0.0f, m_remaining - m_stoppingDistance));
    // What is left after a corner is spent towards the next: with a budget of 0.5 and a corner 0.2
    // away, 0.3 goes round it. The limit of four rounds bounds the work in a step.
    for (int k = 0; k < 4 && budget > 1e-6f; ++k) {
      const Vector3 at = At(Corridor().getPos());
      Vector3 corner;
      if (!NextCorner(corner)) break;
      const float d = Across(at, corner);
      if (d < 1e-6f) break;
      const float step = std::min(budget, d);
      const Vector3 next = step >= d ? corner : at + (corner - at) * (step / d);
      const float p[3] = {next.x, next.y, next.z};
      Corridor().movePosition(p, m_mesh->Query(), &filter);
      if (Across(At(Corridor().getPos()), at) < 1e-6f) break;  // blocked
      budget -= step;
    }
  }
  const Vector3 end = At(Corridor().getPos());
  // Measured from the way really covered, so an agent held up by an edge reports less than its
  // speed.
  m_velocity = dt > 0.0f ? (end - start) / dt : Vector3::Zero();
  if (m_updatePosition) {
    engine::Transform* t = GetTransform();
    t->SetPosition(end);
    // Remembered as the transform reports it, so that the next Follow does not take the agent's
    // own move for one from outside.
    m_lastPosition = t->Position();
    const Vector3 flat(m_velocity.x, 0.0f, m_velocity.z);
    // Below this speed the direction is mostly noise, so the object keeps its facing.
    if (m_updateRotation && flat.Magnitude() > 0.01f) {
      const Quaternion want = Quaternion::LookRotation(flat);
      const Quaternion have = t->Rotation();
      const float angle = Quaternion::Angle(have, want);
      const float turn = m_angularSpeed * dt;
      // An angle of 90 with a turn of 30 goes a third of the way. An angle of 0 takes the first
      // branch, so there is no division by zero.
      t->SetRotation(angle <= turn ? want : Quaternion::Slerp(have, want, turn / angle));
    }
  }
  // Runs after the move, so that the distance and arrival belong to the new position; the next
  // step takes its budget from them.
  Steer();
}

}  // namespace platform::nav
