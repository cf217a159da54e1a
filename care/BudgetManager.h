#pragma once

// BudgetManager: the hospital's money for the running scenario, with the
// signal that announces each change.

#include <cstdint>
#include <string>

#include "baselib/Manager.h"
#include "game/core/BudgetService.h"
#include "platform/engine/Signals.h"

// The scene manager that keeps the budget of the running scenario. The
// scenario start credits the starting budget (IncreaseBudget), paid actions
// and the help request spend from it (Buy), and every change is dispatched
// as SignalInfo_BudgetChanged. A new manager starts at 0; the budget is not
// saved. While it lives (from its initialisation, as the manager registry's
// BudgetManager, to its destruction) it is the game core's budget service.
// Main thread only.
class BudgetManager : public Manager, public IBudgetManager {
public:
  // Dispatched with every change: the reason, the amount and the new budget.
  class SignalInfo_BudgetChanged : public platform::engine::Signal<std::string, std::int32_t, std::int32_t> {};

  // The reason IncreaseBudget dispatches, and SetBudgetDebug's.
  static constexpr const char* kIncreaseReason = "IncreaseBudget";
  static constexpr const char* kDebugReason = "Debug";
  // The error SetBudgetDebug logs outside a debug build.
  static constexpr const char* kSetBudgetDebugInRelease =
      "Trying to use SetBudgetDebug in release build. This is not allowed!";

  // The budget.
  std::int32_t CurrentBudget() const { return m_budget; }
  std::int32_t budget() const override { return m_budget; }

  // Spends price for reason: with a budget below price answers false and
  // changes nothing (no signal, no message: the caller decides what
  // follows); otherwise takes price off, dispatches (reason, price, new
  // budget) and answers true.
  bool Buy(const std::string& reason, std::int32_t price);
  // Adds money, any value, also a negative one, and dispatches
  // ("IncreaseBudget", money, new budget). A sum beyond the 32-bit range
  // stops at its limit.
  void IncreaseBudget(std::int32_t money) override;
  // In a debug build sets the budget to the value and dispatches ("Debug",
  // value, value); otherwise logs kSetBudgetDebugInRelease and changes
  // nothing.
  void SetBudgetDebug(std::int32_t value);

  // Registers as a manager; the registry's BudgetManager also becomes the
  // budget service.
  void Initialize() override;

protected:
  void Awake() override;
  // Leaves the budget service (only when it is the registered one), then
  // the manager registry.
  void OnDestroy() override;

private:
  void SetBudget(std::int32_t value, const std::string& reason, std::int32_t amount);

  std::int32_t m_budget = 0;
};
