#include "platform/engine/Camera.h"

#include "platform/engine/GameObject.h"

namespace platform::engine {

Camera* Camera::main() {
  for (GameObject* object : GameObject::FindGameObjectsWithTag(kMainCameraTag)) {
    Camera* camera = object->GetComponent<Camera>();
    if (camera != nullptr && camera->IsActiveAndEnabled()) return camera;
  }
  return nullptr;
}

void Camera::Render() {
  ++m_renders;
  if (m_target) ++m_textureRenders;
  m_lastTarget = m_target;
}

}  // namespace platform::engine
