/*
 * Converts between the callers' raw bone pointers and the stored handles, keeping order and null
 * places so bone indexes still match.
 */
#include "platform/engine/SkinnedMeshRenderer.h"

namespace platform::engine {

std::vector<Transform*> SkinnedMeshRenderer::Bones() const {
  std::vector<Transform*> bones;
  bones.reserve(m_bones.size());
  for (const auto& bone : m_bones) bones.push_back(bone.Get());
  return bones;
}

void SkinnedMeshRenderer::SetBones(const std::vector<Transform*>& bones) {
  m_bones.assign(bones.begin(), bones.end());
}

}  // namespace platform::engine
