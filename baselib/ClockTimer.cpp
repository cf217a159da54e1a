/*
 * Builds a timer with a full period still to run and, when an owner is given, records its address,
 * liveness flag and log text.
 */
#include "baselib/ClockTimer.h"

#include "baselib/UniqueID.h"

ClockTimer::ClockTimer(platform::engine::GameObject* owner, std::int32_t id, std::int32_t seconds,
                       Callback function)
    : ID(id), Seconds(seconds), RemainingSeconds(seconds), Function(std::move(function)), Owner(owner) {
  if (owner != nullptr) {
    m_ownerKey = owner;
    m_ownerLife = &owner->LifeToken()->alive;
    Info = owner->Name();
    if (const UniqueID* u = owner->GetComponent<UniqueID>()) Info += platform::Concat(" [", u->ID, "]");
  }
}
