/*
 * Runs a lab overload as a countdown on the game clock. StartIncident sets minutes, which makes
 * Ready answer false, and adds a timer that lowers it and posts the end message at 0.
 */
#include "hospital/DelayLabs.h"

#include "baselib/Manager.h"
#include "baselib/TimeManager.h"
#include "hospital/PlayerMessage.h"
#include "platform/core/Log.h"

void DelayLabs::StartIncident() {
  PostPlayerMessage(kStartMessage, kSender);
  minutes = kOverloadMinutes;
  TimeManager* clock = Manager::GetManager<TimeManager>();
  if (clock == nullptr) {
    // Without a clock the overload would never end and block the incident.
    platform::Log::Error("DelayLabs [" + ID + "] finds no game clock; the overload ends at once");
    minutes = 0;
    PostPlayerMessage(kEndMessage, kSender);
    return;
  }
  clock->AddTimer(GetGameObject(), 1, 0, [this](std::int32_t) {
    // From 10, the first nine calls leave 9 to 1 and continue; the tenth reaches 0, posts the end
    // message and quits the timer.
    if (minutes > 0) --minutes;
    if (minutes > 0) return TimeManager::CONTINUE;
    PostPlayerMessage(kEndMessage, kSender);
    return TimeManager::QUIT;
  });
}
