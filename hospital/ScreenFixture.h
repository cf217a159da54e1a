#pragma once

// ScreenFixture: the base of the fixtures whose use opens a screen for as
// long as the character stays (the reception desk, the overview monitor).

#include <string>

#include "baselib/BWKDelegate.h"
#include "game/core/FrontEndService.h"
#include "hospital/Fixture.h"

class BWKEventArgs;

// A fixture whose begin action opens a screen and turns to the place. The
// visit's place is kept in move_target until any menu closes: then it is
// released (occupant and lock cleared), so the stay ends with the window.
class ScreenFixture : public Fixture {
public:
  // The screen-opening event.
  WindowDataGameEvent openWindowEvent;

  // The place of the current visit, or none.
  platform::engine::Handle<MoveTarget> move_target;

  // The window the begin action opens.
  virtual const char* WindowId() const = 0;

  // Keeps the place on the fixture's object as the visit's and opens
  // WindowId(); the mover is the character at the place (unused).
  void ShowWindow(platform::engine::GameObject* mover = nullptr);

  // The begin action of the place: a ChainJob of a LambdaAction calling
  // ShowWindow and a turn to the place.
  Ptr<NPCAction> BeginInteraction();

  // On any menu closing: the visit's place, when there is one, is released
  // and forgotten.
  void OnMenuClosed(BWKEventArgs& e);

  // Starts listening to the menus' closing.
  void Initialize() override;

protected:
  // The fixture's start-up, then the place's begin factory.
  void Start() override;
  // Stops listening, then the identity's destruction.
  void OnDestroy() override;

private:
  BWKDelegate MenuClosedListener();
  bool m_listening = false;
};
