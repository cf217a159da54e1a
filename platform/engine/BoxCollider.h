#pragma once

// BoxCollider: a physics box around its object. Stands in for the engine's
// box collider.

#include "platform/engine/Collider.h"
#include "platform/engine/Vector3.h"

namespace platform::engine {

// A box in its object's local space: a centre and a size, both scaled,
// turned and moved with the object's transform.
class BoxCollider final : public Collider {
public:
  BoxCollider() = default;

  // The centre in local space; the origin at start.
  const Vector3& Center() const { return m_center; }
  void SetCenter(const Vector3& center) { m_center = center; }
  // The edge lengths in local space; (1, 1, 1) at start. Negative lengths
  // are taken as their absolute values.
  const Vector3& Size() const { return m_size; }
  void SetSize(const Vector3& size);

private:
  Vector3 m_center{0.0f, 0.0f, 0.0f};
  Vector3 m_size{1.0f, 1.0f, 1.0f};
};

}  // namespace platform::engine
