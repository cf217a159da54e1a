#pragma once

// MeshRenderer: the renderer of a rigid mesh (furniture, props, devices).
// Stands in for the engine's mesh renderer.

#include "platform/engine/Renderer.h"

namespace platform::engine {

// Draws a rigid mesh with its materials. Everything it keeps is the
// Renderer's; the class tells rigid renderers apart from skinned ones
// (SkinnedMeshRenderer), as outline and highlight code looks for one kind.
class MeshRenderer final : public Renderer {
public:
  MeshRenderer() = default;
};

}  // namespace platform::engine
