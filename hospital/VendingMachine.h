#pragma once

// VendingMachine: the snack machine.

#include "hospital/Fixture.h"

// A snack machine. A character at its place turns to it and plays
// "VendingMachine" until it leaves. An incident may break it while nobody
// uses it; the janitor then tells the player.
class VendingMachine : public Fixture {
public:
  static constexpr const char* kBrokenMessage =
      "Ein Snackautomat ist bis auf weiteres ausgefallen und kann zur Zeit nicht benutzt werden.";

  // True while its place exists and is free.
  bool Breakable() override;
  // The fixture's break; kBrokenMessage from the janitor only when the
  // machine broke by it.
  void BreakEvent() override { BreakAndTell(kBrokenMessage); }

  // A ChainJob of turn and AnimationAction "VendingMachine".
  Ptr<NPCAction> BeginInteraction();
  // An AnimationStopAction.
  Ptr<NPCAction> EndInteraction();

protected:
  void Start() override;
};
