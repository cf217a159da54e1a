#pragma once

#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "characters/JSM.h"
#include "characters/MoveTarget.h"
#include "characters/NPCAction.h"
#include "characters/StockActions.h"
#include "platform/engine/ScriptBehaviour.h"

// Runs a fixed queue of actions in order.
class ChainJob : public Job {
public:
  std::deque<Ptr<NPCAction>> action_queue;
  bool allowCancel = false;

  ChainJob() = default;
  explicit ChainJob(std::vector<Ptr<NPCAction>> actions) : action_queue(actions.begin(), actions.end()) {}
  ChainJob(bool allow_cancel, std::vector<Ptr<NPCAction>> actions)
      : action_queue(actions.begin(), actions.end()), allowCancel(allow_cancel) {}

  Ptr<NPCAction> OnGetNext() override;
  // Refused (logged) while a sub-action runs unless allowCancel; otherwise
  // empties the queue and cancels the running sub-action.
  void OnCancel() override;
};

// The begin (or end) action of the target the agent occupies, run once.
class MTBeginJob : public Job {
public:
  platform::engine::Handle<::MoveTarget> MoveTarget;
  bool finished = false;
  MTBeginJob() = default;
  explicit MTBeginJob(::MoveTarget* target) : MoveTarget(target) {}
  void OnStart() override;
  Ptr<NPCAction> OnGetNext() override;
  ::MoveTarget* GetMoveTarget() const { return MoveTarget.Get(); }
  void SetMoveTarget(::MoveTarget* value) { MoveTarget = value; }
};
class MTEndJob : public Job {
public:
  platform::engine::Handle<::MoveTarget> MoveTarget;
  bool finished = false;
  MTEndJob() = default;
  explicit MTEndJob(::MoveTarget* target) : MoveTarget(target) {}
  void OnStart() override;
  Ptr<NPCAction> OnGetNext() override;
  ::MoveTarget* GetMoveTarget() const { return MoveTarget.Get(); }
  void SetMoveTarget(::MoveTarget* value) { MoveTarget = value; }
};

// A character idling at a target: walk there, use it (begin, wait, end) or
// turn, animate, wait and stop; then release it and check the character.
class IdleJob : public Job {
public:
  Ptr<JSM> jsm = std::make_shared<JSM>();
  platform::engine::Handle<::MoveTarget> moveTarget;
  std::string animation;
  int time_min = 0;
  int time_max = 0;
  bool BlockMoveTarget = false;

  IdleJob() = default;
  IdleJob(::MoveTarget* target, std::string anim, int time) : IdleJob(target, std::move(anim), time, time) {}
  IdleJob(::MoveTarget* target, std::string anim, int min, int max)
      : moveTarget(target), animation(std::move(anim)), time_min(min), time_max(max) {}

  // Builds the machine.
  void OnStart() override;
  void OnCancel() override { jsm->Cancel(); }
  void OnAbort() override { jsm->Cancel(); }
  Ptr<NPCAction> OnGetNext() override { return jsm->GetNext(*this); }

private:
  void Build();
};

// A scene component that supplies a begin and an end action.
class ActionProvider : public platform::engine::ScriptBehaviour {
public:
  virtual Ptr<NPCAction> Begin() = 0;
  virtual Ptr<NPCAction> End() = 0;
};

// Runs the provider's begin (or end) action once.
class ActionProviderBegin : public Job {
public:
  platform::engine::Handle<ActionProvider> ap;
  Ptr<NPCAction> apAction;
  ActionProviderBegin() = default;
  explicit ActionProviderBegin(ActionProvider* provider) : ap(provider) {}
  void OnStart() override;
  Ptr<NPCAction> OnGetNext() override;

private:
  bool m_given = false;
};
class ActionProviderEnd : public Job {
public:
  platform::engine::Handle<ActionProvider> ap;
  Ptr<NPCAction> apAction;
  ActionProviderEnd() = default;
  explicit ActionProviderEnd(ActionProvider* provider) : ap(provider) {}
  void OnStart() override;
  Ptr<NPCAction> OnGetNext() override;

private:
  bool m_given = false;
};
