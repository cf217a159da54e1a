/*
 * Turns a character towards the fixture's place on arrival and gives it a do-nothing action on
 * leaving, once start-up has found that place.
 */
#include "hospital/Pissior.h"

#include <memory>

#include "characters/StockActions.h"
#include "platform/core/Log.h"

void Pissior::Start() {
  Fixture::Start();
  if (!moveTarget) {
    platform::Log::Error(kNoMoveTargetError + Name());
    return;
  }
  SetPlaceActions(&Pissior::BeginInteraction, &Pissior::EndInteraction);
}

Ptr<NPCAction> Pissior::BeginInteraction() { return std::make_shared<TurnToAction>(moveTarget.Get()); }

Ptr<NPCAction> Pissior::EndInteraction() { return std::make_shared<NopAction>(); }
