#pragma once

// ClickablesUI: the set of icons that hovers over a character or object,
// one icon shown at a time, faded in and out as a whole.

#include <vector>

#include "platform/engine/CanvasGroup.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/ScriptBehaviour.h"

// The icons over a character or object. Each owner gives the indexes its own
// meaning (a tappable object's state, a patient's mood, a quest's stage, a
// speaking sender); the set only shows the icon at the index asked for and
// remembers the one shown before, so that a passing state can be undone
// with ResetState. The canvas group's alpha fades the whole set; it is
// hidden (alpha 0) once the set has started.
class ClickablesUI : public platform::engine::ScriptBehaviour {
public:
  // The icons, by index (set in the editor).
  std::vector<platform::engine::Handle<platform::engine::GameObject>> icons;
  // The group whose alpha shows and hides the whole set.
  platform::engine::Handle<platform::engine::CanvasGroup> canvasGroup;
  // Seconds every fade takes.
  float tweenTime = 1.0f;
  // The index shown before the last change.
  int lastIndex = 0;

  // The index shown now.
  int CurrentIndex() const { return m_currentIndex; }
  // Writing it directly changes no icon.
  void SetCurrentIndex(int index) { m_currentIndex = index; }

  // Fades the set in (alpha 1) over tweenTime; nothing without a canvas group.
  void Show();
  // Fades the set out (alpha 0) over tweenTime; nothing without a canvas group.
  void Hide();

  // Shows the icon at index and no other. The index shown already changes
  // nothing (so lastIndex keeps the one before the last real change);
  // otherwise lastIndex takes the current index. An index outside the list
  // leaves every icon inactive.
  void SetState(int index);
  // Goes back to the index shown before the last change; called twice in a
  // row it swaps back and forth.
  void ResetState() { SetState(lastIndex); }

protected:
  void Start() override;

private:
  void FadeTo(float alpha);

  int m_currentIndex = 0;
};
