#pragma once

// The front end as the game core sees it: the user-interface frame, the
// score display, the button restrictions of the click hints and the music,
// and where each of them registers itself.

#include <string>
#include <utility>

#include "game/core/PanelData.h"
#include "game/core/ServiceSlot.h"
#include "platform/core/Ptr.h"

using platform::Ptr;

// What the game core asks of the user-interface frame. The frame's
// controller implements it and registers itself while it lives.
class IUIController {
public:
  virtual ~IUIController() = default;
  // True while a window of the user interface is open.
  virtual bool IsWindowOpen() const = 0;
  // Shows the panel named by the record's PanelID.
  virtual void ShowPanel(Ptr<PanelData> data) = 0;
  // Opens the screen with the window id.
  virtual void OpenWindow(const std::string& windowId) = 0;
  // Opens the window named by the record's WindowID and hands it the
  // record; a frame that takes no properties only opens the window.
  virtual void OpenWindowWithData(Ptr<WindowData> data) { OpenWindow(data->WindowID); }
};

// What the game core asks of the score display.
class IScorePanel {
public:
  virtual ~IScorePanel() = default;
  // True while the score display animates.
  virtual bool IsAnimating() const = 0;
};

// What the game core asks of the click hints.
class IClickHintSystem {
public:
  virtual ~IClickHintSystem() = default;
  // Restricts the buttons again; with enableAll every button of the user
  // interface becomes clickable (includeInactive: hidden ones too).
  virtual void UpdateButtonClickability(bool enableAll, bool includeInactive) = 0;
};

// What the game core asks of the music.
class IMusicManager {
public:
  virtual ~IMusicManager() = default;
  // Switches to the menu music over the seconds.
  virtual void StartMenuMusic(float seconds) = 0;
  // Switches to the in-game music over the seconds.
  virtual void StartGameMusic(float seconds) = 0;
};

// The registered services of the front end. With none registered each call
// logs one error naming the service, changes nothing and answers false.
// Main thread only.
class UIControllerService : public ServiceSlot<IUIController> {
public:
  static bool IsWindowOpen();
  // A null record is logged and shows nothing.
  static void ShowPanel(Ptr<PanelData> data);
  static void OpenWindow(const std::string& windowId);
  // A null record is logged and opens nothing.
  static void OpenWindowWithData(Ptr<WindowData> data) {
    if (data == nullptr) {
      platform::Log::Error("UIController: OpenWindowWithData without a record is skipped");
      return;
    }
    if (IUIController* controller = CurrentOrLog("UIController", "OpenWindowWithData(" + data->WindowID + ") is skipped"))
      controller->OpenWindowWithData(std::move(data));
  }
};

class ScorePanelService : public ServiceSlot<IScorePanel> {
public:
  static bool IsAnimating();
};

class ClickHintService : public ServiceSlot<IClickHintSystem> {
public:
  static void UpdateButtonClickability(bool enableAll, bool includeInactive);
};

class MusicService : public ServiceSlot<IMusicManager> {
public:
  static void StartMenuMusic(float seconds);
  static void StartGameMusic(float seconds);
};

// The screen-opening event an object carries: raising it opens the screen
// with that window id.
class WindowDataGameEvent {
public:
  void Raise(const std::string& windowId) const { UIControllerService::OpenWindow(windowId); }
};
