/*
 * Advances an NPC's work by one step per frame: a pending action is started, a running one
 * updated, and an ended one exchanged for the stored replacement. When that leaves no action, the
 * following step asks DoSomething for work. A new job handed in while an action runs waits as the
 * replacement until that action has ended itself.
 */
#include "characters/NPC.h"

#include "baselib/BaseLibTypes.h"
#include "platform/core/Log.h"

using platform::Log;

NPC::NPC() { SetCheckForOptimizedTransformHirarchy(true); }

void NPC::SetCurrentAction(Ptr<NPCAction> action) {
  currentAction = std::move(action);
  if (!currentAction) return;
  Log::Info("Starting action of type: " + baselib::FullClassName(typeid(*currentAction)));
  currentAction->agent = this;
}

void NPC::NPCUpdate() {
  if (!StateMaschineRunning) return;
  const Ptr<NPCAction> action = CurrentAction();
  if (!action) {
    DoSomething();
    return;
  }
  switch (action->State()) {
    case NPCActionStates::Pending:
      action->agent = this;
      action->Start();
      break;
    case NPCActionStates::InProgress: action->OnUpdate(); break;
    case NPCActionStates::Aborted:
    // Without a replacement this stores null, so DoSomething is called on the next frame, not in
    // this one.
    case NPCActionStates::Completed: SetCurrentAction(GetReplacementActionOrNull()); break;
  }
}

void NPC::SetJobAndCancelCurrent(Ptr<NPCAction> action) {
  // Only a running action needs time to end. A pending or ended one is dropped without Cancel, and
  // the new action becomes current at once.
  if (currentAction && currentAction->State() != NPCActionStates::InProgress) currentAction = nullptr;
  if (!CurrentAction()) {
    SetCurrentAction(std::move(action));
    return;
  }
  currentAction->Cancel();
  if (ReplacementAction) ReplacementAction->Cancel();
  ReplacementAction = std::move(action);
}

Ptr<NPCAction> NPC::GetReplacementActionOrNull() {
  Ptr<NPCAction> replacement = std::move(ReplacementAction);
  ReplacementAction = nullptr;
  return replacement;
}

Ptr<SaveGameData> NPC::Save() {
  auto data = std::make_shared<SaveGameData>();
  data->BaseData = Character::Save();
  return data;
}

void NPC::Load(const Ptr<LoadGameData>& data) { Character::Load(data ? data->BaseData : nullptr); }
