#pragma once

// The running quest, the base of quest definitions and the resuscitation
// quest's definition, as the game core and its events carry them; the quest
// subsystem derives its quests and definitions from these.

#include <cstdint>

#include "game/core/QuestState.h"
#include "platform/core/Text.h"

// The base of quest definitions: what the quest manager starts a quest from.
class QuestData {
public:
  virtual ~QuestData() = default;
};

class PatientController;

// The definition of a resuscitation quest, made when a patient in a bed
// needs resuscitation: the messages shown at its start and on failure, its
// names, the patient (not owned), the seconds left to succeed and its points.
class ResuscitateQuestData : public QuestData {
public:
  platform::Str OnStartMessage;
  platform::Str ShortName;
  platform::Str Text;
  PatientController* Patient = nullptr;
  float TimeToComplete = 0.0f;
  platform::Str OnFailureMessage;
  std::int32_t Score = 0;
  std::int32_t PointsToDeductOnFailure = 0;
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
