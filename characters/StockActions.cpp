/*
 * Carries out the steps an NPC's behaviour is built from. Each action starts in OnStart and ends
 * through Finish or Abort, either at once, from OnUpdate polling the animator, or from a callback:
 * a game clock timer for waits, an arrival event for walks. The actions hold no mover or path
 * follower of their own; they look these components up on the agent when needed and test for null,
 * since the agent can be gone. Waits and walks loaded while in progress hook themselves up again
 * in Load, a wait resuming its countdown only when GameRunning is raised.
 */
#include "characters/StockActions.h"

#include <cmath>
#include <utility>

#include "baselib/EventManager.h"
#include "baselib/Manager.h"
#include "baselib/RunLevelEvents.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "characters/CharacterRandom.h"
#include "characters/IPathfinding.h"
#include "characters/NPC.h"
#include "characters/PathfindingController.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

using platform::Log;
using platform::engine::Animator;
using platform::engine::GameObject;
using platform::engine::Vector3;

namespace {

std::string AgentID(const NPCAction& a) {
  const NPC* npc = a.agent.Get();
  return npc != nullptr ? npc->ID : std::string();
}

IPathfinding* AgentPathfinding(const NPCAction& a) {
  const NPC* npc = a.agent.Get();
  return npc != nullptr ? npc->GetComponent<IPathfinding>() : nullptr;
}

Animator* AgentAnimator(const NPCAction& a) {
  const NPC* npc = a.agent.Get();
  return npc != nullptr ? npc->GetComponent<Animator>() : nullptr;
}

// An agent without a path follower counts as not in locomotion, and so does one in an animator
// transition, because IsInLocomotionState is false then.
bool InLocomotion(const NPCAction& a) {
  const IPathfinding* p = AgentPathfinding(a);
  return p != nullptr && p->IsInLocomotionState();
}

// A direction on the ground plane.
Vector3 Flat(const Vector3& v) { return {v.x, 0.0f, v.z}; }

}  // namespace

Move* AgentMove(const NPCAction& action) {
  const NPC* npc = action.agent.Get();
  return npc != nullptr ? npc->GetComponent<Move>() : nullptr;
}

// ---- WaitAction --------------------------------------------------------------------

WaitAction::WaitAction(int min, int max) {
  // Bounds are put in order before the draw, whose upper bound is exclusive: (5, 2) becomes (2, 5)
  // and gives 2, 3 or 4.
  if (max < min) std::swap(min, max);
  Time = min == max ? min : characters::Random().Next(min, max);
}

void WaitAction::OnStart() {
  if (Time <= 0) {
    Finish();
    return;
  }
  StartTimer();
}

// Shared by OnStart and OnGameRunning. Both handle a Time of zero or less themselves, so the
// countdown begins with at least one second left.
void WaitAction::StartTimer() {
  NPC* npc = agent.Get();
  auto* clock = Manager::GetManager<TimeManager>();
  if (npc == nullptr || clock == nullptr) {
    Log::Error("WaitAction: no actor or no game clock; the wait of [" + AgentID(*this) + "] finishes at once");
    Finish();
    return;
  }
  // The timer holds a weak reference, so it does not keep a dropped action alive; when the lock
  // fails, the next tick quits.
  std::weak_ptr<NPCAction> self = weak_from_this();
  m_timer = clock->AddTimer(npc->GetGameObject(), 0, 1, [self](int) {
    const auto action = std::static_pointer_cast<WaitAction>(self.lock());
    // A tick after the wait ended changes nothing.
    if (!action || action->State() != NPCActionStates::InProgress) return TimeManager::QUIT;
    // Decrements before testing, so Time = 3 goes to 2, 1, 0 and finishes on the third tick.
    if (--action->Time <= 0) {
      // Cleared before Finish, so that a Stop run from OnFinish does not remove the timer whose
      // callback is still running; returning QUIT ends it instead.
      action->m_timer = -1;
      action->Finish();
      return TimeManager::QUIT;
    }
    return TimeManager::CONTINUE;
  });
}

// Can be called repeatedly: the timer and the GameRunning listener are each released only if held,
// and their fields are reset afterwards.
void WaitAction::Stop() {
  if (m_timer >= 0) {
    if (auto* clock = Manager::GetManager<TimeManager>()) clock->RemoveTimer(m_timer);
    m_timer = -1;
  }
  if (m_resume) {
    EventManager::RemoveListener<GameRunning>(m_resume);
    m_resume = BWKDelegate();
  }
}

// Does not finish here: the next tick takes Time from 1 to 0 and ends the wait along the normal
// path.
void WaitAction::OnCancel() { Time = 1; }

