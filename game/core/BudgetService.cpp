#include "game/core/BudgetService.h"

#include <string>

#include "platform/core/Log.h"

namespace {
IBudgetManager*& Registered() {
  static IBudgetManager* manager = nullptr;
  return manager;
}

void LogMissing(const std::string& operation) {
  platform::Log::Error("No [BudgetManager] is registered: " + operation);
}
}  // namespace

void BudgetService::Register(IBudgetManager* manager) { Registered() = manager; }

void BudgetService::Unregister(IBudgetManager* manager) {
  if (Registered() == manager) Registered() = nullptr;
}

IBudgetManager* BudgetService::Current() { return Registered(); }

std::int32_t BudgetService::budget() {
  IBudgetManager* manager = Registered();
  if (manager == nullptr) {
    LogMissing("budget reads 0");
    return 0;
  }
  return manager->budget();
}

void BudgetService::IncreaseBudget(std::int32_t amount) {
  IBudgetManager* manager = Registered();
  if (manager == nullptr) {
    LogMissing("IncreaseBudget(" + std::to_string(amount) + ") is skipped");
    return;
  }
  manager->IncreaseBudget(amount);
}

void BudgetService::Reset() { Registered() = nullptr; }
