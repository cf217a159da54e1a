/*
 * Checks the static QuestService, which passes calls on to whichever quest manager is registered,
 * and the event that carries a finished quest. Without a manager each call logs an error and does
 * nothing else; with one, calls and answers go straight through. The registration is shared by all
 * tests in the process, so a reset hook clears the service between them. A recording manager
 * stands in for the game's own.
 */
#include "game/core/QuestService.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/core/GameEvents.h"
#include "game/core/Quest.h"
#include "platform/core/Log.h"
#include "platform/testing/TestSupport.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

// The comma expression registers the hook while the constant is initialised, before the tests run.
// The managers are locals of their tests, so a registration must not outlast the test that made
// it.
[[maybe_unused]] const bool kQuestResetRegistered =
    (platform::testing::AddResetHook([] { QuestService::Reset(); }), true);

// A quest manager that records every call and starts one quest per definition.
class RecordingQuests : public IQuestManager {
public:
  Ptr<Quest> AddQuest(Ptr<QuestData> definition) override {
    definitions.push_back(definition);
    auto quest = std::make_shared<Quest>();
    // A new quest starts as Unitialized, so Active shows the caller that the answer came from this
    // manager.
    quest->State = QuestState::Active;
    return quest;
  }
  // Both settings go into one list, which keeps their order; definitions are held apart, so their
  // place among the settings is not recorded.
  void SetAutospawn(bool autospawn) override { calls.push_back(std::string("Autospawn ") + (autospawn ? "on" : "off")); }
  void SetSpawnFrequency(std::int32_t seconds) override { calls.push_back("SpawnFrequency " + std::to_string(seconds)); }

  std::vector<Ptr<QuestData>> definitions;
  std::vector<std::string> calls;
};

TEST(QuestServiceTest, WithoutManagerEveryCallLogsOneErrorAndAnswersNone) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*call)();
    const char* error;
  };
  const Case cases[] = {
      {"AddQuest", [] { EXPECT_EQ(QuestService::AddQuest(std::make_shared<QuestData>()), nullptr); },
       "No [QuestManager] is registered: AddQuest is skipped"},
      {"Autospawn", [] { QuestService::SetAutospawn(true); },
       "No [QuestManager] is registered: Autospawn = True is skipped"},
      {"SpawnFrequency", [] { QuestService::SetSpawnFrequency(45); },
       "No [QuestManager] is registered: SpawnFrequency = 45 is skipped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    c.call();
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{c.error});
  }
}

TEST(QuestServiceTest, RegisteredManagerSeesEveryCallInOrderAndItsQuestIsAnswered) {
  RecordingQuests manager;
  QuestService::Register(&manager);
  LogCapture log;
  auto definition = std::make_shared<QuestData>();
  const Ptr<Quest> quest = QuestService::AddQuest(definition);
  QuestService::SetAutospawn(false);
  QuestService::SetSpawnFrequency(120);
  ASSERT_EQ(manager.definitions.size(), 1u);
  EXPECT_EQ(manager.definitions[0], definition);
  ASSERT_NE(quest, nullptr);
  EXPECT_EQ(quest->State, QuestState::Active);
  EXPECT_EQ(manager.calls, (std::vector<std::string>{"Autospawn off", "SpawnFrequency 120"}));
  EXPECT_TRUE(log.Entries().empty());
}

TEST(QuestServiceTest, UnregisteringAnotherManagerKeepsTheRegisteredOne) {
  RecordingQuests first;
  RecordingQuests second;
  QuestService::Register(&first);
  // The second registration takes the place of the first without an unregister between them.
  QuestService::Register(&second);
  // A manager that goes away late must not remove its successor: Unregister acts only if the given
  // manager is the registered one.
  QuestService::Unregister(&first);
  QuestService::SetSpawnFrequency(30);
  EXPECT_TRUE(first.calls.empty());
  EXPECT_EQ(second.calls, std::vector<std::string>{"SpawnFrequency 30"});
  QuestService::Unregister(&second);
  EXPECT_EQ(QuestService::Current(), nullptr);
}

TEST(QuestServiceTest, CompletedEventCarriesTheQuestFieldsToItsListener) {
  auto quest = std::make_shared<Quest>();
  quest->State = QuestState::Completed_Failed;
  quest->Score = 200;
  quest->PointsToDeductOnFailure = 100;
  quest->ShortName = "Wiederbelebung";
  Brindlewood::KOVANT::Events::KovantEvents::QuestCompleted completed;
  completed.Entry = quest;
  // Read through the event's entry, not through the local pointer, to show that the event leads to
  // the same values.
  const Quest& carried = *completed.Entry;
  EXPECT_EQ(carried.State, QuestState::Completed_Failed);
  EXPECT_EQ(carried.Score, 200);
  EXPECT_EQ(carried.PointsToDeductOnFailure, 100);
  EXPECT_EQ(carried.ShortName, platform::Str("Wiederbelebung"));
  // The defaults differ from all four values set above, so those values cannot be leftovers of
  // construction.
  const Quest fresh;
  EXPECT_EQ(fresh.State, QuestState::Unitialized);
  EXPECT_EQ(fresh.Score, 0);
  EXPECT_EQ(fresh.PointsToDeductOnFailure, 0);
  EXPECT_FALSE(fresh.ShortName.has_value());
}

}  // namespace
