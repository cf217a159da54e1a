#pragma once

// SleepingBedInteraction: the player's doctor lying down in a sleeping bed.

#include "baselib/UniqueID.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"

class NPC;

// A sleeping bed the player's doctor can lie down in. Not a fixture: the
// doctor is put into the bed below a holder object and taken out again.
class SleepingBedInteraction : public UniqueID {
public:
  static constexpr const char* kHolderTemplate = "Prefabs/UniqueIDObject";

  // Where the doctor lies.
  platform::engine::Handle<platform::engine::Transform> LayTarget;

  // Makes a holder (at the origin); once it exists the doctor becomes its
  // child, its navigation agent is switched off, it is placed at LayTarget,
  // the holder becomes a child of this object and the doctor's animator
  // gets "LayDown". Then waits, one end of frame at a time, while that
  // animator's current state on layer 0 is "Locomotion".
  platform::engine::Routine PutIntoBed(NPC* doctor);
  // The doctor's holder is taken and destroyed, the doctor gets no parent,
  // the game clock runs at speed 1 and the doctor's animator gets
  // "ActionFinished".
  void EndInteraction(NPC* doctor);

protected:
  // Registers the holder's template, then the identity's creation.
  void Awake() override;
};
