#include "game/core/Clickable.h"

#include <string>
#include <utility>

#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Outlinable.h"

using platform::Log;
using platform::engine::Color;
using platform::engine::Handle;
using platform::engine::Outlinable;

namespace {

constexpr Color kEnabledColor{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color kDisabledColor{1.0f, 0.0f, 0.0f, 1.0f};

// Runs each callback of a copy of the chain, so that a callback that adds
// or removes one does not disturb the walk.
void Invoke(const Clickable::Callbacks& chain) {
  const Clickable::Callbacks callbacks = chain;
  for (const auto& callback : callbacks)
    if (callback) callback();
}

}  // namespace

void Clickable::Awake() { EnsureClickableStateRegistered(); }

void Clickable::SetAllowInteractionFunc(Predicate predicate) {
  if (predicate || !MoveTarget) {
    m_allowInteractionFunc = std::move(predicate);
    return;
  }
  // Reads the field when asked, through a weak handle: the predicate may be
  // kept by others (a graph step saves and restores it) beyond this object.
  Handle<Clickable> self(this);
  m_allowInteractionFunc = [self] {
    const Clickable* clickable = self.Get();
    const ::MoveTarget* target = clickable != nullptr ? clickable->MoveTarget.Get() : nullptr;
    return target == nullptr || target->Free();
  };
}

bool Clickable::IsClickable() const { return !m_allowInteractionFunc || m_allowInteractionFunc(); }

void Clickable::SetState(ClickableState state) {
  if (state == m_state) return;
  m_state = state;
  if (state == ClickableState::Enabled) EnableHandling();
  if (state == ClickableState::Disabled) DisableHandling();
}

void Clickable::OnEnable() { EnableHandling(); }

void Clickable::OnDisable() { DisableHandling(); }

void Clickable::EnableHandling() {
  Log::Info(Name() + kEnabledLog + ClickableStateName(m_state));
  ShowStateIcon();
  SetHighlightColor(kEnabledColor);
}

void Clickable::DisableHandling() {
  Log::Info(Name() + kDisabledLog + ClickableStateName(m_state));
  ShowStateIcon();
  SetHighlightColor(kDisabledColor);
}

void Clickable::ShowStateIcon() {
  if (ClickablesUI* icons = GetComponentInChildren<ClickablesUI>()) icons->SetState(static_cast<int>(m_state));
}

void Clickable::SetHighlightColor(const Color& color) {
  Outlinable* outline = GetComponent<Outlinable>();
  if (outline == nullptr) return;
  outline->FrontParameters().color = color;
  outline->BackParameters().color = color;
}

void Clickable::Start() {
  if (!MoveTarget) MoveTarget = GetComponent<::MoveTarget>();
  m_highlighter = GetComponent<SelectionHighlighter>();
  if (!m_highlighter) {
    Log::Error(kNoHighlighterError + Name());
    m_highlighter = GetGameObject()->AddComponent<SelectionHighlighter>();
  }
  ShowUI(false);
}

void Clickable::ShowUI(bool show) {
  ClickablesUI* icons = UI.Get();
  if (icons == nullptr) return;
  if (show && IsClickable())
    icons->Show();
  else
    icons->Hide();
}

void Clickable::OnDocMove(::MoveTarget* target) {
  if (target == nullptr || target != MoveTarget.Get()) Deselect();
}

void Clickable::Deselect() {
  if (SelectionHighlighter* highlighter = m_highlighter.Get()) highlighter->DeSelect();
  Invoke(OnDeselect);
  // No doctor is known before an accepted tap, so no move notification holds
  // this object and there is no registration to drop.
  ShowUI(true);
}
