#include "platform/engine/CanvasGroup.h"

#include <algorithm>

namespace platform::engine {

void CanvasGroup::SetAlpha(float alpha) {
  // Written so that not a number fails the first test and becomes 0.
  m_alpha = alpha >= 0.0f ? std::min(alpha, 1.0f) : 0.0f;
}

Tween CanvasGroup::Fade(float endAlpha, float duration) {
  // The tween is tied to this group's life, so it never writes to a freed one.
  return Tween::To([this] { return m_alpha; }, [this](float a) { SetAlpha(a); }, endAlpha, duration, this);
}

}  // namespace platform::engine
