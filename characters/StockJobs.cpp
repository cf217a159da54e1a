#include "characters/StockJobs.h"

#include "characters/NPC.h"
#include "platform/core/Log.h"

using platform::Log;

namespace {

std::string AgentID(const NPCAction& a) {
  const NPC* npc = a.agent.Get();
  return npc != nullptr ? npc->ID : std::string();
}

::MoveTarget* OccupiedBy(const NPCAction& a) {
  const Move* mover = AgentMove(a);
  return mover != nullptr ? mover->OccupiedMoveTarget() : nullptr;
}

bool Running(const Ptr<NPCAction>& a) { return a && a->State() == NPCActionStates::InProgress; }

}  // namespace

// ---- ChainJob -----------------------------------------------------------------------

Ptr<NPCAction> ChainJob::OnGetNext() {
  if (action_queue.empty()) return FINISH;
  Ptr<NPCAction> next = std::move(action_queue.front());
  action_queue.pop_front();
  return next;
}

void ChainJob::OnCancel() {
  if (SubAction && !allowCancel) {
    Log::Error(
        "OnCancel() was called on a Chainjob with active SubActions that was not specifically marked as allowCancel! "
        "We do not allow this since we can not guarantee that the chainjob will be cleaned up correctly when calling "
        "Cancel. If you know what you are doing set the allowCancel flag");
    return;
  }
  action_queue.clear();
  if (Running(SubAction)) SubAction->Cancel();
}

// ---- MTBeginJob / MTEndJob ------------------------------------------------------------

void MTUseJob::OnStart() {
  if (!MoveTarget) MoveTarget = OccupiedBy(*this);
  if (!MoveTarget) Log::Error(NoTargetText());
}

Ptr<NPCAction> MTUseJob::OnGetNext() {
  if (finished) return FINISH;
  finished = true;
  ::MoveTarget* target = MoveTarget.Get();
  if (target == nullptr) OnNoTarget();
  else if (const auto& use = Use(*target)) return use();
  return std::make_shared<NopAction>();
}

std::string MTBeginJob::NoTargetText() const {
  return "MTBeginAction started, but it does not occupy a MoveTarget. Actor: [" + AgentID(*this) + "]";
}

std::string MTEndJob::NoTargetText() const {
  return "MTEndJob started, but it does not occupy a MoveTarget. Actor: [" + AgentID(*this) + "]";
}

void MTEndJob::OnNoTarget() const {
  Log::Error(
      "MTEndJob.OnGetNext() called but the movetarget is null. Returning NopAction instead of MoveTarget.End() to "
      "prevent NullrefException, Actor: [" +
      AgentID(*this) + "]");
}

// ---- IdleJob ---------------------------------------------------------------------------

void IdleJob::OnStart() { Build(); }

void IdleJob::Build() {
  ::MoveTarget* target = moveTarget.Get();
  const auto wait = std::make_shared<WaitAction>(time_min, time_max);
  JSM& m = *jsm;
  const bool uses = target != nullptr && static_cast<bool>(target->Begin);
  const bool lock = BlockMoveTarget;
  const platform::engine::Handle<::MoveTarget> handle = moveTarget;
  m.Add(
      "Start",
      JSM::ActionFunction([handle, lock]() -> Ptr<NPCAction> {
        auto options = std::make_shared<MoveOptions>();
        options->lock_target = lock;
        return std::make_shared<MoveAction>(handle.Get(), options);
      }),
      std::string(uses ? "MT_Begin" : "No_MT_Action"), std::string("Check"));
  const std::string none;
  m.Add("MT_Begin", std::make_shared<MTBeginJob>(), std::string("MT_Wait"), none);
  m.Add("MT_Wait", wait, std::string("MT_End"), none);
  m.Add("MT_End", std::make_shared<MTEndJob>(), std::string("Release"), none);
  m.Add("No_MT_Action", std::make_shared<TurnToAction>(target), std::string("StartAnimation"), none);
  m.Add("StartAnimation", std::make_shared<AnimationAction>(animation), std::string("No_MT_Wait"), none);
  m.Add("No_MT_Wait", wait, std::string("StopAnimation"), none);
  m.Add("StopAnimation", std::make_shared<AnimationStopAction>(), std::string("Release"), none);
  m.Add("Release", std::make_shared<ReleaseMTAction>(), std::string("Check"), none);
  m.Add("Check", std::make_shared<CheckCharacterState>(), std::string("Finish"), none);
  m.Add("Finish", JSM::FINISH);
  // The machine outlives no job: the job owns it, so a plain pointer is safe.
  // A cancel winds the visit down from where it stands (a wind-down under
  // way goes on as it is): the target's end after its begin, else the
  // animation's stop (which also waits out an end action cut short). Called away before its first step, on the walk or on
  // the turn, the character has started neither: it releases the target and
  // is checked (stopping an animation it never began would only find it in
  // locomotion).
  m.OnCancel = [this]() -> Str {
    const std::string& state = jsm->CurrentState();
    // Already winding down: the step under way goes on (running a done
    // stop again would find it completed).
    if (state == "StopAnimation" || state == "Release" || state == "Check" || state == "Finish") return std::string();
    if (Running(SubAction)) SubAction->Cancel();
    if (state == "MT_Begin" || state == "MT_Wait") return std::string("MT_End");
    if (state.empty() || state == "Start" || state == "No_MT_Action") return std::string("Release");
    return std::string("StopAnimation");
  };
}

void IdleJob::Load(const Ptr<XmlData>& data) {
  Job::Load(data);
  BuildWindDown();
}

void IdleJob::BuildWindDown() {
  if (!jsm) jsm = std::make_shared<JSM>();
  JSM& m = *jsm;
  const std::string& last = m.CurrentState();
  const bool animating = last == "StartAnimation" || last == "No_MT_Wait";
  const std::string none;
  // Two restored copies of one job can share its saved machine (a character
  // that keeps its current action in its own record as well as the
  // framework's): the wind-down is added once.
  const auto add = [&m, &none](const std::string& name, const Ptr<NPCAction>& action, const std::string& next) {
    if (!m.States().contains(name)) m.Add(name, action, next, none);
  };
  add("StopAnimation", std::make_shared<AnimationStopAction>(), "Release");
  add("Release", std::make_shared<ReleaseMTAction>(), "Check");
  add("Check", std::make_shared<CheckCharacterState>(), "Finish");
  if (!m.States().contains("Finish")) m.Add("Finish", JSM::FINISH);
  const Str upcoming = m.UpcomingState;
  const bool windingDown = upcoming && (*upcoming == "StopAnimation" || *upcoming == "Release" ||
                                        *upcoming == "Check" || *upcoming == "Finish");
  if (!windingDown) m.UpcomingState = std::string(animating ? "StopAnimation" : "Release");
  m.OnAbort.clear();
  m.OnCancel = [this]() -> Str {
    if (Running(SubAction)) SubAction->Cancel();
    const std::string& state = jsm->CurrentState();
    if (state == "Release" || state == "Check" || state == "Finish") return std::string();
    return std::string("Release");
  };
}

// ---- ActionProviderBegin / End -----------------------------------------------------------

void ActionProviderJob::OnStart() {
  if (ActionProvider* provider = ap.Get()) {
    apAction = Take(*provider);
  } else {
    Log::Error("No ActionProvider specified. Creating a NOPAction for safety reasons");
    apAction = std::make_shared<NopAction>();
  }
}

Ptr<NPCAction> ActionProviderJob::OnGetNext() {
  if (m_given) return FINISH;
  m_given = true;
  return apAction;
}