Ptr<XmlData> WaitAction::Save() {
  auto node = std::make_shared<XmlData>();
  node->Add("Base", NPCAction::Save());
  return node;
}

// The timer is not started here but from the GameRunning event, so the countdown does not go on
// before the game runs.
void WaitAction::Load(const Ptr<XmlData>& data) {
  NPCAction::Load(data ? data->GetXmlData("Base") : nullptr);
  if (State() != NPCActionStates::InProgress) return;
  auto self = std::static_pointer_cast<WaitAction>(shared_from_this());
  m_resume = BWKDelegate(self, &WaitAction::OnGameRunning, "OnGameRunning");
  EventManager::AddListener<GameRunning>(m_resume);
}

// The listener removes itself and clears m_resume, so it serves one event and Stop has nothing
// left to unregister. The test of m_timer keeps a second timer from being started beside a running
// one.
void WaitAction::OnGameRunning(BWKEventArgs& e) {
  e.RemoveFromEventManager();
  m_resume = BWKDelegate();
  if (State() == NPCActionStates::InProgress && m_timer < 0) {
    if (Time <= 0) Finish();
    else StartTimer();
  }
}

// ---- MoveAction --------------------------------------------------------------------

MoveAction::MoveAction(::MoveTarget* target, Ptr<::MoveOptions> options)
    : MoveOptions(options ? std::move(options) : std::make_shared<::MoveOptions>()), MoveTarget(target) {
  if (target == nullptr) Log::Error("Movetarget is Null!");
}

// Passing no options makes the other constructor create a fresh record, so setting the lock flag
// changes no record shared with another action.
MoveAction::MoveAction(::MoveTarget* target, bool lock_target) : MoveAction(target, nullptr) {
  MoveOptions->lock_target = lock_target;
}

// Overwrites the listener in the options with one that calls TargetReached by name on this action.
// The name in the string must therefore match the method. It needs shared_from_this, so the action
// must already be owned by a shared_ptr, which rules out calling it from a constructor.
void MoveAction::ListenForArrival() {
  MoveOptions->onTargetReached = std::make_shared<IDEvent>(std::static_pointer_cast<platform::Reflectable>(
                                                               shared_from_this()),
                                                           "TargetReached", nullptr, EventReturn::RemoveEvent);
}

void MoveAction::OnStart() {
  if (!MoveOptions) MoveOptions = std::make_shared<::MoveOptions>();
  // The caller's listener must be saved before ListenForArrival replaces it in the options; in the
  // other order the action would store its own listener and raise itself on arrival.
  OnTargetReached = MoveOptions->onTargetReached;
  ListenForArrival();
  Move* mover = AgentMove(*this);
  if (mover == nullptr || !mover->MoveToTarget(MoveTarget.Get(), MoveOptions)) {
    Log::Info("MoveAction: Could not move to target!" + AgentID(*this) + " [" + AgentID(*this) + "]");
    Abort();
  }
}

void MoveAction::TargetReached(OldKovantEventArgs& args) {
  // An arrival after the action ended (cancelled, aborted) changes nothing.
  if (State() != NPCActionStates::InProgress) return;
  // The caller hears of the arrival in both cases, blocked or not, and before the action's state
  // changes.
  if (OnTargetReached) OnTargetReached->Raise(args);
  // Arguments of another type give null here and count as a normal arrival; only a
  // TargetReachedEvent with IsBlocked set aborts.
  const auto* reached = dynamic_cast<const ::MoveTarget::TargetReachedEvent*>(&args);
  if (reached != nullptr && reached->IsBlocked) Abort();
  else Finish();
}

// The mover is disconnected first, with StopMovementOnCancel passed on to it, and the action then
// ends as finished rather than aborted.
void MoveAction::OnCancel() {
  if (Move* mover = AgentMove(*this)) mover->Disconnect(StopMovementOnCancel);
  Finish();
}

std::string MoveAction::ToString() const {
  const ::MoveTarget* target = MoveTarget.Get();
  return target != nullptr ? "Target=" + target->Name() : "ERROR -> no MoveTarget set!";
}

void MoveAction::Load(const Ptr<XmlData>& data) {
  NPCAction::Load(data);
  if (State() == NPCActionStates::InProgress && MoveOptions) ListenForArrival();
}

// ---- simple actions ---------------------------------------------------------------

void MoveToPointAction::OnStart() {
  // Finishing does not mean arrival: the action ends as soon as the order is given, and the next
  // one can start while the character still walks.
  if (Move* mover = AgentMove(*this)) mover->MoveToPoint(dst);
  Finish();
}

