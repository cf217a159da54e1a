#pragma once

// SceneOperation: a scene load or unload that completes at the next frame
// boundary.

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Scene.h"

namespace platform::engine {

class SceneManager;

// A scene load or unload that completes at the next frame boundary.
class SceneOperation final : public AsyncOperation {
public:
  // The loaded scene once a load is done (invalid before and for unloads).
  Scene GetScene() const { return m_scene; }

private:
  friend class SceneManager;
  void Finish(Scene scene) {
    m_scene = scene;
    Complete();
  }

  Scene m_scene;
};

}  // namespace platform::engine
