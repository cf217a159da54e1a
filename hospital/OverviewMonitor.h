#pragma once

// OverviewMonitor: the monitor showing the overview of a room's patients.

#include "hospital/ScreenFixture.h"

class Room;

// The overview monitor of a room. Using it opens "OverviewMonitorMenu"; the
// visit ends when any menu closes. An incident may break it.
class OverviewMonitor : public ScreenFixture {
public:
  static constexpr const char* kWindowId = "OverviewMonitorMenu";

  // The Room above the monitor, found at start; none when there is none.
  platform::engine::Handle<::Room> room;

  const char* WindowId() const override { return kWindowId; }

  // True: an incident may break the monitor.
  bool Breakable() override { return true; }

  // Opens "OverviewMonitorMenu" and keeps the monitor's place as the visit's.
  void ShowOverviewMonitor(platform::engine::GameObject* mover = nullptr) { ShowWindow(mover); }

protected:
  // Finds the room, then the screen fixture's start-up.
  void Start() override;
};
