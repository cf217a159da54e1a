#pragma once

// The events raised when the run level changes, and the names of the run
// levels.

#include "baselib/BWKEventArgs.h"
#include "baselib/GameStates.h"

// Raised on every run-level change (UniqueIDManager::SetStateDONOTUSE), first.
class GameStateChanged : public BWKEventArgs {
public:
  GameStateChanged() = default;
  explicit GameStateChanged(GameStates state) : GameState(state) {}
  GameStates GameState = GameStates::Initializing;
};

// Raised right after GameStateChanged when the run level becomes Running
// (obsolete: listen for GameStateChanged).
class GameRunning : public BWKEventArgs {};

// Raised right after GameStateChanged when the run level becomes RunLevel3
// (obsolete).
class GameRunlevel3 : public BWKEventArgs {};

// The name of a run level ("Running").
const char* GameStatesName(GameStates state);
