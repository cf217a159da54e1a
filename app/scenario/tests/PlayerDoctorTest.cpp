// The player's doctor of a scenario run: made by the scenario manager's
// start from its doctor template, it is the player's doctor from its
// creation to its destruction.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/play/PlayDoctor.h"
#include "app/scenario/PlayerDoctor.h"
#include "baselib/EventManager.h"
#include "baselib/Manager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/records/LevelObjective.h"
#include "casedata/records/ScenarioData.h"
#include "game/core/DoctorService.h"
#include "game/core/ScenarioManager.h"
#include "game/core/tests/GameCoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/TemplateCatalogue.h"

namespace {

using platform::engine::Engine;
using platform::engine::GameObject;

// A registry of the player's doctor that is not the doctor.
class OtherRegistry : public IDoctorManager {
public:
  NPC* GetPlayer() const override { return nullptr; }
};

class PlayerDoctorTest : public ::testing::Test {
protected:
  void SetUp() override {
    UniqueIDManager::Instance();
    GameObject::Create("Clock")->AddComponent<TimeManager>();
    play::RegisterPlayerDoctorTemplate();
  }
  void TearDown() override { Engine::Reset(); }

  // A doctor made as the scenario manager makes it: a plain copy.
  static play::PlayerDoctor* PlainCopy() {
    const auto* original = platform::engine::TemplateCatalogue::Load(play::kPlayerDoctorTemplate);
    return platform::engine::Object::Instantiate(*original)->GetComponent<play::PlayerDoctor>();
  }
};

TEST_F(PlayerDoctorTest, TheScenarioStartsDoctorIsThePlayersUntilItIsDestroyed) {
  platform::LogCapture quiet;
  auto* manager = GameObject::Create("ScenarioManager")->AddComponent<ScenarioManager>();
  manager->doctorTemplate = play::kPlayerDoctorTemplate;
  auto scenario = std::make_shared<ScenarioData>();
  scenario->SetID(std::string("SC_Pneumonie"));
  auto time = std::make_shared<LevelObjective_Time>();
  time->SetTime(3600);
  scenario->SetLevelObjectives({time});
  ASSERT_EQ(DoctorService::Current(), nullptr);
  manager->StartScenario(scenario);
  EXPECT_FALSE(quiet.ContainsPart(platform::LogLevel::Error, "doctor template"));

  play::PlayerDoctor* doctor = play::PlayerDoctor::Current();
  ASSERT_NE(doctor, nullptr);
  EXPECT_EQ(DoctorService::Current(), static_cast<IDoctorManager*>(doctor));
  EXPECT_EQ(DoctorService::doc(), doctor->Character());
  EXPECT_TRUE(DoctorService::IsPlayerDoctor(doctor->GetGameObject()));
  EXPECT_EQ(doctor->GetGameObject()->Name(), "PlayerDoctor(Clone)");
  EXPECT_EQ(doctor->GetGameObject()->Tag(), play::PlayDoctor::kTag);
  EXPECT_EQ(doctor->NPCName(), play::PlayDoctor::kName);
  Engine::Step(0.1);
  // A plain copy, yet a fixed id: the one the identity registry knows it by.
  EXPECT_EQ(DoctorService::PlayerID(), "PlayerDoctor");
  EXPECT_EQ(UniqueIDManager::Instance()->GetObjectByUniqueID(std::string("PlayerDoctor")),
            static_cast<UniqueID*>(doctor));
  EXPECT_EQ(doctor->CurrentAction(), nullptr);
  for (int frame = 0; frame < 20; ++frame) Engine::Step(0.1);
  EXPECT_EQ(doctor->CurrentAction(), nullptr) << "it does nothing of its own";

  GameObject::Destroy(doctor->GetGameObject());
  Engine::Step(0.1);
  EXPECT_EQ(DoctorService::Current(), nullptr);
  EXPECT_EQ(play::PlayerDoctor::Current(), nullptr);
  EXPECT_EQ(UniqueIDManager::Instance()->GetObjectByUniqueID(std::string("PlayerDoctor")), nullptr);
}

TEST_F(PlayerDoctorTest, ARegistryRegisteredSinceStaysWhenTheDoctorEnds) {
  play::PlayerDoctor* doctor = PlainCopy();
  ASSERT_NE(doctor, nullptr);
  EXPECT_EQ(DoctorService::Current(), static_cast<IDoctorManager*>(doctor));
  OtherRegistry other;
  DoctorService::Register(&other);
  GameObject::Destroy(doctor->GetGameObject());
  Engine::Step(0.1);
  EXPECT_EQ(DoctorService::Current(), &other);
  DoctorService::Unregister(&other);
}

TEST_F(PlayerDoctorTest, RegisteringTheTemplateAgainKeepsTheOne) {
  play::RegisterPlayerDoctorTemplate();
  const auto* original = platform::engine::TemplateCatalogue::Load(play::kPlayerDoctorTemplate);
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(original->Name(), "PlayerDoctor");
}

}  // namespace
