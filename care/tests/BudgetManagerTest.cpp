/*
 * Checks the rules BudgetManager keeps, in a scene with one manager and a listener on its change
 * signal. The tests drive the budget, then compare its value, the announcements gathered in heard
 * and, where it matters, the captured log. The last two follow which manager answers through
 * BudgetService and Manager::GetManager while managers come and go.
 */
#include "care/BudgetManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "care/tests/CareTestSupport.h"
#include "game/core/BudgetService.h"
#include "platform/core/Log.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Signals.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Platform;
using platform::engine::Signals;

namespace {

using caretest::BudgetChange;

class BudgetManagerTest : public caretest::CareScene {
protected:
  void SetUp() override {
    CareScene::SetUp();
    budget = Make<BudgetManager>("BudgetManager");
    Signals::Get<BudgetManager::SignalInfo_BudgetChanged>().AddListener(
        [this](std::string reason, std::int32_t amount, std::int32_t now) { heard.push_back({reason, amount, now}); });
  }

  BudgetManager* budget = nullptr;
  // Announcements in order of arrival. A test that first brings the budget to a start value clears
  // this list afterwards, because that step is announced too.
  std::vector<BudgetChange> heard;
};

TEST_F(BudgetManagerTest, BuyRefusesSilentlyWhatTheBudgetDoesNotCover) {
  const struct {
    const char* name;
    std::int32_t start;
    std::int32_t price;
    bool bought;
    std::int32_t after;
  } rows[] = {
      {"one short", 49, 50, false, 49},
      {"the help request on 50", 50, 50, true, 0},
      {"free on an empty budget", 0, 0, true, 0},
      {"anything on a negative budget", -10, 1, false, -10},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one manager, so the start value is reached by difference: the first row
    // leaves 49, so the second adds 1 to get 50, and the last adds -10 to the 0 left before it.
    budget->IncreaseBudget(row.start - budget->CurrentBudget());
    heard.clear();
    LogCapture log;

    EXPECT_EQ(budget->Buy("Hilfe angefordert", row.price), row.bought);

    EXPECT_EQ(budget->CurrentBudget(), row.after);
    // A purchase announces the caller's reason and the price as a positive amount. The free row
    // still expects an entry, with amount 0 and budget 0; a refusal expects none.
    const std::vector<BudgetChange> expected =
        row.bought ? std::vector<BudgetChange>{{"Hilfe angefordert", row.price, row.after}} : std::vector<BudgetChange>{};
    EXPECT_EQ(heard, expected);
    EXPECT_TRUE(log.Entries().empty());
  }
}

TEST_F(BudgetManagerTest, IncreaseBudgetTakesNegativeValuesAndStopsAtTheIntegerRange) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  // From 0 the steps give -300, then kMin (held at the lower end), -1, kMax - 1, kMax (held at the
  // upper end) and kMax again.
  budget->IncreaseBudget(-300);
  budget->IncreaseBudget(kMin);
  budget->IncreaseBudget(kMax);
  budget->IncreaseBudget(kMax);
  budget->IncreaseBudget(kMax);
  budget->IncreaseBudget(1);
  // The announced amount is the one asked for, not the part that took effect: the final 1 is
  // reported although the budget stays at kMax.
  EXPECT_EQ(heard, (std::vector<BudgetChange>{{"IncreaseBudget", -300, -300},
                                        {"IncreaseBudget", kMin, kMin},
                                        {"IncreaseBudget", kMax, -1},
                                        {"IncreaseBudget", kMax, kMax - 1},
                                        {"IncreaseBudget", kMax, kMax},
                                        {"IncreaseBudget", 1, kMax}}));
  EXPECT_EQ(budget->budget(), kMax);
}

TEST_F(BudgetManagerTest, SetBudgetDebugSetsTheBudgetOnlyInADebugBuild) {
#ifdef NDEBUG
  const bool thisBuild = false;
#else
  const bool thisBuild = true;
#endif
  const struct {
    const char* name;
    std::optional<bool> debug;  // none: the build's own answer
  } rows[] = {{"this build", std::nullopt}, {"debug", true}, {"release", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // An empty optional removes the override. The last row leaves it at false; the reset hook in
    // CareTestSupport.h puts it back to none.
    Platform::SetDebugBuildOverride(row.debug);
    const bool debug = row.debug.value_or(thisBuild);
    // Brings each row back to 100, for instance by -677 after a row that ended at 777.
    budget->IncreaseBudget(100 - budget->CurrentBudget());
    heard.clear();
    LogCapture log;

    budget->SetBudgetDebug(777);

    EXPECT_EQ(budget->CurrentBudget(), debug ? 777 : 100);
    // Setting announces the new value as the amount: going from 100 to 777 reports 777, not the
    // difference of 677.
    const std::vector<BudgetChange> expected =
        debug ? std::vector<BudgetChange>{{"Debug", 777, 777}} : std::vector<BudgetChange>{};
    EXPECT_EQ(heard, expected);
    // Unlike a purchase that is refused, this refusal must leave an error in the log.
    EXPECT_EQ(log.Texts(LogLevel::Error),
              debug ? std::vector<std::string>{}
                    : std::vector<std::string>{"Trying to use SetBudgetDebug in release build. This is not allowed!"});
  }
}

TEST_F(BudgetManagerTest, TheManagerIsTheBudgetServiceWhileItLives) {
  EXPECT_EQ(BudgetService::Current(), budget);
  EXPECT_EQ(Manager::GetManager<BudgetManager>(), budget);
  // The scenario start credits through the service.
  BudgetService::IncreaseBudget(1500);
  EXPECT_EQ(BudgetService::budget(), 1500);
  EXPECT_EQ(heard, (std::vector<BudgetChange>{{"IncreaseBudget", 1500, 1500}}));

  DestroyObjectOf(budget);
  // Capturing starts after the manager is gone, so the one expected error belongs to the single
  // read that follows.
  LogCapture log;
  EXPECT_EQ(BudgetService::budget(), 0);
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"No [BudgetManager] is registered: budget reads 0"});

  // The next scenario's manager starts at 0.
  BudgetManager* next = Make<BudgetManager>("BudgetManager");
  EXPECT_EQ(BudgetService::Current(), next);
  EXPECT_EQ(BudgetService::budget(), 0);
}

TEST_F(BudgetManagerTest, ASecondManagerIsRefusedAndTakesNeitherTheRegistryNorTheService) {
  LogCapture log;
  // Make still returns a component here; being refused means only that it is not registered, so
  // the test can destroy it later.
  BudgetManager* second = Make<BudgetManager>("BudgetManager 2");
  EXPECT_EQ(log.Texts(LogLevel::Error),
            std::vector<std::string>{"Manager of Type: BudgetManager is allready registered! Skipping"});
  EXPECT_EQ(BudgetService::Current(), budget);

  // Its end leaves the first one registered.
  DestroyObjectOf(second);
  EXPECT_EQ(BudgetService::Current(), budget);
  EXPECT_EQ(Manager::GetManager<BudgetManager>(), budget);
}

}  // namespace
