/*
 * Implements the life cycle of actions and the job that chains them. Start, Finish, Abort and
 * Cancel change the state or flag and call the matching hook, and subclasses do their work in
 * those hooks. A job draws sub-actions from OnGetNext, passes its own agent on to them, runs them
 * and retires them until OnGetNext returns null, which finishes the job. Cancelling travels down
 * to the running sub-action, while ending stays the task of each action.
 */
#include "characters/NPCAction.h"

#include "baselib/BaseLibTypes.h"
#include "baselib/UniqueIDManager.h"
#include "characters/NPC.h"
#include "platform/core/Log.h"

using platform::Log;

const char* NPCActionStatesName(NPCActionStates state) {
  switch (state) {
    case NPCActionStates::Pending: return "Pending";
    case NPCActionStates::InProgress: return "InProgress";
    case NPCActionStates::Aborted: return "Aborted";
    case NPCActionStates::Completed: return "Completed";
  }
  return "Pending";
}

namespace {

// Keeps the text after the last dot or colon: "a::b::Job" gives "Job", and a name without either
// is returned whole.
std::string SimpleName(std::string full) {
  const auto dot = full.find_last_of(".:");
  return dot == std::string::npos ? full : full.substr(dot + 1);
}

// Leaves out untouched when the text matches no state name.
bool ParseState(const std::string& text, NPCActionStates& out) {
  for (NPCActionStates s : {NPCActionStates::Pending, NPCActionStates::InProgress, NPCActionStates::Aborted,
                            NPCActionStates::Completed}) {
    if (text == NPCActionStatesName(s)) {
      out = s;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string NPCAction::TypeName() const {
  if (const platform::ClassInfo* cls = platform::TypeRegistry::Global().DynamicClass(*this)) return cls->Name();
  return SimpleName(baselib::FullClassName(typeid(*this)));
}

std::string NPCAction::ToString() const { return TypeName(); }

std::string NPCAction::GetInfo(const std::string& offset) const { return offset + TypeName() + " -> " + ToString(); }

Ptr<XmlData> NPCAction::Save() {
  auto node = std::make_shared<XmlData>();
  node->Add("State", Str(NPCActionStatesName(State())));
  if (NPC* npc = agent.Get()) node->Add("Actor", Str(npc->ID));
  return node;
}

void NPCAction::Load(const Ptr<XmlData>& data) {
  if (!data) return;
  data->GetStr("State", [this](const Str& text) {
    NPCActionStates parsed = NPCActionStates::Pending;
    if (text && ParseState(*text, parsed)) state = parsed;
    else Log::Error("Unknown action state [" + text.value_or("") + "] in " + TypeName() + "; it stays " +
                    NPCActionStatesName(state));
  });
  // Cleared first, so no former agent survives a load. An id that finds no object, or finds one
  // that is no NPC, gives null through the dynamic_cast.
  agent = nullptr;
  data->GetStr("Actor", [this](const Str& id) {
    UniqueIDManager* registry = UniqueIDManager::Existing();
    UniqueID* found = registry != nullptr && id ? registry->GetObjectByUniqueID(*id) : nullptr;
    agent = dynamic_cast<NPC*>(found);
  });
}

void NPCAction::Start() {
  NPC* npc = agent.Get();
  if (npc == nullptr) Log::Error("No Actor Assigned!. This needs to be done before starting an action!");
  if (State() != NPCActionStates::Pending) {
    Log::Error(std::string("Trying to start a job, but the State is [") + NPCActionStatesName(State()) +
               "]! It should be [Pending]. Actor: [" + (npc != nullptr ? npc->Name() : "") + "," +
               (npc != nullptr ? npc->ID : "") + "]");
  }
  // Set before the hook, so an OnStart that already finishes the action leaves Completed standing.
  SetState(NPCActionStates::InProgress);
  OnStart();
}

void NPCAction::Finish() {
  SetState(NPCActionStates::Completed);
  OnFinish();
}

void NPCAction::Abort() {
  if (State() == NPCActionStates::InProgress) {
    SetState(NPCActionStates::Aborted);
    OnAbort();
  }
  // Repeated after the hook, so Aborted stands even if OnAbort changed the state. For an action
  // not in progress this is the only effect.
  SetState(NPCActionStates::Aborted);
}

void NPCAction::Cancel() {
  if (State() != NPCActionStates::InProgress) {
    Log::Error(std::string("Wrong state!!!! You are not allowed to cancel a action in state: ") +
               NPCActionStatesName(State()));
    return;
  }
  if (canceled) return;
  // IsCanceled still reports false while OnCancel runs. The state stays InProgress, so updates go
  // on until the action ends itself.
  OnCancel();
  canceled = true;
}

// ---- NopAction -------------------------------------------------------------------

void NopAction::OnUpdate() {
  // The first update sees 0 and the second sees 1 and finishes. The counter then stands at 2, so a
  // second use needs Reset.
  if (c++ == 1) Finish();
}

void NopAction::Reset() {
  c = 0;
  SetState(NPCActionStates::Pending);
}

// ---- Job -----------------------------------------------------------------------------

Ptr<NPCAction> Job::WAIT() {
  // The job hands out the same object every time; without the reset it would come back Completed
  // and be rejected as a new sub-action.
  wait->Reset();
  return wait;
}

void Job::OnUpdate() {
  if (EnableFastUpdate) FastUpdate(0);
  else SlowUpdate();
}

void Job::OnCancel() {
  // Cancel logs an error for any state but InProgress, so a sub-action still pending or already
  // ended is left alone.
  if (SubAction && SubAction->State() == NPCActionStates::InProgress) SubAction->Cancel();
}

void Job::Finish() {
  SetState(NPCActionStates::Completed);
  OnFinish();
}

std::string Job::GetInfo(const std::string& offset) const {
  if (!SubAction) return NPCAction::GetInfo(offset);
  return offset + TypeName() + " -> " + ToString() + "\n" + SubAction->GetInfo(offset + " ");
}

void Job::Retire(const Ptr<NPCAction>& sub) {
  if (sub->State() == NPCActionStates::Completed) {
    Ptr<NPCAction> cleanUp = sub->CleanUp();
    // CleanUp is called for a cancelled sub-action too, but its result is kept only when the
    // sub-action completed uncancelled.
    if (cleanUp && !sub->IsCanceled()) cleanup_stack.push_back(std::move(cleanUp));
  }
  PreviousAction = sub;
  // If a hook has already put another sub-action in place, that one stays.
  if (SubAction == sub) SubAction = nullptr;
}

// Calls itself after each retired sub-action, so several short ones fit in one frame. Depths 0 to
// 20 do work; depth 21 logs and returns, and the next frame goes on from there.
void Job::FastUpdate(int depth) {
  if (depth >= kMaxStepsPerFrame) {
    Log::Error(TypeName() + ": Stack overflow protection activated: Over " + std::to_string(kMaxStepsPerFrame - 1) +
               " calls detected");
    return;
  }
  if (!SubAction) {
    SubAction = OnGetNext();
    if (!SubAction) {
      Finish();
      return;
    }
    if (SubAction->State() != NPCActionStates::Pending) {
      Log::Error(TypeName() + ": The state of the new action [" + SubAction->TypeName() + "] is [" +
                 NPCActionStatesName(SubAction->State()) + "] instead of [pending]");
      SubAction = nullptr;
      return;
    }
  }
  // Held here: a hook of the sub-action may replace SubAction.
  const Ptr<NPCAction> sub = SubAction;
  if (sub->State() == NPCActionStates::Pending) {
    sub->agent = agent;
    sub->Start();
  }
  // Start may already have finished the sub-action, so the state is read again before the update.
  if (sub->State() == NPCActionStates::InProgress) sub->OnUpdate();
  if (sub->Finished()) {
    Retire(sub);
    FastUpdate(depth + 1);
  }
}

// Takes one step per call. A NopAction needs five frames here: fetch, start, two updates, retire.
// The fast update fetches, starts and updates it in one frame, then finishes and retires it in the
// next.
void Job::SlowUpdate() {
  if (!SubAction) {
    SubAction = OnGetNext();
    if (!SubAction) Finish();
    return;
  }
  const Ptr<NPCAction> sub = SubAction;
  switch (sub->State()) {
    case NPCActionStates::Pending:
      sub->agent = agent;
      sub->Start();
      break;
    case NPCActionStates::InProgress: sub->OnUpdate(); break;
    case NPCActionStates::Aborted:
    case NPCActionStates::Completed: Retire(sub); break;
  }
}
