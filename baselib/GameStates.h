#pragma once

// The run levels of the game, with their stored numbers.
enum class GameStates {
  Initializing = 0,
  Resetted = 1,
  RunLevel1 = 2,
  RunLevel2 = 3,
  RunLevel3 = 4,
  Running = 5,
};
