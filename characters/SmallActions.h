#pragma once

// One-step actions that let a chain of actions make a call: raising a
// listener of the older event mechanism, or running a callback. Both finish
// in the step in which they start.

#include <functional>
#include <memory>

#include "baselib/BaseTypes.h"
#include "baselib/OldEvents.h"
#include "characters/NPCAction.h"

// Raises a listener with its argument record and finishes; lets a chain job
// call a deferred method (an IDEvent) as one of its steps.
class EventAction : public NPCAction {
public:
  std::shared_ptr<IKovantEventListener> e;
  // Never null after construction: a new empty record when none is given.
  Ptr<OldKovantEventArgs> args = std::make_shared<OldKovantEventArgs>();

  EventAction() = default;
  explicit EventAction(std::shared_ptr<IKovantEventListener> listener, Ptr<OldKovantEventArgs> arguments = nullptr);

  // Raises e with args (the listener's answer is not needed), then finishes;
  // without a listener an error, and the action finishes.
  void OnStart() override;
};

// Runs a callback without arguments and finishes.
class LambdaAction : public NPCAction {
public:
  std::function<void()> action;

  LambdaAction() = default;
  explicit LambdaAction(std::function<void()> callback) : action(std::move(callback)) {}

  // Invokes action, then finishes; without a callback an error, and the
  // action finishes.
  void OnStart() override;
};
