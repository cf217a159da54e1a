#pragma once

// Outlinable: the outline drawn around chosen renderers, in front of and
// behind what covers them. Stands in for the outline-rendering package's
// outline component.

#include <cstddef>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Renderer.h"

namespace platform::engine {

// How the outline is drawn: one look for the whole outline, or one for the
// part in front of other geometry and another for the part behind it.
enum class OutlineRenderStyle { Single, FrontBack };

// The look of one part of the outline: its colour and whether it is drawn.
struct OutlineParameters {
  Color color = Color::White();
  bool enabled = true;

  bool operator==(const OutlineParameters&) const = default;
};

// One renderer that the outline goes around, with the sub-mesh it outlines.
struct OutlineTarget {
  Handle<Renderer> renderer;
  int subMeshIndex = 0;

  OutlineTarget() = default;
  OutlineTarget(Renderer* r, int subMesh = 0) : renderer(r), subMeshIndex(subMesh) {}
};

// The outline of an object: switched on and off with the component's
// enabled flag, drawn around its targets with the front parameters (style
// Single) or with the front parameters where the targets are seen and the
// back parameters where something covers them (style FrontBack). The
// stand-in draws nothing; it keeps the settings so that highlight code can
// be tested, and IsShown tells whether an outline would be seen.
class Outlinable final : public Behaviour {
public:
  Outlinable() = default;

  OutlineRenderStyle RenderStyle() const { return m_style; }
  void SetRenderStyle(OutlineRenderStyle style) { m_style = style; }

  // The front part (the whole outline with style Single) and the back part;
  // both white and enabled at start. Written in place.
  OutlineParameters& FrontParameters() { return m_front; }
  const OutlineParameters& FrontParameters() const { return m_front; }
  OutlineParameters& BackParameters() { return m_back; }
  const OutlineParameters& BackParameters() const { return m_back; }

  // The renderers outlined, in the order added (a destroyed renderer stays
  // in its place with a null handle).
  const std::vector<OutlineTarget>& OutlineTargets() const { return m_targets; }
  // Appends a target; a null renderer adds nothing. The same renderer may be
  // added twice (it is then outlined once, but listed twice).
  void AddTarget(const OutlineTarget& target);
  // Removes every target of renderer; answers how many.
  std::size_t RemoveTarget(const Renderer* renderer);
  void ClearTargets() { m_targets.clear(); }
  // True when renderer is among the targets.
  bool HasTarget(const Renderer* renderer) const;

  // True when an outline would be seen: the component is enabled on an
  // active object, a part that the style draws is enabled, and at least one
  // target renderer is alive, enabled and on an active object.
  bool IsShown() const;

private:
  OutlineRenderStyle m_style = OutlineRenderStyle::Single;
  OutlineParameters m_front;
  OutlineParameters m_back;
  std::vector<OutlineTarget> m_targets;
};

}  // namespace platform::engine
