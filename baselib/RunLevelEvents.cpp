/*
 * Stores a new run level and announces it as events, after logging its name.
 */
#include "baselib/RunLevelEvents.h"

#include "baselib/EventManager.h"
#include "baselib/UniqueIDManager.h"
#include "platform/core/Log.h"

const char* GameStatesName(GameStates state) {
  switch (state) {
    case GameStates::Initializing: return "Initializing";
    case GameStates::Resetted: return "Resetted";
    case GameStates::RunLevel1: return "RunLevel1";
    case GameStates::RunLevel2: return "RunLevel2";
    case GameStates::RunLevel3: return "RunLevel3";
    case GameStates::Running: return "Running";
  }
  // Reached only by a value outside the enumerators; callers get an empty text, not a null
  // pointer.
  return "";
}

void UniqueIDManager::SetStateDONOTUSE(GameStates s) {
  platform::Log::Info(platform::Concat("Entering RunLevel: ", GameStatesName(s)));
  // Stored before the events go out, so a handler that reads the state sees the new level.
  m_state = s;
  EventManager::Raise(std::make_shared<GameStateChanged>(s));
  if (s == GameStates::Running) EventManager::Raise(std::make_shared<GameRunning>());
  if (s == GameStates::RunLevel3) EventManager::Raise(std::make_shared<GameRunlevel3>());
}
