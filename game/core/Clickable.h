#pragma once

// Clickable: a tappable world object (a bed, a seat, a fixture, a staff
// member, a quest giver) with its interaction rule, its icons and its
// outline.

#include <functional>
#include <vector>

#include "characters/MoveTarget.h"
#include "game/core/ClickableState.h"
#include "game/core/ClickablesUI.h"
#include "game/core/SelectionHighlighter.h"
#include "platform/engine/Color.h"
#include "platform/engine/Handle.h"
#include "platform/engine/ScriptBehaviour.h"

// A tappable world object. Its allow-interaction predicate decides whether
// taps reach it; while it is selected its outline shows and its icons are
// faded out; its state (Enabled, or Disabled for a broken fixture) picks the
// icon its icon set shows and the colour of its outline.
//
// The state handling: enabling logs the object's name +
// kEnabledLog + the state's name, shows the state's icon on the icon set of
// the object or a child and colours the object's own outline green;
// disabling does the same with kDisabledLog and red. Writing a new state
// runs the matching handling once; the engine activating the component runs
// the enable handling and deactivating it the disable handling, both with
// the stored state.
class Clickable : public platform::engine::ScriptBehaviour {
public:
  using Predicate = std::function<bool()>;
  using Callbacks = std::vector<std::function<void()>>;

  // The texts of the state handling's log lines, between the object's name
  // and the state's name.
  static constexpr const char* kEnabledLog = " was enabled in Clickable. ";
  static constexpr const char* kDisabledLog = " was disabled in Clickable. ";
  // The error of a start without a highlighter; the object's name follows.
  static constexpr const char* kNoHighlighterError = "No SelectionHighlighter found in ";

  // The icon set ShowUI fades (set in the editor; may be none).
  platform::engine::Handle<ClickablesUI> UI;
  // Where the player's doctor goes when the object is tapped; when none is
  // set, the object's own move target is taken at start.
  platform::engine::Handle<::MoveTarget> MoveTarget;
  // Run in order when the object is selected and deselected; other
  // components append their own.
  Callbacks OnSelect;
  Callbacks OnDeselect;

  // The predicate that lets taps through; empty lets every tap through.
  const Predicate& AllowInteractionFunc() const { return m_allowInteractionFunc; }
  // Stores predicate. An empty one installs the default rule, "the move
  // target is free", when the MoveTarget field is set now, and stays empty
  // otherwise (so an object whose target is only taken from its own
  // component at start stays tappable while that target is occupied).
  void SetAllowInteractionFunc(Predicate predicate);
  // The predicate's answer; true without one.
  bool IsClickable() const;

  ClickableState State() const { return m_state; }
  // Writing the current state does nothing; Enabled and Disabled run their
  // handling, any other value is only stored.
  void SetState(ClickableState state);

  // The outline switch of this object (its own, from start on).
  SelectionHighlighter* Highlighter() const { return m_highlighter.Get(); }
  void SetHighlighter(SelectionHighlighter* highlighter) { m_highlighter = highlighter; }

  ClickablesUI* GetUI() const { return UI.Get(); }
  // Fades the icons in when show is true and the object is tappable, out
  // otherwise, over the icon set's tweenTime; nothing without an icon set.
  void ShowUI(bool show);

  // The doctor's move notification: any target but this object's own move
  // target, none included, deselects the object.
  void OnDocMove(::MoveTarget* target);
  // Outline off, the OnDeselect callbacks, icons back in.
  void Deselect();

  // Writes color into the front and back parameters of the outline
  // component on this object itself; nothing without one.
  void SetHighlightColor(const platform::engine::Color& color);

protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

private:
  void EnableHandling();
  void DisableHandling();
  void ShowStateIcon();

  Predicate m_allowInteractionFunc;
  platform::engine::Handle<SelectionHighlighter> m_highlighter;
  ClickableState m_state = ClickableState::Enabled;
};
