/*
 * Registers characters with a DoctorManager, destroys some of them, and checks what the registry
 * and the static DoctorService then answer. The fixture puts a fresh registry into the scene for
 * each test. Doctors get into it either by an explicit Register call or, for a DoctorController,
 * by running a frame. The service reads through the living registry, so several tests ask both and
 * expect matching answers, also after a doctor or the registry itself has gone.
 */
#include "care/DoctorManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "care/DoctorController.h"
#include "care/tests/CareTestSupport.h"
#include "game/core/DoctorService.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

using caretest::Colleague;
using platform::LogCapture;
using platform::LogLevel;

namespace {

// A player's doctor that forgets to leave the registry when it dies.
class ForgetfulDoctor : public DoctorController {
protected:
  // Names KOVANT_NPC's version directly, so DoctorController's own clean-up is skipped while the
  // base's still runs.
  void OnDestroy() override { KOVANT_NPC::OnDestroy(); }
};

class DoctorManagerTest : public caretest::CareScene {
protected:
  void SetUp() override {
    CareScene::SetUp();
    registry = Make<DoctorManager>("DoctorManager");
  }

  // Not owned by the fixture. Once a test has destroyed the registry's object this pointer is
  // stale, so such tests ask DoctorManager::Existing() instead.
  DoctorManager* registry = nullptr;
};

TEST_F(DoctorManagerTest, DoctorsAreListedInRegistrationOrderAndThePlayerIsTheOneWithADoctorController) {
  auto* first = Make<Colleague>("Dr. Adler");
  auto* player = Make<ForgetfulDoctor>("Spieler");
  // The player is registered between two colleagues, so an answer that simply took the first or
  // the last doctor would fail.
  auto* second = Make<Colleague>("Dr. Brandt");
  registry->Register(first);
  registry->Register(player);
  registry->Register(second);
  EXPECT_EQ(registry->GetDoctors(), (std::vector<KOVANT_NPC*>{first, player, second}));
  EXPECT_EQ(registry->GetPlayer(), player);

  // The graph step that blocks a colleague unregisters it.
  registry->Unregister(first);
  EXPECT_EQ(registry->GetDoctors(), (std::vector<KOVANT_NPC*>{player, second}));
  EXPECT_EQ(registry->GetPlayer(), player);
  // A character that is not registered changes nothing.
  registry->Unregister(first);
  EXPECT_EQ(registry->GetDoctors(), (std::vector<KOVANT_NPC*>{player, second}));
}

TEST_F(DoctorManagerTest, ARegisterWithoutDoctorLogsAnErrorAndChangesNothing) {
  LogCapture log;
  registry->Register(nullptr);
  registry->Unregister(nullptr);
  // The comparison is with the whole list of errors, so it also shows that Unregister(nullptr)
  // logs none.
  EXPECT_EQ(log.Texts(LogLevel::Error),
            std::vector<std::string>{"DoctorManager: Register without a doctor is skipped"});
  EXPECT_TRUE(registry->GetDoctors().empty());
  EXPECT_EQ(registry->GetPlayer(), nullptr);
}

TEST_F(DoctorManagerTest, DoctorsDestroyedWithoutUnregisteringReadAsNone) {
  auto* colleague = Make<Colleague>("Dr. Adler");
  auto* player = Make<ForgetfulDoctor>("Spieler");
  registry->Register(colleague);
  registry->Register(player);
  const std::string id = player->ID;
  // Without this check the comparison below would also hold for a player that has no id.
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(DoctorService::PlayerID(), id);

  DestroyObjectOf(colleague);
  DestroyObjectOf(player);

  EXPECT_TRUE(registry->GetDoctors().empty());
  EXPECT_EQ(registry->GetPlayer(), nullptr);
  EXPECT_EQ(DoctorService::doc(), nullptr);
  EXPECT_EQ(DoctorService::PlayerID(), "");
  // The cast picks the overload, since IsPlayerDoctor also takes a GameObject. With no player
  // left, a null argument must not count as equal to the missing player.
  EXPECT_FALSE(DoctorService::IsPlayerDoctor(static_cast<const NPC*>(nullptr)));
}

TEST_F(DoctorManagerTest, ThePlayersDoctorRegistersAtItsFirstFrameAndLeavesWhenItIsDestroyed) {
  auto* player = Make<DoctorController>("Spieler");
  EXPECT_EQ(registry->GetPlayer(), nullptr);
  Frames(1);
  EXPECT_EQ(registry->GetPlayer(), player);
  EXPECT_EQ(registry->GetDoctors(), (std::vector<KOVANT_NPC*>{player}));
  EXPECT_TRUE(player->StateMaschineRunning);
  EXPECT_TRUE(DoctorService::IsPlayerDoctor(player));
  EXPECT_TRUE(DoctorService::IsPlayerDoctor(player->GetGameObject()));

  DestroyObjectOf(player);
  EXPECT_EQ(registry->GetPlayer(), nullptr);
  EXPECT_TRUE(registry->GetDoctors().empty());
}

TEST_F(DoctorManagerTest, APredecessorThatUnregistersLateKeepsItsSuccessor) {
  auto* old = Make<DoctorController>("Spieler (alt)");
  Frames(1);
  auto* next = Make<DoctorController>("Spieler");
  Frames(1);
  ASSERT_EQ(registry->GetPlayer(), next);
  // The successor is already the player here, so the old doctor's unregistering may remove its own
  // entry but must not clear the player.
  DestroyObjectOf(old);
  EXPECT_EQ(registry->GetPlayer(), next);
  EXPECT_EQ(registry->GetDoctors(), (std::vector<KOVANT_NPC*>{next}));
}

TEST_F(DoctorManagerTest, TheRegistryIsTheDoctorServiceWhileItLives) {
  auto* player = Make<ForgetfulDoctor>("Spieler");
  registry->Register(player);
  EXPECT_EQ(DoctorService::Current(), registry);
  EXPECT_EQ(DoctorService::doc(), player);
  EXPECT_EQ(DoctorManager::Existing(), registry);

  // A second registry is refused and does not take the service.
  {
    LogCapture log;
    DoctorManager* second = Make<DoctorManager>("DoctorManager 2");
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"Manager of Type: DoctorManager is allready registered! Skipping"});
    EXPECT_EQ(DoctorService::Current(), registry);
    // The refused registry is torn down as well, and that must leave the first one's hold on the
    // service alone.
    DestroyObjectOf(second);
    EXPECT_EQ(DoctorService::Current(), registry);
  }

  DestroyObjectOf(registry);
  EXPECT_EQ(DoctorManager::Existing(), nullptr);
  // Capturing starts after the registry is destroyed, so the list holds just the message of the
  // doc() call below.
  LogCapture log;
  EXPECT_EQ(DoctorService::doc(), nullptr);
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"No [DoctorManager] is registered: doc reads none"});
}

TEST_F(DoctorManagerTest, ADoctorDestroyedAfterItsRegistryMakesNoNewRegistry) {
  auto* player = Make<DoctorController>("Spieler");
  Frames(1);
  DestroyObjectOf(registry);
  LogCapture log;
  // The doctor's regular clean-up runs with no registry to leave. It must neither create one on
  // demand nor report an error.
  DestroyObjectOf(player);
  EXPECT_EQ(DoctorManager::Existing(), nullptr);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

}  // namespace
