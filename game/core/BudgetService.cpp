/*
 * Passes budget reads and increases on to the manager that CurrentOrLog returns; on null, a read
 * gives 0 and an increase does nothing.
 */
#include "game/core/BudgetService.h"

#include <string>

std::int32_t BudgetService::budget() {
  IBudgetManager* manager = CurrentOrLog("BudgetManager", "budget reads 0");
  return manager != nullptr ? manager->budget() : 0;
}

void BudgetService::IncreaseBudget(std::int32_t amount) {
  if (IBudgetManager* manager =
          CurrentOrLog("BudgetManager", "IncreaseBudget(" + std::to_string(amount) + ") is skipped"))
    manager->IncreaseBudget(amount);
}
