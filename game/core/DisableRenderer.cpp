#include "game/core/DisableRenderer.h"

#include <algorithm>

#include "baselib/XmlData.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

using platform::Log;
using platform::engine::Handle;
using platform::engine::Renderer;

void DisableRenderer::Hide(bool hide) {
  const bool wasHidden = m_hidden;
  m_hidden = hide;
  if (!hide) {
    for (const Handle<Renderer>& held : disabledRenderer)
      if (Renderer* r = held.Get()) r->SetEnabled(true);
    disabledRenderer.clear();
    return;
  }
  // A second call keeps the first list: starting a new one would leave every
  // renderer of the first call switched off for good.
  if (wasHidden || !disabledRenderer.empty()) Log::Error(kHiddenTwiceError);
  std::erase_if(disabledRenderer, [](const Handle<Renderer>& held) { return held.Get() == nullptr; });
  for (Renderer* r : GetComponentsInChildren<Renderer>(true)) {
    if (!r->Enabled()) continue;
    r->SetEnabled(false);
    // A remembered renderer switched on again by someone else is switched
    // off again, but listed once.
    const bool known = std::any_of(disabledRenderer.begin(), disabledRenderer.end(),
                                   [r](const Handle<Renderer>& held) { return held.Get() == r; });
    if (!known) disabledRenderer.emplace_back(r);
  }
}

Ptr<XmlData> DisableRenderer::Save() {
  if (!m_hidden) return nullptr;
  auto data = std::make_shared<XmlData>();
  data->Add("Hidden", "True");
  return data;
}

void DisableRenderer::Load(const Ptr<XmlData>& data) {
  if (!data || !data->Contains("Hidden")) return;
  Log::Info("Hide: " + Name());
  Hide(true);
}
