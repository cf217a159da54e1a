#pragma once

// Camera: a camera with its target texture, counting the renders asked of it.

#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Texture.h"

namespace platform::engine {

// A camera. The stand-in renders nothing: it keeps its target texture and
// counts the renders asked of it, so code that takes pictures with a camera
// (portraits) can be tested. A camera whose object is shown and which is
// enabled counts as rendering every frame (IsRendering); only explicit
// Render calls are counted.
class Camera final : public Behaviour {
public:
  Camera() = default;

  // The tag that marks the main camera.
  static constexpr const char* kMainCameraTag = "MainCamera";
  // The main camera: the first enabled camera on a live, active object
  // tagged "MainCamera" (creation order); null when there is none.
  static Camera* main();

  // The texture the camera renders into; null renders to the screen.
  const std::shared_ptr<RenderTexture>& TargetTexture() const { return m_target; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> texture) { m_target = std::move(texture); }

  // Bit i set: objects on layer i are drawn. All layers at the start.
  int CullingMask() const { return m_cullingMask; }
  void SetCullingMask(int mask) { m_cullingMask = mask; }

  // Renders one picture now, whether or not the camera is enabled.
  void Render();
  // The number of Render calls so far, and how many of them went into a
  // target texture.
  int RenderCount() const { return m_renders; }
  int TextureRenderCount() const { return m_textureRenders; }
  // The target texture of the last Render call (null: the screen or none yet).
  const std::shared_ptr<RenderTexture>& LastRenderTarget() const { return m_lastTarget; }

  // Enabled and on an object that is active in the hierarchy.
  bool IsRendering() const { return IsActiveAndEnabled(); }

private:
  std::shared_ptr<RenderTexture> m_target;
  std::shared_ptr<RenderTexture> m_lastTarget;
  int m_cullingMask = -1;
  int m_renders = 0;
  int m_textureRenders = 0;
};

}  // namespace platform::engine
