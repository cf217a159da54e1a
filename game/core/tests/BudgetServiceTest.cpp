/*
 * Checks that the static BudgetService passes reads and increases on to the registered manager,
 * and that without one it answers zero and logs an error. The registration is shared by all tests,
 * and the managers live on a test's stack. A test may end with its manager still registered, so
 * the reset hook has to drop that pointer before the next use of the service.
 */
#include "game/core/BudgetService.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/testing/TestSupport.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

// The comma expression adds the hook during static initialization and yields true; the constant
// itself is not read.
[[maybe_unused]] const bool kBudgetResetRegistered = (platform::testing::AddResetHook([] { BudgetService::Reset(); }), true);

// A budget manager that keeps its money and records every increase.
class RecordingBudget : public IBudgetManager {
public:
  explicit RecordingBudget(std::int32_t money) : money(money) {}
  std::int32_t budget() const override { return money; }
  void IncreaseBudget(std::int32_t amount) override {
    increases.push_back(amount);
    money += amount;
  }
  std::int32_t money;
  std::vector<std::int32_t> increases;
};

TEST(BudgetServiceTest, WithoutManagerReadsZeroAndSkipsIncreasesWithOneErrorEach) {
  LogCapture log;
  EXPECT_EQ(BudgetService::budget(), 0);
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"No [BudgetManager] is registered: budget reads 0"});
  // The read above logged its own error, so the capture is emptied to count the increase's error
  // alone.
  log.Clear();
  BudgetService::IncreaseBudget(1500);
  EXPECT_EQ(log.Texts(LogLevel::Error),
            std::vector<std::string>{"No [BudgetManager] is registered: IncreaseBudget(1500) is skipped"});
}

TEST(BudgetServiceTest, RegisteredManagerSeesEveryIncreaseAndAnswersItsMoney) {
  RecordingBudget manager(200);
  BudgetService::Register(&manager);
  LogCapture log;
  BudgetService::IncreaseBudget(1000);
  BudgetService::IncreaseBudget(500);
  EXPECT_EQ(manager.increases, (std::vector<std::int32_t>{1000, 500}));
  // 200 at the start plus 1000 and 500.
  EXPECT_EQ(BudgetService::budget(), 1700);
  EXPECT_TRUE(log.Entries().empty());
}

TEST(BudgetServiceTest, UnregisteringAnotherManagerKeepsTheRegisteredOne) {
  RecordingBudget first(10);
  RecordingBudget second(20);
  BudgetService::Register(&first);
  BudgetService::Register(&second);
  // The second registration replaced the first, so this call names a manager that is no longer
  // current.
  BudgetService::Unregister(&first);
  EXPECT_EQ(BudgetService::Current(), &second);
  BudgetService::Unregister(&second);
  EXPECT_EQ(BudgetService::Current(), nullptr);
  LogCapture log;
  BudgetService::IncreaseBudget(5);
  EXPECT_EQ(second.increases, std::vector<std::int32_t>{});
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

}  // namespace
