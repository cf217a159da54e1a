#pragma once

// The quest manager as the game core sees it, and where it registers itself.

#include <cstdint>

#include "game/core/Quest.h"
#include "game/core/ServiceSlot.h"
#include "platform/core/Ptr.h"

using platform::Ptr;

// What the game core asks of the quest manager: start a quest from its
// definition and switch the timed quest spawning. The quest manager
// implements it and registers itself while it lives; with none registered
// each call logs one error and answers none.
class IQuestManager {
public:
  virtual ~IQuestManager() = default;
  // Starts the quest of the definition; answers the running quest (none when
  // it was not started).
  virtual Ptr<Quest> AddQuest(Ptr<QuestData> definition) = 0;
  // Switches the timed quest spawning on or off.
  virtual void SetAutospawn(bool autospawn) = 0;
  // The seconds between two timed quests.
  virtual void SetSpawnFrequency(std::int32_t seconds) = 0;
};

// The registered quest manager. Main thread only.
class QuestService : public ServiceSlot<IQuestManager> {
public:
  // Forward to the manager; with none registered each logs an error, changes
  // nothing and AddQuest answers none.
  static Ptr<Quest> AddQuest(Ptr<QuestData> definition);
  static void SetAutospawn(bool autospawn);
  static void SetSpawnFrequency(std::int32_t seconds);
};
