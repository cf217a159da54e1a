#pragma once

// Reception: the reception desk, where the player's doctor opens the waiting
// area and the triage nurse sees whether the player stands there.

#include "hospital/ScreenFixture.h"

// The reception desk. Using it opens the screen "WaitingArea"; the visit
// ends when any menu closes.
class Reception : public ScreenFixture {
public:
  static constexpr const char* kWindowId = "WaitingArea";

  // The desk that started last; none before.
  static platform::engine::Handle<Reception> instance;

  const char* WindowId() const override { return kWindowId; }

  // Opens "WaitingArea" and keeps the desk's place as the visit's.
  void ShowReceptionMenu(platform::engine::GameObject* mover = nullptr) { ShowWindow(mover); }

  // A desk exists, its place has an occupant, and that occupant is the
  // player's doctor (asked of the doctor registry).
  static bool PlayerAtReception();

protected:
  // instance = this desk, then the screen fixture's start-up.
  void Start() override;
};
