/*
 * Dresses the emergency doctor and keeps it working until the pool has no job left. Create and
 * Load both lead to Dress, where the saved createModel flag decides whether a model is still to be
 * loaded. DoSomething either runs a pool job or queues the way out of the game.
 */
#include "care/ERDoc.h"

#include <memory>
#include <vector>

#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "platform/core/Log.h"
#include "platform/core/TypeModule.h"
#include "platform/engine/GameObject.h"

using platform::engine::GameObject;

platform::engine::Routine ERDoc::Create() { co_yield Dress(); }

platform::engine::Routine ERDoc::Dress() {
  // The flag is cleared before the model load yields, so a second Dress started meanwhile ends
  // here.
  if (!createModel) co_return;
  // Chosen once, restored game or not: a loaded doctor that still had to be
  // dressed is dressed now.
  createModel = false;
  co_yield LoadRandomModel(*this);
}

void ERDoc::Load(const Ptr<LoadGameData>& data) {
  Nurse::Load(data);
  if (createModel) StartCoroutine(Dress());
}

void ERDoc::DoSomething() {
  if (Ptr<NPCAction> job = TryToGetNewJob()) {
    AllowJobAbortion = false;
    SetCurrentAction(std::move(job));
    return;
  }
  AllowJobAbortion = true;
  // With an exit place the chain is walk, then destroy; without one it holds the destroy step
  // alone.
  std::vector<Ptr<NPCAction>> steps;
  GameObject* exit = GameObject::FindWithTag(kExitTag);
  ::MoveTarget* place = exit != nullptr ? exit->GetComponent<::MoveTarget>() : nullptr;
  if (place != nullptr) {
    steps.push_back(std::make_shared<MoveAction>(place, false));
  } else {
    platform::Log::Error("ERDoc:" + Name() + " finds no MoveTarget on an exit tagged [" + kExitTag +
                         "]; it leaves where it stands");
  }
  steps.push_back(std::make_shared<DestroyNPCAction>());
  SetCurrentAction(std::make_shared<ChainJob>(true, std::move(steps)));
}

void ERDoc::Describe(platform::TypeModule& m) {
  m.Class<ERDoc>("ERDoc").NoFactory().Base<Nurse>().Field("createModel", &ERDoc::createModel).Save();
}
