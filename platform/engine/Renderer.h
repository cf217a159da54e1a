#pragma once

// Renderer: draws its object's mesh with one material per sub-mesh, keeping
// materials and shadow settings.

#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Material.h"

namespace platform::engine {

// How a renderer takes part in shadows.
enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

// Draws a mesh of its object with one material per sub-mesh. The stand-in
// draws nothing; it keeps the materials, the enabled flag and the shadow
// settings so appearance code can be tested.
//
// Shared and own materials: the shared materials are the assets the
// renderer was given (several renderers may share one). GetMaterial and
// GetMaterials give the renderer its own copies the first time they are
// called (named "<name> (Instance)"), so changing them changes this
// renderer only.
class Renderer : public Behaviour {
public:
  Renderer() = default;

  const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return m_materials; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  // The first shared material; null when there is none.
  std::shared_ptr<Material> SharedMaterial() const;
  // Makes material the only one.
  void SetSharedMaterial(std::shared_ptr<Material> material);

  // The renderer's own copy of its first material; null when it has none.
  std::shared_ptr<Material> GetMaterial();
  // Its own copies of all its materials, in order.
  const std::vector<std::shared_ptr<Material>>& GetMaterials();

  ShadowCastingMode ShadowCasting() const { return m_shadowCasting; }
  void SetShadowCasting(ShadowCastingMode mode) { m_shadowCasting = mode; }
  bool ReceiveShadows() const { return m_receiveShadows; }
  void SetReceiveShadows(bool receive) { m_receiveShadows = receive; }

private:
  void MakeOwnCopies();

  std::vector<std::shared_ptr<Material>> m_materials;
  std::vector<bool> m_own;  // per slot: the material is this renderer's copy
  ShadowCastingMode m_shadowCasting = ShadowCastingMode::On;
  bool m_receiveShadows = true;
};

}  // namespace platform::engine
