#pragma once

// NavMeshObstacle: something agents walk around, which can carve its shape
// out of the mesh.

#include <cstdint>
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

namespace platform::nav {

class NavMeshData;

enum class NavMeshObstacleShape { Cylinder, Box };

// Something agents walk around: a bed, a trolley, a standing character. A
// carving obstacle cuts its shape (widened by the agents' radius) out of the
// current mesh. Switching it on or off, or switching carving, carves or
// uncarves before the call returns, so a character can turn its obstacle off
// and its agent on and plan over the open floor in the same call. One that
// moved or changed shape is cut anew in the next navigation phase. Paths
// over rebuilt tiles turn invalid (NavMeshAgent).
class NavMeshObstacle final : public engine::Behaviour {
public:
  NavMeshObstacle();
  ~NavMeshObstacle() override;

  // Carves or uncarves at once (switched through a Behaviour pointer, in
  // the next navigation phase).
  void SetEnabled(bool enabled);
  bool carving() const { return m_carving; }
  void SetCarving(bool value);

  NavMeshObstacleShape shape() const { return m_shape; }
  void SetShape(NavMeshObstacleShape value) { m_shape = value; }
  // In the object's frame; the cylinder stands on center minus half height.
  const engine::Vector3& center() const { return m_center; }
  void SetCenter(const engine::Vector3& value) { m_center = value; }
  // The box's full size.
  const engine::Vector3& size() const { return m_size; }
  void SetSize(const engine::Vector3& value) { m_size = value; }
  float radius() const { return m_radius; }
  void SetRadius(float value) { m_radius = value; }
  float height() const { return m_height; }
  void SetHeight(float value) { m_height = value; }

  // True while the obstacle's cut is in the mesh.
  bool IsCarved() const { return m_ref != 0; }

  // Brings the cut in line with the obstacle: added, removed or, when
  // moved is set and it moved or changed, cut anew. now rebuilds the tiles
  // before returning; otherwise the next refresh of the mesh does.
  void Sync(bool moved, bool now);

private:
  struct Cut {
    engine::Vector3 position;
    engine::Quaternion rotation;
    engine::Vector3 center, size;
    float radius = 0.0f, height = 0.0f;
    NavMeshObstacleShape shape = NavMeshObstacleShape::Cylinder;
    bool operator==(const Cut&) const = default;
  };
  Cut Current() const;
  void Uncut();

  bool m_carving = false;
  NavMeshObstacleShape m_shape = NavMeshObstacleShape::Cylinder;
  engine::Vector3 m_center;
  engine::Vector3 m_size = engine::Vector3::One();
  float m_radius = 0.5f;
  float m_height = 2.0f;

  std::shared_ptr<NavMeshData> m_mesh;  // where the cut is
  std::uint32_t m_ref = 0;
  Cut m_cut;
};

}  // namespace platform::nav
