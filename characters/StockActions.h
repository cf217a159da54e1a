#pragma once

// The stock actions of non-player characters: waiting, walking, turning,
// sitting, animating, sounds, leaving.

#include <memory>
#include <string>

#include "baselib/BWKDelegate.h"
#include "baselib/OldEvents.h"
#include "characters/Move.h"
#include "characters/NPCAction.h"
#include "platform/engine/Animator.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"


// Waits whole game seconds on the game clock.
class WaitAction : public NPCAction {
public:
  // Seconds left (saved).
  int Time = 0;

  WaitAction() = default;
  explicit WaitAction(int seconds) : Time(seconds) {}
  // A random whole number from min (inclusive) to max (exclusive); reversed
  // bounds are swapped, equal ones give min.
  WaitAction(int min, int max);

  // Zero or fewer seconds finish at once; otherwise a one-second timer counts down.
  void OnStart() override;
  // Finishes at the next game second.
  void OnCancel() override;
  void OnFinish() override { Stop(); }
  void OnAbort() override { Stop(); }
  std::string ToString() const override { return "Time left: " + std::to_string(Time); }
  // "Base" holds the action record.
  Ptr<XmlData> Save() override;
  // A loaded wait in progress starts its timer again once the game runs.
  void Load(const Ptr<XmlData>& data) override;

private:
  void StartTimer();
  void Stop();
  void OnGameRunning(BWKEventArgs& e);
  int m_timer = -1;
  BWKDelegate m_resume;
};

// Walks the agent to a move target; completes on arrival, aborts when the
// target is taken or no move is possible.
class MoveAction : public NPCAction {
public:
  Ptr<::MoveOptions> MoveOptions;
  platform::engine::Handle<::MoveTarget> MoveTarget;
  bool StopMovementOnCancel = true;
  // The caller's listener, told first on arrival.
  std::shared_ptr<IKovantEventListener> OnTargetReached;

  MoveAction() = default;
  MoveAction(::MoveTarget* target, Ptr<::MoveOptions> options);
  MoveAction(::MoveTarget* target, bool lock_target);

  void OnStart() override;
  void OnCancel() override;
  // The arrival (called by name through the action's own listener).
  void TargetReached(OldKovantEventArgs& args);
  std::string ToString() const override;
  void Load(const Ptr<XmlData>& data) override;

  ::MoveTarget* GetMoveTarget() const { return MoveTarget.Get(); }
  void SetMoveTarget(::MoveTarget* value) { MoveTarget = value; }

private:
  void ListenForArrival();
};

// Sends the agent's mover to a point and finishes at once.
class MoveToPointAction : public NPCAction {
public:
  platform::engine::Vector3 dst;
  MoveToPointAction() = default;
  explicit MoveToPointAction(const platform::engine::Vector3& point) : dst(point) {}
  void OnStart() override;
};

// Turns the agent on the spot to the facing of a target (by default the one
// it occupies).
class TurnToAction : public NPCAction {
public:
  platform::engine::Handle<::MoveTarget> mt;
  float angle = 0.0f;
  platform::engine::Handle<platform::engine::Animator> anim;
  platform::engine::Vector3 Forward;
  float speed = 0.0f;
  bool MatchTarget = false;
  float speedDampTime = 0.1f;
  float angularSpeedDampTime = 0.3f;
  float angleResponseTime = 0.4f;

  TurnToAction() = default;
  explicit TurnToAction(::MoveTarget* target) : mt(target) {}

  // Without any target: an error, and the action finishes.
  void OnStart() override;
  void OnUpdate() override;

  ::MoveTarget* GetTarget() const { return mt.Get(); }
  void SetTarget(::MoveTarget* value) { mt = value; }
};

// How a sitting character's body is matched to the seat height.
class AdjustHeightParams : public platform::Reflectable {
public:
  float Height = 0.75f;
  float NormalizedStartTime = 0.4f;
  float NormalizedEndTime = 0.9f;
  int Target = 1;
};

// Makes the agent sit down; finishes once the sitting-down animation has
// ended (layer 0 leaves "stand_to_sit") or on cancel.
class SitDownAction : public NPCAction {
public:
  platform::engine::Handle<platform::engine::Animator> anim;
  Ptr<AdjustHeightParams> parameters = std::make_shared<AdjustHeightParams>();

  SitDownAction() = default;
  explicit SitDownAction(Ptr<AdjustHeightParams> params)
      : parameters(params ? std::move(params) : std::make_shared<AdjustHeightParams>()) {}
  void OnStart() override;
  void OnUpdate() override;
  void OnCancel() override { Finish(); }

private:
  bool m_sitting = false;
};

// Sets an animator trigger and finishes once the agent has left locomotion.
class AnimationAction : public NPCAction {
public:
  std::string Trigger;
  AnimationAction() = default;
  explicit AnimationAction(std::string trigger) : Trigger(std::move(trigger)) {}
  void OnStart() override;
  void OnUpdate() override;
};

// Sets an animator trigger and finishes.
class SetAnimationTriggerAction : public NPCAction {
public:
  std::string Trigger;
  SetAnimationTriggerAction() = default;
  explicit SetAnimationTriggerAction(std::string trigger) : Trigger(std::move(trigger)) {}
  void OnStart() override;
};

// Ends the running animation and finishes once the agent is back in locomotion.
class AnimationStopAction : public NPCAction {
public:
  void OnStart() override;
  void OnUpdate() override;
};

// Plays a sound (when there is one) and finishes.
class PlaySoundAction : public NPCAction {
public:
  platform::engine::Handle<platform::engine::AudioSource> source;
  PlaySoundAction() = default;
  explicit PlaySoundAction(platform::engine::AudioSource* s) : source(s) {}
  void OnStart() override;
};

// Gives up the target the agent occupies and finishes.
class ReleaseMTAction : public NPCAction {
public:
  void OnStart() override;
};

// Reports leftovers of a character (a held target, no locomotion, set
// triggers) and finishes.
class CheckCharacterState : public NPCAction {
public:
  // How long a character still leaving an action's animation (a trigger
  // just set, not yet back in locomotion) is given before it is checked,
  // in seconds of engine time.
  static constexpr double kSettleSeconds = 1.0;

  void OnStart() override;
  void OnUpdate() override;

private:
  // In locomotion with no trigger left set (true without animator).
  bool Settled() const;
  void CheckNow();
  double m_deadline = 0.0;
};

// Removes the agent from the game; never finishes.
class DestroyNPCAction : public NPCAction {
public:
  void OnStart() override;
};

// The agent's mover, path follower and animator (each may be none).
Move* AgentMove(const NPCAction& action);
