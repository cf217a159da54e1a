/*
 * Holds the money as one plain integer; each change stores the new value first and then goes
 * through Announce, so a listener that reads the budget back sees the changed amount.
 */
#include "app/play/PlayBudget.h"

#include <utility>

namespace play {

PlayBudget::PlayBudget() { BudgetService::Register(this); }

PlayBudget::~PlayBudget() { BudgetService::Unregister(this); }

std::int32_t PlayBudget::budget() const { return m_budget; }

void PlayBudget::IncreaseBudget(std::int32_t amount) {
  m_budget += amount;
  Announce("IncreaseBudget", amount);
}

bool PlayBudget::Buy(const std::string& reason, std::int32_t price) {
  // A price equal to the budget still goes through: with 500 left, a price of 500 leaves 0, while
  // 501 returns false.
  if (m_budget < price) return false;
  m_budget -= price;
  Announce(reason, price);
  return true;
}

void PlayBudget::Set(std::int32_t value) {
  m_budget = value;
  Announce("Set", value);
}

void PlayBudget::SetListener(Listener listener) { m_listener = std::move(listener); }

PlayBudget* PlayBudget::Current() { return dynamic_cast<PlayBudget*>(BudgetService::Current()); }

void PlayBudget::Announce(const std::string& reason, std::int32_t amount) const {
  if (m_listener) m_listener(reason, amount, m_budget);
}

}  // namespace play
