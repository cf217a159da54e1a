#include "hospital/Sideboard.h"

#include <memory>

#include "characters/CharacterRandom.h"
#include "characters/StockJobs.h"

Ptr<NPCAction> Sideboard::GetIdleJob() {
  // Next's upper bound is never drawn: 120 makes 119 the longest wait.
  const int seconds = characters::Random().Next(30, 120);
  return std::make_shared<IdleJob>(moveTarget.Get(), "WashHands", seconds);
}
