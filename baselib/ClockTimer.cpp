#include "baselib/ClockTimer.h"

#include "baselib/UniqueID.h"

ClockTimer::ClockTimer(platform::engine::GameObject* owner, std::int32_t id, std::int32_t seconds,
                       Callback function)
    : ID(id), Owner(owner), Seconds(seconds), RemainingSeconds(seconds), Function(std::move(function)) {
  if (owner != nullptr) {
    Info = owner->Name();
    if (const UniqueID* u = owner->GetComponent<UniqueID>()) Info += platform::Concat(" [", u->ID, "]");
  }
}

void ClockTimer::UpdateSeconds(std::int32_t second) {
  if (--RemainingSeconds > 0) return;
  // Until the callback answers, a failure counts as CONTINUE: the period
  // starts again instead of firing every second from now on.
  RemainingSeconds = Seconds;
  Expired = Function ? Function(second) : true;
  if (Expired) RemainingSeconds = 0;
}
