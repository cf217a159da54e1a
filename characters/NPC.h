#pragma once

// NPC: a character that runs one action at a time and asks itself for new
// work when it has none.

#include <memory>
#include <string>

#include "baselib/SerializableDictionary.h"
#include "characters/Character.h"
#include "characters/NPCAction.h"

// A character that runs one current action at a time and asks itself for
// new work (DoSomething) when it has none. Each frame it takes one step:
// start a pending action, update one in progress, or move on to the
// replacement once the current one has ended.
class NPC : public Character {
public:
  // Values that actions keep across a save (saved).
  Serialization::SerializableDictionary<std::string, std::string> ActionVariables;
  // The NPC does nothing while false (saved).
  bool StateMaschineRunning = false;
  // Both saved.
  Ptr<NPCAction> currentAction;
  Ptr<NPCAction> ReplacementAction;

  NPC();

  virtual Ptr<NPCAction> CurrentAction() const { return currentAction; }
  // Stores the action; a present one is logged and gets this NPC as agent.
  virtual void SetCurrentAction(Ptr<NPCAction> action);
  // Chooses the next job and hands it over.
  virtual void DoSomething() = 0;
  // The per-frame step.
  virtual void NPCUpdate();

  // A current action that has not ended is cancelled and action follows it;
  // otherwise action becomes current at once.
  void SetJobAndCancelCurrent(Ptr<NPCAction> action);
  // The replacement, which is cleared.
  Ptr<NPCAction> GetReplacementActionOrNull();

  // The framework record: the character's record as base.
  Ptr<SaveGameData> Save() override;
  void Load(const Ptr<LoadGameData>& data) override;

protected:
  void Update() override { NPCUpdate(); }
};
