#pragma once

// The running quest and the base of quest definitions, as the game core and
// its events carry them; the quest subsystem derives its quests and
// definitions from these.

#include <cstdint>

#include "game/core/QuestState.h"
#include "platform/core/Text.h"

// The base of quest definitions: what the quest manager starts a quest from.
class QuestData {
public:
  virtual ~QuestData() = default;
};

// A running quest: its state, the points for success, the points taken on
// failure and its short name.
class Quest {
public:
  virtual ~Quest() = default;

  QuestState State = QuestState::Unitialized;
  std::int32_t Score = 0;
  std::int32_t PointsToDeductOnFailure = 0;
  platform::Str ShortName;
};
