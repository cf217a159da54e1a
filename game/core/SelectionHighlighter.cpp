/*
 * Keeps the outline that OnEnable finds or builds in a handle, and Select and DeSelect toggle that
 * component's enabled flag. The outline itself is not switched in OnEnable; Start does it through
 * DeSelect, once the handle has been filled.
 */
#include "game/core/SelectionHighlighter.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MeshRenderer.h"

using platform::Log;
using platform::engine::Color;
using platform::engine::Handle;
using platform::engine::MeshRenderer;
using platform::engine::Outlinable;
using platform::engine::OutlineRenderStyle;
using platform::engine::Renderer;

namespace {

constexpr Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};

}  // namespace

void SelectionHighlighter::OnEnable() {
  m_outline = GetComponentInChildren<Outlinable>();
  if (m_outline) return;
  Log::Error(std::string(kNoOutlineError) + Name() + kNoOutlineErrorTail);
  Outlinable* outline = GetGameObject()->AddComponent<Outlinable>();
  outline->SetRenderStyle(OutlineRenderStyle::FrontBack);
  outline->BackParameters().color = kGreen;
  // A filled list replaces the search instead of adding to it, so a list holding nothing but
  // destroyed renderers leaves the outline without targets.
  if (!OutlineTargets.empty()) {
    // A destroyed renderer adds nothing (AddTarget skips a null one).
    for (const Handle<Renderer>& target : OutlineTargets) outline->AddTarget({target.Get(), 0});
  } else {
    for (MeshRenderer* renderer : GetComponentsInChildren<MeshRenderer>()) outline->AddTarget({renderer, 0});
  }
  outline->FrontParameters().color = kGreen;
  m_outline = outline;
}

void SelectionHighlighter::Start() { DeSelect(); }

void SelectionHighlighter::Select() {
  // The handle is resolved at each call, so an outline destroyed in the meantime is not touched.
  if (Outlinable* outline = m_outline.Get()) outline->SetEnabled(true);
}

void SelectionHighlighter::DeSelect() {
  if (Outlinable* outline = m_outline.Get()) outline->SetEnabled(false);
}
