#pragma once

// FileCabinet: the cabinet of case files; using it opens the case summary.

#include "game/core/FrontEndService.h"
#include "hospital/Fixture.h"

// The file cabinet. The player's doctor at its place opens the screen
// "CaseSummaryMenu", then turns to the cabinet. It never breaks.
class FileCabinet : public Fixture {
public:
  static constexpr const char* kWindowId = "CaseSummaryMenu";

  // The screen-opening event.
  WindowDataGameEvent openWindowEvent;

  // Does nothing: the cabinet cannot break.
  void BreakEvent() override {}

  // The begin action of the place: a ChainJob of a LambdaAction opening
  // kWindowId and a turn to the place.
  Ptr<NPCAction> BeginInteraction();

protected:
  // The fixture's start-up, then the place's begin factory.
  void Start() override;
};
