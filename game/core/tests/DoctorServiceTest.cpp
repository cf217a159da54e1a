/*
 * Checks what the static DoctorService answers with no registry, with a registry that knows the
 * player, and with one whose player is still null. The tests register a counting fake that lives
 * on their own stack, then compare the answers and the log. The registration is static state
 * shared by all tests, so the reset hooks that come with GameCoreTestSupport.h keep one test from
 * seeing the fake of another. The last test runs these hooks by hand and includes the budget and
 * quest services.
 */
#include "game/core/DoctorService.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "characters/NPC.h"
#include "game/core/tests/GameCoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;

namespace {

// The smallest concrete character: it never asks for work.
class Colleague : public NPC {
public:
  void DoSomething() override {}
};

// A character in the scene with a persistent id.
Colleague* MakeCharacter(const std::string& name, const std::string& id) {
  auto* character = GameObject::Create(name)->AddComponent<Colleague>();
  character->ID = id;
  return character;
}

// A doctor registry whose player's doctor the test sets; it counts the
// questions it is asked.
class RecordingDoctors : public IDoctorManager {
public:
  NPC* GetPlayer() const override {
    ++asked;
    return player;
  }
  NPC* player = nullptr;
  // Mutable because GetPlayer() is const. A question answered with null is counted as well.
  mutable int asked = 0;
};

TEST(DoctorServiceTest, WithoutRegistryEveryQuestionLogsOneErrorAndAnswersNone) {
  Colleague* character = MakeCharacter("Doctor", "Player-1");
  // Each row runs under its own log capture and its error is compared as a whole text. The row
  // without a character expects the same error, so a missing registry is reported even when the
  // argument alone would settle the answer. The cast there picks the overload, since a bare
  // nullptr would fit both NPC and GameObject.
  gametest::ExpectOneErrorEach({
      {"doc", [] { EXPECT_EQ(DoctorService::doc(), nullptr); }, "No [DoctorManager] is registered: doc reads none"},
      {"IsPlayerDoctor of a character", [&] { EXPECT_FALSE(DoctorService::IsPlayerDoctor(character)); },
       "No [DoctorManager] is registered: IsPlayerDoctor answers false"},
      {"IsPlayerDoctor of no character",
       [] { EXPECT_FALSE(DoctorService::IsPlayerDoctor(static_cast<const NPC*>(nullptr))); },
       "No [DoctorManager] is registered: IsPlayerDoctor answers false"},
      {"IsPlayerDoctor of an object",
       [&] { EXPECT_FALSE(DoctorService::IsPlayerDoctor(character->GetGameObject())); },
       "No [DoctorManager] is registered: IsPlayerDoctor answers false"},
      {"PlayerID", [] { EXPECT_EQ(DoctorService::PlayerID(), ""); },
       "No [DoctorManager] is registered: PlayerID reads empty"},
  });
}

TEST(DoctorServiceTest, RegisteredPlayerIsAnsweredAndOnlyItCountsAsThePlayer) {
  Colleague* player = MakeCharacter("Doctor", "Player-1");
  Colleague* colleague = MakeCharacter("Colleague", "Doctor-2");
  RecordingDoctors registry;
  registry.player = player;
  DoctorService::Register(&registry);
  LogCapture log;
  EXPECT_EQ(DoctorService::doc(), player);
  EXPECT_EQ(DoctorService::PlayerID(), "Player-1");
  EXPECT_TRUE(DoctorService::IsPlayerDoctor(player));
  EXPECT_FALSE(DoctorService::IsPlayerDoctor(colleague));
  EXPECT_FALSE(DoctorService::IsPlayerDoctor(static_cast<const NPC*>(nullptr)));
  EXPECT_TRUE(DoctorService::IsPlayerDoctor(player->GetGameObject()));
  EXPECT_FALSE(DoctorService::IsPlayerDoctor(colleague->GetGameObject()));
  EXPECT_FALSE(DoctorService::IsPlayerDoctor(static_cast<const GameObject*>(nullptr)));
  // doc, PlayerID and six IsPlayerDoctor calls make eight. Each asks the registry exactly once,
  // those with a null argument included, so no answer is kept from an earlier call.
  EXPECT_EQ(registry.asked, 8);
  EXPECT_TRUE(log.Entries().empty());
}

// Before the player's doctor registers, nobody is the player, not even "no
// character", and the id is empty; the registry exists, so nothing is logged.
TEST(DoctorServiceTest, RegistryWithoutPlayerYetAnswersNoneWithoutError) {
  Colleague* colleague = MakeCharacter("Colleague", "Doctor-2");
  RecordingDoctors registry;
  DoctorService::Register(&registry);
  LogCapture log;
  EXPECT_EQ(DoctorService::doc(), nullptr);
  // Both sides are null here, so a bare pointer comparison would answer true. The expected false
  // needs null to be ruled out as well.
  EXPECT_FALSE(DoctorService::IsPlayerDoctor(static_cast<const NPC*>(nullptr)));
  EXPECT_FALSE(DoctorService::IsPlayerDoctor(static_cast<const GameObject*>(nullptr)));
  EXPECT_FALSE(DoctorService::IsPlayerDoctor(colleague));
  EXPECT_EQ(DoctorService::PlayerID(), "");
  EXPECT_TRUE(log.Entries().empty());
}

TEST(DoctorServiceTest, UnregisteringAnotherRegistryKeepsTheRegisteredOne) {
  Colleague* player = MakeCharacter("Doctor", "Player-1");
  RecordingDoctors first;
  RecordingDoctors second;
  second.player = player;
  DoctorService::Register(&first);
  // Replaces the first registry without an Unregister in between.
  DoctorService::Register(&second);
  // Unregister acts only on the pointer that is registered now. A replaced registry that leaves
  // late must not take its successor's place away.
  DoctorService::Unregister(&first);
  EXPECT_EQ(DoctorService::doc(), player);
  EXPECT_EQ(first.asked, 0);
  // This pointer is the registered one, so the slot becomes empty.
  DoctorService::Unregister(&second);
  EXPECT_EQ(DoctorService::Current(), nullptr);
}

// A registered fake must not survive into the next test.
TEST(DoctorServiceTest, TestResetForgetsTheRegisteredSeams) {
  RecordingDoctors doctors;
  DoctorService::Register(&doctors);
  // These local fakes need only enough overrides to be created. Nothing in the test calls them; it
  // is their registered addresses that count.
  struct Budget : IBudgetManager {
    std::int32_t budget() const override { return 1; }
    void IncreaseBudget(std::int32_t) override {}
  } budget;
  BudgetService::Register(&budget);
  struct Quests : IQuestManager {
    Ptr<Quest> AddQuest(Ptr<QuestData>) override { return nullptr; }
    void SetAutospawn(bool) override {}
    void SetSpawnFrequency(std::int32_t) override {}
  } quests;
  QuestService::Register(&quests);
  // Runs while the three fakes are still alive. Afterwards no service may keep a pointer into this
  // function's stack.
  platform::testing::RunResetHooks();
  EXPECT_EQ(DoctorService::Current(), nullptr);
  EXPECT_EQ(BudgetService::Current(), nullptr);
  EXPECT_EQ(QuestService::Current(), nullptr);
}

}  // namespace
