#pragma once

// The stock jobs of non-player characters: chains, using a move target,
// idling, and actions from a provider.

#include <deque>
#include <functional>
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

// One run of the begin or end function of the target the agent occupies
// (by default): its action on the first call, then the job ends.
class MTUseJob : public Job {
public:
  platform::engine::Handle<::MoveTarget> MoveTarget;
  bool finished = false;
  void OnStart() override;
  Ptr<NPCAction> OnGetNext() override;
  ::MoveTarget* GetMoveTarget() const { return MoveTarget.Get(); }
  void SetMoveTarget(::MoveTarget* value) { MoveTarget = value; }

protected:
  MTUseJob() = default;
  explicit MTUseJob(::MoveTarget* target) : MoveTarget(target) {}
  // The error when started without a target.
  virtual std::string NoTargetText() const = 0;
  // The target's function (Begin or End).
  virtual const std::function<Ptr<NPCAction>()>& Use(::MoveTarget& target) const = 0;
  // Called instead when there is no target.
  virtual void OnNoTarget() const {}
};
class MTBeginJob : public MTUseJob {
public:
  MTBeginJob() = default;
  explicit MTBeginJob(::MoveTarget* target) : MTUseJob(target) {}

protected:
  std::string NoTargetText() const override;
  const std::function<Ptr<NPCAction>()>& Use(::MoveTarget& target) const override { return target.Begin; }
};
class MTEndJob : public MTUseJob {
public:
  MTEndJob() = default;
  explicit MTEndJob(::MoveTarget* target) : MTUseJob(target) {}

protected:
  std::string NoTargetText() const override;
  const std::function<Ptr<NPCAction>()>& Use(::MoveTarget& target) const override { return target.End; }
  void OnNoTarget() const override;
};

// A character idling at a target: walk there, use it (begin, wait, end) or
// turn, animate, wait and stop; then release it and check the character. A
// cancel cancels the running step and goes on with the target's end (after
// its begin), with the release when it comes before the first step, on the
// walk or on the turn (no animation to stop yet), else with the animation's
// stop.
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
  // The saved machine comes back without its states, and the target and the
  // wait are not saved: the loaded job winds down (see BuildWindDown).
  void Load(const Ptr<XmlData>& data) override;

private:
  void Build();
  // The states of a loaded job: stop an animation it had started, release
  // the target, check the character and end.
  void BuildWindDown();
};

// A scene component that supplies a begin and an end action.
class ActionProvider : public platform::engine::ScriptBehaviour {
public:
  virtual Ptr<NPCAction> Begin() = 0;
  virtual Ptr<NPCAction> End() = 0;
};

// Runs the provider's begin (or end) action once.
class ActionProviderJob : public Job {
public:
  platform::engine::Handle<ActionProvider> ap;
  Ptr<NPCAction> apAction;
  void OnStart() override;
  Ptr<NPCAction> OnGetNext() override;

protected:
  ActionProviderJob() = default;
  explicit ActionProviderJob(ActionProvider* provider) : ap(provider) {}
  virtual Ptr<NPCAction> Take(ActionProvider& provider) const = 0;

private:
  bool m_given = false;
};
class ActionProviderBegin : public ActionProviderJob {
public:
  ActionProviderBegin() = default;
  explicit ActionProviderBegin(ActionProvider* provider) : ActionProviderJob(provider) {}

protected:
  Ptr<NPCAction> Take(ActionProvider& provider) const override { return provider.Begin(); }
};
class ActionProviderEnd : public ActionProviderJob {
public:
  ActionProviderEnd() = default;
  explicit ActionProviderEnd(ActionProvider* provider) : ActionProviderJob(provider) {}

protected:
  Ptr<NPCAction> Take(ActionProvider& provider) const override { return provider.End(); }
};