void TurnToAction::OnStart() {
  // A target set beforehand wins; the occupied one is looked up only when the handle is empty.
  if (!mt) {
    if (Move* mover = AgentMove(*this)) mt = mover->OccupiedMoveTarget();
  }
  ::MoveTarget* target = mt.Get();
  if (target == nullptr) {
    Log::Error("TurnToAction: Actor [" + AgentID(*this) + "] has no MoveTarget to turn to");
    Finish();
    return;
  }
  const platform::engine::Transform* facing =
      target->GetMoveTarget() != nullptr ? target->GetMoveTarget() : target->GetTransform();
  // The direction is copied once, so a target that rotates during the turn is not followed.
  Forward = facing->Forward();
  if (!anim) anim = AgentAnimator(*this);
  // Remembered because OnUpdate damps "Speed" towards 0 during the turn and puts this value back
  // at the end.
  if (Animator* a = anim.Get()) speed = a->GetFloat("Speed");
}

void TurnToAction::OnUpdate() {
  NPC* npc = agent.Get();
  if (npc == nullptr) return;
  platform::engine::Transform* t = npc->GetTransform();
  const Vector3 to = Flat(Forward);
  // Both directions are flattened, so height differences do not affect the angle. A target facing
  // straight up or down flattens to zero; the angle is then 0 and the turn ends in this update
  // without a rotation.
  angle = to == Vector3::Zero() ? 0.0f : PathfindingController::FindAngle(Flat(t->Forward()), to, t->Up());
  Animator* a = anim.Get();
  if (a != nullptr) {
    const float dt = platform::engine::Time::DeltaTime();
    a->SetFloat("Speed", 0.0f, speedDampTime, dt);
    // The remaining angle sets the turning rate: 0.8 rad / 0.4 s asks for 2 rad/s, and the rate
    // falls as the character comes round.
    a->SetFloat("AngularSpeed", angle / angleResponseTime, angularSpeedDampTime, dt);
  }
  // Within 0.1 rad, about 5.7 degrees, the rest is snapped to the exact direction, so the damped
  // turn need not reach it by itself.
  if (std::abs(angle) <= 0.1f) {
    if (!(to == Vector3::Zero())) t->SetRotation(platform::engine::Quaternion::LookRotation(to));
    if (a != nullptr) {
      a->SetFloat("Speed", speed);
      a->SetFloat("AngularSpeed", 0.0f);
    }
    Finish();
  }
}

void SitDownAction::OnStart() {
  if (NPC* npc = agent.Get()) anim = npc->GetComponentInChildren<Animator>();
  if (Animator* a = anim.Get()) a->SetTrigger("Sit");
}

void SitDownAction::OnUpdate() {
  Animator* a = anim.Get();
  if (a == nullptr) {
    Finish();
    return;
  }
  const auto info = a->GetCurrentAnimatorStateInfo(0);
  if (!info.IsName("stand_to_sit")) {
    // Not being in "stand_to_sit" has two meanings: before the state was seen, the trigger has not
    // taken effect yet and the action waits; afterwards, the animation is over.
    if (m_sitting) Finish();
    return;
  }
  m_sitting = true;
  // Matching begins once the transition into the state has ended and the start time has passed,
  // 0.4 of the clip by default.
  if (!a->IsInTransition(0) && info.normalizedTime > parameters->NormalizedStartTime) {
    platform::engine::MatchTargetWeightMask mask;
    // Only the height is matched; x, z and the rotation have weight 0 and stay with the animation.
    mask.positionXYZWeight = {0.0f, 1.0f, 0.0f};
    mask.rotationWeight = 0.0f;
    a->MatchTarget({0.0f, parameters->Height, 0.0f}, platform::engine::Quaternion::Identity(),
                   static_cast<platform::engine::AvatarTarget>(parameters->Target), mask, info.normalizedTime,
                   parameters->NormalizedEndTime);
  }
}

void AnimationAction::OnStart() {
  // The error does not stop the action: the trigger is still set, and the first update finds the
  // agent outside locomotion and finishes.
  if (!InLocomotion(*this)) {
    Log::Error("AnimationAction: Actor [" + AgentID(*this) + "] is not in Locomotion state. Trigger: " + Trigger);
  }
  if (Animator* a = AgentAnimator(*this)) a->SetTrigger(Trigger);
}

void AnimationAction::OnUpdate() {
  if (!InLocomotion(*this)) Finish();
}

void SetAnimationTriggerAction::OnStart() {
  if (Animator* a = AgentAnimator(*this)) a->SetTrigger(Trigger);
  Finish();
}

