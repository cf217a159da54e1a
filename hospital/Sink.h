#pragma once

// Sink: the wash basin.

#include "hospital/Fixture.h"

// A sink. A character at its place turns to it, its InteractionSound plays
// and it washes its hands until it leaves. An incident may break it; the
// janitor then tells the player.
class Sink : public Fixture {
public:
  static constexpr const char* kBrokenMessage =
      "Ein Waschbecken ist bis auf weiteres ausgefallen und kann zur Zeit nicht benutzt werden.";

  bool Breakable() override { return true; }
  // The fixture's break; kBrokenMessage from the janitor only when the sink
  // broke by it.
  void BreakEvent() override { BreakAndTell(kBrokenMessage); }

  // A ChainJob of turn, PlaySoundAction of InteractionSound and
  // AnimationAction "WashHands".
  Ptr<NPCAction> BeginInteraction();
  // An AnimationStopAction.
  Ptr<NPCAction> EndInteraction();

protected:
  void Start() override;
};
