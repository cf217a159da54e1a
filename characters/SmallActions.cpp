/*
 * Makes one call, to a listener or a callback, inside the starting step of an action. Both OnStart
 * methods first check that there is something to call, log an error with the actor's ID when there
 * is not, and finish on either path, so a step with nothing to call still ends.
 */
#include "characters/SmallActions.h"

#include <string>
#include <utility>

#include "characters/NPC.h"
#include "platform/core/Log.h"

using platform::Log;

namespace {

// Gives an empty ID when the agent is gone, so an error message can still be built.
std::string AgentID(const NPCAction& a) {
  const NPC* npc = a.agent.Get();
  return npc != nullptr ? npc->ID : std::string();
}

}  // namespace

// ---- EventAction -------------------------------------------------------------------

EventAction::EventAction(std::shared_ptr<IKovantEventListener> listener, Ptr<OldKovantEventArgs> arguments)
    : e(std::move(listener)), args(arguments ? std::move(arguments) : std::make_shared<OldKovantEventArgs>()) {}

void EventAction::OnStart() {
  if (e == nullptr) {
    Log::Error("EventAction: Actor [" + AgentID(*this) + "] has no listener to raise; the action finishes");
    Finish();
    return;
  }
  // A record taken away after construction is replaced, so the listener
  // always gets one.
  if (args == nullptr) args = std::make_shared<OldKovantEventArgs>();
  e->Raise(*args);
  Finish();
}

// ---- LambdaAction ------------------------------------------------------------------

void LambdaAction::OnStart() {
  if (!action) {
    Log::Error("LambdaAction: Actor [" + AgentID(*this) + "] has no callback to invoke; the action finishes");
    Finish();
    return;
  }
  action();
  Finish();
}
