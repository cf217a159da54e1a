#include "platform/engine/Camera.h"

namespace platform::engine {

void Camera::Render() {
  ++m_renders;
  if (m_target) ++m_textureRenders;
  m_lastTarget = m_target;
}

}  // namespace platform::engine
