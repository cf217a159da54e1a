#include "game/core/BudgetService.h"

#include <string>

#include "platform/core/Log.h"

namespace {
void LogMissing(const std::string& operation) {
  platform::Log::Error("No [BudgetManager] is registered: " + operation);
}
}  // namespace

std::int32_t BudgetService::budget() {
  IBudgetManager* manager = Current();
  if (manager == nullptr) {
    LogMissing("budget reads 0");
    return 0;
  }
  return manager->budget();
}

void BudgetService::IncreaseBudget(std::int32_t amount) {
  IBudgetManager* manager = Current();
  if (manager == nullptr) {
    LogMissing("IncreaseBudget(" + std::to_string(amount) + ") is skipped");
    return;
  }
  manager->IncreaseBudget(amount);
}
