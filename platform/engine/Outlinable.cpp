/*
 * Keeps a list of weak handles to renderers and resolves them at each question, so a destroyed
 * renderer stops counting without being removed.
 */
#include "platform/engine/Outlinable.h"

#include <algorithm>

namespace platform::engine {

void Outlinable::AddTarget(const OutlineTarget& target) {
  if (target.renderer.Get() == nullptr) return;
  m_targets.push_back(target);
}

std::size_t Outlinable::RemoveTarget(const Renderer* renderer) {
  // Targets whose renderer was destroyed also read null, so without this check a null argument
  // would erase them all.
  if (renderer == nullptr) return 0;
  return std::erase_if(m_targets, [renderer](const OutlineTarget& t) { return t.renderer.Get() == renderer; });
}

bool Outlinable::HasTarget(const Renderer* renderer) const {
  if (renderer == nullptr) return false;
  return std::any_of(m_targets.begin(), m_targets.end(),
                     [renderer](const OutlineTarget& t) { return t.renderer.Get() == renderer; });
}

bool Outlinable::IsShown() const {
  if (!IsActiveAndEnabled()) return false;
  // The back part counts only with FrontBack: under Single, a disabled front hides the outline
  // even if the back is enabled.
  const bool partDrawn = m_front.enabled || (m_style == OutlineRenderStyle::FrontBack && m_back.enabled);
  if (!partDrawn) return false;
  return std::any_of(m_targets.begin(), m_targets.end(), [](const OutlineTarget& t) {
    const Renderer* r = t.renderer.Get();
    return r != nullptr && r->IsActiveAndEnabled();
  });
}

}  // namespace platform::engine
