#include "platform/engine/BoxCollider.h"

#include <cmath>

namespace platform::engine {

void BoxCollider::SetSize(const Vector3& size) { m_size = Vector3(std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)); }

}  // namespace platform::engine
