#pragma once

// DestroyMover: a move target that removes whatever is pushed onto it.

#include "platform/engine/ScriptBehaviour.h"

// A scene component next to a MoveTarget. At its first frame it sets the
// target's Begin to: stop all routines of the occupant's Fixture and destroy
// the occupant's object (a bed pushed onto this target disappears); the
// arriving character's action is a NopAction. Without a MoveTarget on its
// object an error, and nothing is set.
class DestroyMover : public platform::engine::ScriptBehaviour {
protected:
  void Start() override;
};
