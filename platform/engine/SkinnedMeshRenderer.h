#pragma once

// SkinnedMeshRenderer: the renderer of a mesh deformed by a skeleton (a
// character's body, clothes and hair). Stands in for the engine's skinned
// mesh renderer.

#include <memory>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Transform.h"

namespace platform::engine {

// Draws a mesh that the transforms of a skeleton deform. Besides what every
// Renderer keeps (enabled flag, materials, shadows) it holds the shared mesh
// and the bones: the transforms that move the mesh's vertices, in the
// mesh's bone order, and the root bone its bounds follow. The stand-in
// deforms nothing. Bones are kept as weak references: a destroyed bone
// reads as null.
class SkinnedMeshRenderer final : public Renderer {
public:
  SkinnedMeshRenderer() = default;

  // The mesh asset; null when none is set.
  const std::shared_ptr<Mesh>& SharedMesh() const { return m_mesh; }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh) { m_mesh = std::move(mesh); }

  // The bones in order; a destroyed one is null in its place.
  std::vector<Transform*> Bones() const;
  void SetBones(const std::vector<Transform*>& bones);
  // The number of bone places (destroyed bones counted).
  std::size_t BoneCount() const { return m_bones.size(); }

  // The transform the mesh's bounds follow; null when none is set (or it
  // was destroyed).
  Transform* RootBone() const { return m_rootBone.Get(); }
  void SetRootBone(Transform* bone) { m_rootBone = bone; }

private:
  std::shared_ptr<Mesh> m_mesh;
  std::vector<Handle<Transform>> m_bones;
  Handle<Transform> m_rootBone;
};

}  // namespace platform::engine
