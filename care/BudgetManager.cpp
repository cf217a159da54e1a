/*
 * Holds the balance as one 32-bit number and funnels spending, crediting and the debug setter
 * through SetBudget, so no change goes unannounced. Sums are formed in 64 bits and clamped before
 * they are stored.
 */
#include "care/BudgetManager.h"

#include <algorithm>
#include <limits>

#include "care/CareTypes.h"
#include "platform/core/Log.h"
#include "platform/engine/Platform.h"

namespace {

std::int32_t Saturated(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// True when the manager registry took this manager (a second one of the
// class is refused there and must not take the service either).
bool IsRegisteredManager(const Manager* manager) {
  const std::vector<Manager*> managers = Manager::RegisteredManagers();
  return std::find(managers.begin(), managers.end(), manager) != managers.end();
}

}  // namespace

void BudgetManager::Awake() {
  RegisterCareTypes();
  Manager::Awake();
}

void BudgetManager::Initialize() {
  Manager::Initialize();
  // Must follow Manager::Initialize, which enters this object in the registry searched here.
  if (IsRegisteredManager(this)) BudgetService::Register(this);
}

void BudgetManager::OnDestroy() {
  BudgetService::Unregister(this);
  Manager::OnDestroy();
}

void BudgetManager::SetBudget(std::int32_t value, const std::string& reason, std::int32_t amount) {
  // Stored before the dispatch, so a listener that reads CurrentBudget already gets the new value.
  m_budget = value;
  platform::engine::Signals::Get<SignalInfo_BudgetChanged>().Dispatch(reason, amount, m_budget);
}

bool BudgetManager::Buy(const std::string& reason, std::int32_t price) {
  // A price equal to the budget passes and leaves 0.
  if (m_budget < price) return false;
  SetBudget(Saturated(std::int64_t{m_budget} - price), reason, price);
  return true;
}

void BudgetManager::IncreaseBudget(std::int32_t money) {
  // The signal carries the requested money even when the sum is clamped: 2147483600 plus 100
  // stores 2147483647 but reports 100.
  SetBudget(Saturated(std::int64_t{m_budget} + money), kIncreaseReason, money);
}

void BudgetManager::SetBudgetDebug(std::int32_t value) {
  if (!platform::engine::Platform::IsDebugBuild()) {
    platform::Log::Error(kSetBudgetDebugInRelease);
    return;
  }
  SetBudget(value, kDebugReason, value);
}
