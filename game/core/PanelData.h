#pragma once

// PanelData: the properties of a panel screen, naming the panel to show.

#include <string>

// The properties a panel is shown with; the front end shows the panel named
// by PanelID. Panels with properties of their own derive from it.
class PanelData {
public:
  virtual ~PanelData() = default;
  std::string PanelID = "InfoPanel";
};