// Needs the trigger only when an animation is running; an agent already in locomotion gets a
// warning and the action ends at once, leaving no unused "ActionFinished" set.
void AnimationStopAction::OnStart() {
  if (!InLocomotion(*this)) {
    if (Animator* a = AgentAnimator(*this)) a->SetTrigger("ActionFinished");
    return;
  }
  Log::Warning("The Character [" + AgentID(*this) + "] is already in the locomotion state");
  Finish();
}

void AnimationStopAction::OnUpdate() {
  if (InLocomotion(*this)) Finish();
}

void PlaySoundAction::OnStart() {
  // Finishes without waiting for the sound to end.
  if (platform::engine::AudioSource* s = source.Get()) s->Play();
  Finish();
}

namespace {

// The agent's current target when the agent's mover occupies it.
bool HoldsCurrentTarget(const Move* mover) {
  // Both sides must agree: the target has an occupant, and that occupant's counterpart is the
  // mover's own occupied target. A target that is merely being walked to, or is held by someone
  // else, does not count.
  const ::MoveTarget* target = mover != nullptr ? mover->CurrentTarget() : nullptr;
  return target != nullptr && target->Occupant_ && mover->OccupiedMoveTarget_ &&
         target->Occupant_->GetCounterpartDONOTUSE() == mover->OccupiedMoveTarget_.get();
}

}  // namespace

void ReleaseMTAction::OnStart() {
  Move* mover = AgentMove(*this);
  if (HoldsCurrentTarget(mover)) mover->Disconnect(true);
  Finish();
}

void CheckCharacterState::OnStart() {
  // An action that ends by setting its animator's trigger ("ActionFinished"
  // after a bed push) leaves the character in that action's animation until
  // the animator's next step takes the trigger; the check waits for that, up
  // to kSettleSeconds, so it reports a character that stays wrong, not one
  // still on its way back to locomotion.
  if (Settled()) {
    CheckNow();
    return;
  }
  m_deadline = platform::engine::Time::ScaledTimeExact() + kSettleSeconds;
}

void CheckCharacterState::OnUpdate() {
  // Whichever comes first, settling or the deadline, leads to the one check, and CheckNow finishes
  // the action.
  if (Settled() || platform::engine::Time::ScaledTimeExact() >= m_deadline) CheckNow();
}

bool CheckCharacterState::Settled() const {
  const IPathfinding* pathfinding = AgentPathfinding(*this);
  // The interface has no enabled flag, so it is cast across to Behaviour; a path follower that is
  // not a Behaviour counts as enabled.
  const auto* behaviour = dynamic_cast<const platform::engine::Behaviour*>(pathfinding);
  // Without a working path follower there is nothing to wait for.
  if (pathfinding == nullptr || (behaviour != nullptr && !behaviour->Enabled())) return true;
  if (!pathfinding->IsInLocomotionState()) return false;
  if (const Animator* a = AgentAnimator(*this)) {
    // A trigger still set means the animator has yet to act on it, so being in locomotion alone is
    // not enough.
    for (const std::string& name : Character::anim_trigger)
      if (a->IsTriggerSet(name)) return false;
  }
  return true;
}

// Reports everything it finds instead of stopping at the first problem, and changes nothing on the
// character.
void CheckCharacterState::CheckNow() {
  const std::string id = AgentID(*this);
  const Move* mover = AgentMove(*this);
  if (HoldsCurrentTarget(mover)) {
    Log::Error("Character [" + id + "] is still set to a MT [" + mover->CurrentTarget()->ID + "]");
  }
  const IPathfinding* pathfinding = AgentPathfinding(*this);
  const auto* behaviour = dynamic_cast<const platform::engine::Behaviour*>(pathfinding);
  if (pathfinding == nullptr || (behaviour != nullptr && !behaviour->Enabled())) {
    Log::Error("PathfindingController in Character [" + id + "] does not exist or is disabled");
  } else if (!pathfinding->IsInLocomotionState()) {
    Log::Warning("Character [" + id + "] is not in the locomotion state");
  }
  if (const Animator* a = AgentAnimator(*this)) {
    for (const std::string& name : Character::anim_trigger) {
      if (a->IsTriggerSet(name)) Log::Error("Actor: [" + id + "] has a trigger set: " + name);
    }
  }
  Finish();
}

void DestroyNPCAction::OnStart() {
  NPC* npc = agent.Get();
  if (npc == nullptr) return;
  // The held target and the timers bound to the character's object are released while the NPC
  // still exists; Destroy comes last because the steps before it use the NPC.
  if (Move* mover = AgentMove(*this)) mover->Disconnect(true);
  if (auto* clock = Manager::GetManager<TimeManager>()) clock->RemoveAllTimer(npc->GetGameObject());
  UniqueIDManager::Instance()->Destroy(npc);
}
