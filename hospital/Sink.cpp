/*
 * Gives the sink's place a begin chain for washing hands and an end action that stops the
 * animation.
 */
#include "hospital/Sink.h"

#include <memory>
#include <vector>

#include "characters/StockActions.h"
#include "characters/StockJobs.h"

void Sink::Start() {
  Fixture::Start();
  SetPlaceActions(&Sink::BeginInteraction, &Sink::EndInteraction);
}

Ptr<NPCAction> Sink::BeginInteraction() {
  // Built anew on each call, with the place and sound set at that moment.
  return std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{
      std::make_shared<TurnToAction>(moveTarget.Get()), std::make_shared<PlaySoundAction>(InteractionSound.Get()),
      std::make_shared<AnimationAction>("WashHands")});
}

Ptr<NPCAction> Sink::EndInteraction() { return std::make_shared<AnimationStopAction>(); }
