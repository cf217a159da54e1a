#pragma once

// Sideboard: a side table visitors and idle staff linger at.

#include "hospital/Fixture.h"

// A sideboard: no begin or end actions of its own; its idle job washes
// hands at the place for a longer while.
class Sideboard : public Fixture {
public:
  // "WashHands" at the place for 30 to 119 whole game seconds, both
  // included (drawn from the character framework's random source).
  Ptr<NPCAction> GetIdleJob() override;
};
