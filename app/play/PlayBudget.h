#pragma once

// The scenario's money of the headless programs: stands in for the budget
// manager until the staff subsystem exists.

#include <cstdint>
#include <functional>
#include <string>

#include "game/core/BudgetService.h"

namespace play {

// Stands in for the budget manager: registered through BudgetService while
// it lives. A purchase is refused silently when the money does not cover the
// price; any other change is made unchecked. Every change is announced to
// the listener with its reason, the amount and the new budget. Main thread
// only.
class PlayBudget : public IBudgetManager {
public:
  using Listener = std::function<void(const std::string& reason, std::int32_t amount, std::int32_t budget)>;

  // Registers itself (a budget registered before is replaced).
  PlayBudget();
  // Unregisters itself; a budget registered since stays.
  ~PlayBudget() override;
  PlayBudget(const PlayBudget&) = delete;
  PlayBudget& operator=(const PlayBudget&) = delete;

  std::int32_t budget() const override;
  // Adds the amount (any value, unchecked) and announces ("IncreaseBudget",
  // amount, new budget).
  void IncreaseBudget(std::int32_t amount) override;
  // Pays the price: false and nothing changed when the budget is below it;
  // else subtracts it and announces (reason, price, new budget).
  bool Buy(const std::string& reason, std::int32_t price);
  // Sets the budget and announces ("Set", value, value); the run sets the
  // scenario's budget before its first poll.
  void Set(std::int32_t value);
  // The one listener told of every change (replaces the one before; an
  // empty one tells nobody).
  void SetListener(Listener listener);

  // The registered budget when it is a PlayBudget; null otherwise.
  static PlayBudget* Current();

private:
  void Announce(const std::string& reason, std::int32_t amount) const;

  std::int32_t m_budget = 0;
  Listener m_listener;
};

}  // namespace play
