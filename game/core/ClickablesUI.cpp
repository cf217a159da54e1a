/*
 * Fades the icons together through one canvas group and switches the active icon by index,
 * separately from the fading.
 */
#include "game/core/ClickablesUI.h"

#include <cstddef>

using platform::engine::CanvasGroup;
using platform::engine::GameObject;

void ClickablesUI::Start() {
  if (CanvasGroup* group = canvasGroup.Get()) group->SetAlpha(0.0f);
}

void ClickablesUI::Show() { FadeTo(1.0f); }

void ClickablesUI::Hide() { FadeTo(0.0f); }

void ClickablesUI::FadeTo(float alpha) {
  if (CanvasGroup* group = canvasGroup.Get()) group->Fade(alpha, tweenTime);
}

void ClickablesUI::SetState(int index) {
  if (index == m_currentIndex) return;
  lastIndex = m_currentIndex;
  m_currentIndex = index;
  // Index 3 needs at least four icons; an index outside the list, such as -1, switches them all
  // off.
  for (std::size_t i = 0; i < icons.size(); ++i) {
    // A destroyed icon is passed over; the others still follow the index.
    if (GameObject* icon = icons[i].Get()) icon->SetActive(index >= 0 && static_cast<std::size_t>(index) == i);
  }
}
