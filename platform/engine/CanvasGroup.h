#pragma once

// CanvasGroup: the alpha and input switches of a piece of user interface and
// its children, with the fade that moves the alpha. Stands in for the user
// interface toolkit's canvas group and the tweening package's fade of it.

#include "platform/engine/Behaviour.h"
#include "platform/engine/Tween.h"

namespace platform::engine {

// The alpha and input switches shared by a piece of user interface and its
// children. The stand-in draws nothing; it keeps the values so that fades
// and show/hide code can be tested. Main thread only.
class CanvasGroup final : public Behaviour {
public:
  CanvasGroup() = default;

  // From 0 (invisible) to 1 (opaque); 1 at start.
  float Alpha() const { return m_alpha; }
  // Clamped to [0, 1]; not a number counts as 0.
  void SetAlpha(float alpha);
  // Whether the controls below take input (true at start).
  bool Interactable() const { return m_interactable; }
  void SetInteractable(bool interactable) { m_interactable = interactable; }
  // Whether the group catches pointer rays, so that taps stop here (true at
  // start).
  bool BlocksRaycasts() const { return m_blocksRaycasts; }
  void SetBlocksRaycasts(bool blocks) { m_blocksRaycasts = blocks; }

  // Fades the alpha from its value when the fade begins (the next frame) to
  // endAlpha over duration seconds, with the default easing (Tween). The
  // tween belongs to this group: it dies with it, and Tween::Kill(group)
  // stops it. Earlier fades keep running unless killed; the newer one wins
  // each frame, as it writes last.
  Tween Fade(float endAlpha, float duration);

private:
  float m_alpha = 1.0f;
  bool m_interactable = true;
  bool m_blocksRaycasts = true;
};

}  // namespace platform::engine
