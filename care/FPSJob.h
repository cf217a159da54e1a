#pragma once

// FPSJob: a character held at a move target, using it until Escape is
// pressed or the job is cancelled.

#include "characters/NPCAction.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

class MoveTarget;

// On start the job watches, once per frame after rendering, for the Escape
// key (a press sets state 100; the watch ends once state is 100 or above, so
// a cancel ends it too), puts the
// agent at once onto the target's position on the ground plane (keeping
// its height) and sets state 1. Steps by state: 1 the target's Begin action
// (a wait without one), then 2; 2 a wait, again; 100 (Escape or cancel) the
// target's End action (a wait without one), then 101; 101 and above a wait,
// again; any other state ends the job. A cancel sets state 100 and cancels
// the running step. The ended job leaves its agent a NopAction.
class FPSJob : public Job {
public:
  platform::engine::Handle<::MoveTarget> mt;
  int state = 0;

  FPSJob() = default;
  explicit FPSJob(::MoveTarget* target);

  void OnStart() override;
  Ptr<NPCAction> OnGetNext() override;
  void OnCancel() override;
  void OnFinish() override;

  ::MoveTarget* GetTarget() const;
  void SetTarget(::MoveTarget* value);

private:
  // The Escape watch; it holds the job only weakly.
  static platform::engine::Routine WatchEscape(std::weak_ptr<NPCAction> job);
};
