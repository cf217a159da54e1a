/*
 * Reads the time stamp of the first registered manager that is a TimeManager, creating none.
 */
#include "game/core/GameClock.h"

#include "baselib/Manager.h"
#include "baselib/TimeManager.h"

std::optional<std::int32_t> GameClockTimeStamp() {
  for (Manager* manager : Manager::RegisteredManagers()) {
    if (auto* clock = dynamic_cast<TimeManager*>(manager)) return clock->TimeStamp();
  }
  return std::nullopt;
}
