#pragma once

// Seat: the fixture a character sits down on (waiting-room chairs, benches).

#include <string>

#include "baselib/BaseTypes.h"
#include "hospital/Fixture.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SkinnedMeshRenderer.h"

namespace platform::engine {
class GameObject;
}

// A seat. A character that has reached its place turns to it, sits down
// (its body brought onto the child "sitTarget", see AdjustHeightAction) and
// plays a sitting animation; while it sits, its mesh object carries a
// SitPositionAdjuster. Taps reach the seat only while its place is free.
class Seat : public Fixture {
public:
  static constexpr const char* kNoOccupantWarning = "MoveTarget.begin got called while moveTarget.occupant is null!";

  // The skinned mesh of the character seated last.
  platform::engine::Handle<platform::engine::SkinnedMeshRenderer> skinnedMeshRenderer;

  // "Sit" at the place for 50 to 99 whole game seconds, both included
  // (drawn from the character framework's random source).
  Ptr<NPCAction> GetIdleJob() override;

  // The begin action of the place. With an occupant, its first skinned mesh
  // is remembered and gets a SitPositionAdjuster, and the seat's outline is
  // switched off when the occupant is the player's doctor; without one a
  // warning is logged. Either way: a ChainJob of turn, AnimationAction
  // "Sit", the trigger of GetSitAnimation and AdjustHeightAction.
  Ptr<NPCAction> BeginInteraction();
  // The end action of the place: with an occupant the adjuster on the
  // remembered mesh's object is destroyed; an AnimationStopAction.
  Ptr<NPCAction> EndInteraction();

  // The sitting animation of a character: none without one; "Talking2" for
  // a game character whose model definition is female and not Big;
  // otherwise drawn from {0, 1}: 1 "SittingIdle", 0 "Talking1".
  static Str GetSitAnimation(platform::engine::GameObject* occupant);

protected:
  // The fixture's start-up, then the place's begin and end factories and
  // the Clickable's rule: the seat's place exists and is free.
  void Start() override;
};
