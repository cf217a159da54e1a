#pragma once

// The front end of a headless run: no window, an idle score display, no
// click hints or music; messages, panels and menus are printed, and the
// result panel does its bookkeeping without pausing the game.

#include <functional>
#include <memory>
#include <string>

#include "game/core/FrontEndService.h"

namespace play {

// Stands in for the game's user interface (the user-interface frame, the
// message presenter, the score display, the click hints, the music and the
// result panel) in a headless run. It registers with the four front-end
// services and listens on the event bus from its making to its end, and
// unregisters only itself. Main thread only.
class PlayFrontEnd : public IUIController, public IScorePanel, public IClickHintSystem, public IMusicManager {
public:
  // Receives every printed event: its kind ("message", "menu", "panel" or
  // "window") and its text.
  using Printer = std::function<void(const std::string& kind, const std::string& text)>;

  explicit PlayFrontEnd(Printer print);
  ~PlayFrontEnd() override;
  PlayFrontEnd(const PlayFrontEnd&) = delete;
  PlayFrontEnd& operator=(const PlayFrontEnd&) = delete;

  // No window is ever open.
  bool IsWindowOpen() const override { return false; }
  // Prints the panel; the scenario's result panel also files the result.
  void ShowPanel(Ptr<PanelData> data) override;
  // Prints the window id.
  void OpenWindow(const std::string& windowId) override;
  // The score display never animates.
  bool IsAnimating() const override { return false; }
  // The click hints have no buttons to restrict.
  void UpdateButtonClickability(bool enableAll, bool includeInactive) override;
  // There is no music.
  void StartMenuMusic(float seconds) override;
  void StartGameMusic(float seconds) override;

  // The messages printed so far.
  int MessagesShown() const;
  // True once the scenario's result panel was shown.
  bool ResultShown() const;
  // True once the scenario-finished menu was asked for.
  bool FinishedMenuAsked() const;

private:
  struct State;
  std::shared_ptr<State> m_state;
};

}  // namespace play
