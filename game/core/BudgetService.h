#pragma once

// The scenario's money as the game core sees it, and where the budget
// manager registers itself.

#include <cstdint>

#include "game/core/ServiceSlot.h"

// What the game core reads and changes of the budget. The budget manager
// implements it and registers itself while it lives; with none registered a
// read answers 0 and an increase changes nothing, each with one logged error.
class IBudgetManager {
public:
  virtual ~IBudgetManager() = default;
  // The current money.
  virtual std::int32_t budget() const = 0;
  // Adds money and announces the change.
  virtual void IncreaseBudget(std::int32_t amount) = 0;
};

// The registered budget manager. Main thread only.
class BudgetService : public ServiceSlot<IBudgetManager> {
public:
  // The manager's budget; 0 with an error when none is registered.
  static std::int32_t budget();
  // Forwards to the manager; with none registered logs an error and adds nothing.
  static void IncreaseBudget(std::int32_t amount);
};
