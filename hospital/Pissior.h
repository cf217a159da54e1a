#pragma once

// Pissior: the urinal.

#include "hospital/Fixture.h"

// A urinal: a character at its place turns to it; leaving does nothing.
class Pissior : public Fixture {
public:
  // A turn to the place.
  Ptr<NPCAction> BeginInteraction();
  // A NopAction.
  Ptr<NPCAction> EndInteraction();

protected:
  // The fixture's start-up; without a place the missing place is logged a
  // second time and no factory is set.
  void Start() override;
};
