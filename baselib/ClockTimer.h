#pragma once

// One periodic timer of the game clock: counts game seconds down and calls
// its callback.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

// One periodic timer of the game clock: its callback runs once every
// Seconds game seconds (every second for a period of 0 or below), first
// after Seconds seconds, and answers TimeManager::QUIT to stop or
// TimeManager::CONTINUE to go on.
class ClockTimer {
public:
  using Callback = std::function<bool(std::int32_t second)>;

  ClockTimer(platform::engine::GameObject* owner, std::int32_t id, std::int32_t seconds, Callback function);

  // The id TimeManager::AddTimer gave.
  std::int32_t ID = 0;
  // The period in game seconds.
  std::int32_t Seconds = 0;
  // Game seconds until the next call.
  std::int32_t RemainingSeconds = 0;
  // Set from the callback's answer: true removes the timer at the end of the second.
  bool Expired = false;

private:
  // The clock keeps an active timer's callback beside its countdown, apart
  // from the rest of the timer (see TimeManager).
  friend class TimeManager;
  Callback Function;
  // The owner the timer was made for, and its liveness flag (kept alive by
  // Owner), or null for a timer without owner: the clock's per-owner index
  // of its timers.
  const platform::engine::GameObject* m_ownerKey = nullptr;
  const bool* m_ownerLife = nullptr;

public:
  // The object the timer belongs to; it is dropped once the object is gone.
  platform::engine::Handle<platform::engine::GameObject> Owner;
  // The owner's name and, when it carries a UniqueID, " [" + id + "]"; fixed
  // at creation, so log lines never read a dead owner.
  std::string Info;

  // Counts one second down; at 0 calls the callback with second, stores its
  // answer in Expired and, on CONTINUE, starts the period again.
  void UpdateSeconds(std::int32_t second) {
    if (--RemainingSeconds > 0) return;
    // Until the callback answers, a failure counts as CONTINUE: the period
    // starts again instead of firing every second from now on.
    RemainingSeconds = Seconds;
    Expired = Function ? Function(second) : true;
    if (Expired) RemainingSeconds = 0;
  }
};
