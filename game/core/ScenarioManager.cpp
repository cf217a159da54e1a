#include "game/core/ScenarioManager.h"

#include "baselib/Tracked.h"

namespace {
baselib::Tracked<ScenarioManager>& CurrentSlot() {
  static baselib::Tracked<ScenarioManager> slot;
  return slot;
}
}  // namespace

ScenarioManager* ScenarioManager::Current() { return CurrentSlot().Get(); }

bool ScenarioManager::IsScenarioRunning() {
  ScenarioManager* manager = Current();
  return manager != nullptr && manager->scenario != nullptr;
}

void ScenarioManager::Initialize() {
  CurrentSlot() = baselib::Tracked<ScenarioManager>(this);
  Manager::Initialize();
}

void ScenarioManager::OnDestroy() {
  if (CurrentSlot().Is(this)) CurrentSlot() = {};
  Manager::OnDestroy();
}
