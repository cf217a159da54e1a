// The headless programs' budget: purchases refused silently when the money
// does not cover them, increases unchecked, every change announced, and its
// registration through the budget seam.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/play/PlayBudget.h"
#include "game/core/BudgetService.h"
#include "platform/core/Log.h"

namespace {

using Change = std::tuple<std::string, std::int32_t, std::int32_t>;

class PlayBudgetTest : public ::testing::Test {
protected:
  void SetUp() override {
    BudgetService::Reset();
    budget = std::make_unique<play::PlayBudget>();
    budget->SetListener([this](const std::string& reason, std::int32_t amount, std::int32_t now) {
      changes.emplace_back(reason, amount, now);
    });
  }
  void TearDown() override {
    budget.reset();
    BudgetService::Reset();
  }

  std::unique_ptr<play::PlayBudget> budget;
  std::vector<Change> changes;
};

TEST_F(PlayBudgetTest, ABuyTheBudgetCoversSpendsAndAnnouncesOneThatItDoesNotIsRefusedSilently) {
  // Each step starts from the budget the steps before left.
  const struct {
    const char* reason;
    std::int32_t price;
    bool bought;
    std::int32_t after;
  } steps[] = {
      {"X", 100, true, 0},   // the whole budget: exactly covered
      {"Y", 1, false, 0},    // nothing left
      {"Z", 0, true, 0},     // a free action is bought (and announced)
  };
  budget->Set(100);
  changes.clear();
  std::vector<Change> expected;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.reason);
    platform::LogCapture log;
    EXPECT_EQ(budget->Buy(step.reason, step.price), step.bought);
    EXPECT_EQ(budget->budget(), step.after);
    EXPECT_TRUE(log.Entries().empty()) << "a refusal is no fault";
    if (step.bought) expected.emplace_back(step.reason, step.price, step.after);
  }
  EXPECT_EQ(changes, expected);
}

TEST_F(PlayBudgetTest, ABuyBelowThePriceLeavesTheBudgetAsItWas) {
  budget->Set(40);
  changes.clear();
  EXPECT_FALSE(budget->Buy("EKG", 50));
  EXPECT_EQ(budget->budget(), 40);
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(budget->Buy("EKG", 40));
  EXPECT_EQ(changes, (std::vector<Change>{{"EKG", 40, 0}}));
}

TEST_F(PlayBudgetTest, IncreaseTakesAnyAmountUncheckedAndSetAnnouncesTheValue) {
  budget->IncreaseBudget(250);
  budget->IncreaseBudget(-300);  // below 0: unchecked
  EXPECT_EQ(budget->budget(), -50);
  EXPECT_FALSE(budget->Buy("X", 1)) << "a negative budget covers nothing";
  budget->Set(5000);
  EXPECT_EQ(budget->budget(), 5000);
  EXPECT_EQ(changes, (std::vector<Change>{{"IncreaseBudget", 250, 250},
                                          {"IncreaseBudget", -300, -50},
                                          {"Set", 5000, 5000}}));
}

TEST_F(PlayBudgetTest, TheSeamReadsAndIncreasesTheRegisteredBudget) {
  EXPECT_EQ(play::PlayBudget::Current(), budget.get());
  budget->Set(70);
  EXPECT_EQ(BudgetService::budget(), 70);
  BudgetService::IncreaseBudget(30);
  EXPECT_EQ(budget->budget(), 100);
  EXPECT_EQ(changes.back(), Change("IncreaseBudget", 30, 100));
  // Without a listener the changes are made all the same.
  budget->SetListener(nullptr);
  EXPECT_TRUE(budget->Buy("X", 60));
  EXPECT_EQ(budget->budget(), 40);
}

TEST_F(PlayBudgetTest, EndingUnregistersOnlyItselfANewerBudgetStays) {
  auto newer = std::make_unique<play::PlayBudget>();
  EXPECT_EQ(play::PlayBudget::Current(), newer.get());
  budget.reset();
  EXPECT_EQ(play::PlayBudget::Current(), newer.get()) << "the older one's end leaves the newer registered";
  newer.reset();
  EXPECT_EQ(play::PlayBudget::Current(), nullptr);
  // With none registered the seam reads 0 with one error.
  platform::LogCapture log;
  EXPECT_EQ(BudgetService::budget(), 0);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "No [BudgetManager] is registered: budget reads 0"));
}

// Another kind of budget manager registered: PlayBudget::Current answers none.
class OtherBudget : public IBudgetManager {
public:
  std::int32_t budget() const override { return 9; }
  void IncreaseBudget(std::int32_t) override {}
};

TEST_F(PlayBudgetTest, CurrentIsNoneWhileAnotherKindOfBudgetIsRegistered) {
  OtherBudget other;
  BudgetService::Register(&other);
  EXPECT_EQ(play::PlayBudget::Current(), nullptr);
  EXPECT_EQ(BudgetService::budget(), 9);
  BudgetService::Unregister(&other);
}

}  // namespace
