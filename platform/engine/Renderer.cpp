/*
 * Keeps a list of materials and a parallel list of flags for the slots that already hold a private
 * copy; asking for own materials copies the rest on first use.
 */
#include "platform/engine/Renderer.h"

namespace platform::engine {

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  m_materials = std::move(materials);
  // New materials count as shared, so the next GetMaterial copies them, even one that was this
  // renderer's own copy.
  m_own.assign(m_materials.size(), false);
}

std::shared_ptr<Material> Renderer::SharedMaterial() const {
  return m_materials.empty() ? nullptr : m_materials.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  std::vector<std::shared_ptr<Material>> one;
  if (material) one.push_back(std::move(material));
  SetSharedMaterials(std::move(one));
}

std::shared_ptr<Material> Renderer::GetMaterial() {
  MakeOwnCopies();
  return SharedMaterial();
}

const std::vector<std::shared_ptr<Material>>& Renderer::GetMaterials() {
  MakeOwnCopies();
  return m_materials;
}

void Renderer::MakeOwnCopies() {
  for (std::size_t i = 0; i < m_materials.size(); ++i) {
    // Null slots stay null and unflagged. A material that fills two slots is copied once for each.
    if (m_own[i] || !m_materials[i]) continue;
    auto copy = std::make_shared<Material>(*m_materials[i]);
    copy->SetName(m_materials[i]->Name() + " (Instance)");
    m_materials[i] = std::move(copy);
    m_own[i] = true;
  }
}

}  // namespace platform::engine
