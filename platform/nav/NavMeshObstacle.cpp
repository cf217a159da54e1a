/*
 * Keeps at most one cut of an obstacle in the active navigation mesh, tracked by m_ref and m_mesh
 * together. The switches and the navigation phase all go through Sync, which compares the wanted
 * state with the present cut, removes a stale one and adds its replacement. Changes wait in the
 * mesh until Refresh: the switches refresh at once, while the phase refreshes once after all
 * obstacles.
 */
#include "platform/nav/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/detail/Navigation.h"

namespace platform::nav {

using engine::Vector3;

NavMeshObstacle::NavMeshObstacle() { detail::Register(this); }

NavMeshObstacle::~NavMeshObstacle() {
  detail::Unregister(this);
  if (m_ref != 0 && m_mesh != nullptr) {
    m_mesh->Remove(m_ref);
    m_mesh->Refresh();
  }
}

void NavMeshObstacle::SetEnabled(bool enabled) {
  Behaviour::SetEnabled(enabled);
  Sync(false, true);
}

void NavMeshObstacle::SetCarving(bool value) {
  m_carving = value;
  if (GetGameObject() != nullptr) Sync(false, true);
}

NavMeshObstacle::Cut NavMeshObstacle::Current() const {
  const engine::Transform* t = GetTransform();
  return Cut{t->Position(), t->Rotation(), m_center, m_size, m_radius, m_height, m_shape};
}

void NavMeshObstacle::Uncut() {
  if (m_ref != 0 && m_mesh != nullptr) m_mesh->Remove(m_ref);
  m_ref = 0;
}

void NavMeshObstacle::Sync(bool moved, bool now) {
  const std::shared_ptr<NavMeshData>& active = NavMesh::Active();
  const bool want = GetGameObject() != nullptr && IsActiveAndEnabled() && !IsDestroyRequested() && m_carving &&
                    active != nullptr && active->HasTileCache();
  // Nothing cut and nothing wanted, or a cut in the active mesh that need
  // not be checked for a move: the answer is known without reading the
  // transform.
  if (m_ref == 0 && !want) return;
  if (m_ref != 0 && want && !moved && m_mesh == active) return;
  const Cut current = GetGameObject() != nullptr ? Current() : Cut{};
  const bool recut = m_ref != 0 && (!want || m_mesh != active || (moved && !(current == m_cut)));
  if (!recut && (m_ref != 0) == want) return;
  // The mesh may have been swapped since the cut was made; this copy keeps the former one alive
  // until its tiles are rebuilt below.
  std::shared_ptr<NavMeshData> old = m_mesh;
  Uncut();
  if (want) {
    const engine::Transform* t = GetTransform();
    const Vector3 scale = t->LossyScale();
    const Vector3 center = t->TransformPoint(m_center);
    if (m_shape == NavMeshObstacleShape::Cylinder) {
      const float r = m_radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
      const float h = m_height * std::fabs(scale.y);
      // AddCylinder takes the bottom centre: height 2 at y scale 1.5 gives h = 3, so the centre
      // drops by 1.5.
      m_ref = active->AddCylinder(center - Vector3(0.0f, h * 0.5f, 0.0f), r, h);
    } else {
      const Vector3 half = Vector3::Scale(m_size, scale) * 0.5f;
      const Vector3 forward = t->Forward();
      // Only the turn about y is kept: forward (1, 0, 0) gives pi/2, and tilt is dropped.
      const float yaw = std::atan2(forward.x, forward.z);
      m_ref = active->AddBox(center, Vector3(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)), yaw);
    }
    // A refused add answers 0, which leaves the obstacle uncut, so the next Sync tries again.
    m_mesh = m_ref != 0 ? active : nullptr;
    m_cut = current;
  } else {
    m_mesh = nullptr;
  }
  if (now) {
    if (old != nullptr && old != m_mesh) old->Refresh();
    if (m_mesh != nullptr) m_mesh->Refresh();
  }
}

}  // namespace platform::nav
