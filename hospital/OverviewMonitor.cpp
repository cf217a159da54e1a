/*
 * Looks up the enclosing room before the screen fixture's start-up runs.
 */
#include "hospital/OverviewMonitor.h"

#include "hospital/Room.h"

void OverviewMonitor::Start() {
  room = GetComponentInParent<::Room>();
  ScreenFixture::Start();
}
