#pragma once

// DoctorController: the player's doctor, the avatar the player steers.

#include "hospital/KOVANT_NPC.h"

// The player's doctor. One exists per scenario; its ID marks the actions
// the player ordered. It never looks for work by itself (DoSomething is
// empty). At its first frame it marks itself running and registers with the
// scene's DoctorManager (when a manager can be had); it unregisters when it
// is destroyed, so the registry never answers a dead doctor. Main thread
// only.
class DoctorController : public KOVANT_NPC {
public:
  // The doctor only acts on the player's orders.
  void DoSomething() override {}

protected:
  void Awake() override;
  // The start sequence: marks the NPC running and registers with the
  // doctor registry.
  void Start() override;
  // Leaves the doctor registry (an existing one; none is made for it), then
  // the base's destruction hook.
  void OnDestroy() override;
};
