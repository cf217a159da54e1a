/*
 * Passes quest requests on to the registered quest manager. Each call looks the manager up anew
 * through one helper, whose text tells the log which request was skipped.
 */
#include "game/core/QuestService.h"

#include <string>
#include <utility>


namespace {
// The registered manager, or none after logging that the operation is skipped.
IQuestManager* ManagerFor(const std::string& operation) {
  return QuestService::CurrentOrLog("QuestManager", operation + " is skipped");
}
}  // namespace

Ptr<Quest> QuestService::AddQuest(Ptr<QuestData> definition) {
  IQuestManager* manager = ManagerFor("AddQuest");
  // The definition is moved on to the manager; without one it is released when the call returns.
  return manager == nullptr ? nullptr : manager->AddQuest(std::move(definition));
}

void QuestService::SetAutospawn(bool autospawn) {
  if (IQuestManager* manager = ManagerFor(std::string("Autospawn = ") + (autospawn ? "True" : "False"))) {
    manager->SetAutospawn(autospawn);
  }
}

void QuestService::SetSpawnFrequency(std::int32_t seconds) {
  if (IQuestManager* manager = ManagerFor("SpawnFrequency = " + std::to_string(seconds))) {
    manager->SetSpawnFrequency(seconds);
  }
}
