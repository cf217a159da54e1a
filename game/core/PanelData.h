#pragma once

// PanelData, WindowData: the properties of a panel and of a window screen,
// naming the screen to show.

#include <string>

// The properties a panel is shown with; the front end shows the panel named
// by PanelID. Panels with properties of their own derive from it.
class PanelData {
public:
  virtual ~PanelData() = default;
  std::string PanelID = "InfoPanel";
};

// The properties a window is opened with; the front end opens the window
// named by WindowID. A plain record only names the window; windows with
// properties of their own derive from it and are handed the record.
class WindowData {
public:
  virtual ~WindowData() = default;
  std::string WindowID = "MainMenuWindow";
};
