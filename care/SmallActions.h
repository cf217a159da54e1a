#pragma once

// Small steps of the staff's jobs: a step that runs until it is cancelled,
// pointing a character's talk target at another character, turning toward
// an object, and calling a callback only when it is set.

#include <functional>
#include <string>
#include <utility>

#include "baselib/BaseTypes.h"
#include "characters/NPCAction.h"
#include "platform/engine/Handle.h"

class Character;
namespace platform {
class TypeModule;
}

// Never finishes by itself; a cancel finishes it.
class DoNothingAction : public NPCAction {
public:
  void OnCancel() override { Finish(); }
};

// On start the talk target of the agent's model properties becomes the
// target's TalkTarget (the transform it is looked at by when talking, by
// default its head); then it finishes. A missing agent, target or model
// properties: an error, and it finishes.
class SetTalkTargetAction : public NPCAction {
public:
  platform::engine::Handle<::Character> target;

  SetTalkTargetAction() = default;
  explicit SetTalkTargetAction(::Character* character);

  void OnStart() override;

  ::Character* GetTarget() const;
  void SetTarget(::Character* value);
};

// On start turns the agent about the vertical axis to face the object of
// the unique id (its position taken at the agent's own height), then
// finishes. No object of that id: a warning, and it finishes unturned.
class LookAtObject : public NPCAction {
public:
  Str uID;

  LookAtObject() = default;
  explicit LookAtObject(Str id) : uID(std::move(id)) {}

  void OnStart() override;
};

// Invokes a callback only when it is set.
class SafetyAction {
public:
  static void SafeInvoke(const std::function<void()>& action) {
    if (action) action();
  }
  template <class A, class Arg>
  static void SafeInvoke(const std::function<void(A)>& action, Arg&& a) {
    if (action) action(std::forward<Arg>(a));
  }
  template <class A, class B, class ArgA, class ArgB>
  static void SafeInvoke(const std::function<void(A, B)>& action, ArgA&& a, ArgB&& b) {
    if (action) action(std::forward<ArgA>(a), std::forward<ArgB>(b));
  }
};

// Registers DoNothingAction, SetTalkTargetAction, LookAtObject and FPSJob.
void DescribeSmallCareActions(platform::TypeModule& m);
