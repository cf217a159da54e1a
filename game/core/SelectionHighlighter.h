#pragma once

// SelectionHighlighter: the outline switch of a tappable object, shown while
// the object is selected.

#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Outlinable.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/ScriptBehaviour.h"

// Switches the outline of a selected object on and off. The outline is the
// first outline component on the object or its children; an object without
// one gets one added when the highlighter is activated (reported, as every
// added outline costs a render pass): drawn front and back in green around
// OutlineTargets, or around every mesh renderer of the object when that list
// is empty. The outline is off once the highlighter has started.
class SelectionHighlighter : public platform::engine::ScriptBehaviour {
public:
  // The error logged before an outline component is added; the object's
  // name follows it.
  static constexpr const char* kNoOutlineError = "No Outlinabale found for: ";
  static constexpr const char* kNoOutlineErrorTail = " adding one but this is bad for performance!";

  // The renderers an added outline goes around (set in the editor; may be
  // empty). An outline that already exists keeps its own targets.
  std::vector<platform::engine::Handle<platform::engine::Renderer>> OutlineTargets;

  // Switches the outline on; nothing without one.
  void Select();
  // Switches the outline off; nothing without one.
  void DeSelect();

  // The outline driven, null before the first activation or once destroyed.
  platform::engine::Outlinable* Outline() const { return m_outline.Get(); }

protected:
  // Looks the outline up again on every activation, adding one when none is
  // found.
  void OnEnable() override;
  void Start() override;

private:
  platform::engine::Handle<platform::engine::Outlinable> m_outline;
};
