/*
 * Sets up the place so that using it raises openWindowEvent with kWindowId and then turns the
 * user.
 */
#include "hospital/FileCabinet.h"

#include <memory>
#include <vector>

#include "characters/SmallActions.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "platform/engine/Handle.h"

void FileCabinet::Start() {
  Fixture::Start();
  SetPlaceActions<FileCabinet>(&FileCabinet::BeginInteraction, nullptr);
}

Ptr<NPCAction> FileCabinet::BeginInteraction() {
  // The lambda runs when the chain is played, so it captures a handle and skips the event if the
  // cabinet is gone by then.
  platform::engine::Handle<FileCabinet> self(this);
  return std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{
      std::make_shared<LambdaAction>([self] {
        if (FileCabinet* cabinet = self.Get()) cabinet->openWindowEvent.Raise(kWindowId);
      }),
      std::make_shared<TurnToAction>(moveTarget.Get())});
}
