/*
 * Hooks a turn-and-animate chain and its stop action into the machine's place, and lets it break
 * only while that place is free.
 */
#include "hospital/VendingMachine.h"

#include <memory>
#include <vector>

#include "characters/StockActions.h"
#include "characters/StockJobs.h"

void VendingMachine::Start() {
  Fixture::Start();
  SetPlaceActions(&VendingMachine::BeginInteraction, &VendingMachine::EndInteraction);
}

bool VendingMachine::Breakable() {
  const MoveTarget* place = moveTarget.Get();
  return place != nullptr && place->Free();
}

Ptr<NPCAction> VendingMachine::BeginInteraction() {
  // Every call builds new actions, so no progress carries over from one use to the next.
  return std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{std::make_shared<TurnToAction>(moveTarget.Get()),
                                                                std::make_shared<AnimationAction>("VendingMachine")});
}

Ptr<NPCAction> VendingMachine::EndInteraction() { return std::make_shared<AnimationStopAction>(); }
