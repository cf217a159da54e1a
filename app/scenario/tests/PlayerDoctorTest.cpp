// The player's doctor of a scenario run: made by the scenario manager's
// start from its doctor template, it joins the scene's doctor registry at
// its first frame as the player's doctor and leaves it when destroyed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/play/PlayDoctor.h"
#include "app/scenario/PlayerDoctor.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "care/DoctorController.h"
#include "care/DoctorManager.h"
#include "casedata/records/LevelObjective.h"
#include "casedata/records/ScenarioData.h"
#include "game/core/DoctorService.h"
#include "game/core/ScenarioManager.h"
#include "game/core/tests/GameCoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"

namespace {

using platform::engine::Engine;
using platform::engine::GameObject;

// Each test builds its objects anew in SetUp and drops them through the engine's reset, so no
// doctor or registry carries over into the next test.
class PlayerDoctorTest : public ::testing::Test {
protected:
  void SetUp() override {
    UniqueIDManager::Instance();
    GameObject::Create("Clock")->AddComponent<TimeManager>();
    registry = GameObject::Create("DoctorManager")->AddComponent<DoctorManager>();
    // Has to come before a scenario starts: the manager is given only the template's name, not the
    // object.
    play::RegisterPlayerDoctorTemplate();
  }
  void TearDown() override { Engine::Reset(); }

  DoctorManager* registry = nullptr;
};

TEST_F(PlayerDoctorTest, TheScenarioStartsDoctorRegistersAtItsFirstFrameAndLeavesWhenDestroyed) {
  // Opened before the manager exists, so the two error checks below cover the start as well as the
  // doctor's removal.
  platform::LogCapture log;
  auto* manager = GameObject::Create("ScenarioManager")->AddComponent<ScenarioManager>();
  manager->doctorTemplate = play::kPlayerDoctorTemplate;
  auto scenario = std::make_shared<ScenarioData>();
  scenario->SetID(std::string("SC_Pneumonie"));
  auto time = std::make_shared<LevelObjective_Time>();
  // The test steps 22 frames of 0.1, 2.2 in all, so this limit stays far off and cannot end the
  // scenario midway.
  time->SetTime(3600);
  scenario->SetLevelObjectives({time});
  manager->StartScenario(scenario);
  EXPECT_FALSE(log.ContainsPart(platform::LogLevel::Error, "doctor template"));
  // Checked first so that the null doctor on the next line means an empty registry, not a missing
  // service.
  ASSERT_EQ(DoctorService::Current(), static_cast<IDoctorManager*>(registry));
  EXPECT_EQ(DoctorService::doc(), nullptr) << "made, not yet started";

  Engine::Step(0.1);
  DoctorController* doctor = registry->GetPlayer();
  ASSERT_NE(doctor, nullptr);
  EXPECT_EQ(DoctorService::doc(), doctor);
  // Comparing the whole list also rules out a second registration of the same doctor.
  EXPECT_EQ(registry->GetDoctors(), (std::vector<KOVANT_NPC*>{doctor}));
  EXPECT_EQ(doctor->GetGameObject()->Name(), "PlayerDoctor(Clone)");
  EXPECT_EQ(doctor->GetGameObject()->Tag(), play::PlayDoctor::kTag);
  EXPECT_EQ(doctor->NPCName(), play::PlayDoctor::kName);
  // A plain copy, yet a fixed id: the one the identity registry knows it by.
  EXPECT_EQ(DoctorService::PlayerID(), play::kPlayerDoctorID);
  EXPECT_EQ(UniqueIDManager::Instance()->GetObjectByUniqueID(std::string(play::kPlayerDoctorID)),
            static_cast<UniqueID*>(doctor));
  for (int frame = 0; frame < 20; ++frame) Engine::Step(0.1);
  EXPECT_EQ(doctor->CurrentAction(), nullptr) << "it does nothing of its own";

  // From here on `doctor` must not be dereferenced; the checks after the next frame ask only the
  // registry, the service and the id lookup.
  GameObject::Destroy(doctor->GetGameObject());
  Engine::Step(0.1);
  EXPECT_EQ(DoctorService::Current(), static_cast<IDoctorManager*>(registry)) << "the registry stays";
  EXPECT_EQ(DoctorService::doc(), nullptr);
  EXPECT_TRUE(registry->GetDoctors().empty());
  EXPECT_EQ(UniqueIDManager::Instance()->GetObjectByUniqueID(std::string(play::kPlayerDoctorID)), nullptr);
  EXPECT_FALSE(log.ContainsPart(platform::LogLevel::Error, "DoctorManager"));
}

TEST_F(PlayerDoctorTest, RegisteringTheTemplateAgainKeepsTheOne) {
  // The second registration, as SetUp has already made the first.
  play::RegisterPlayerDoctorTemplate();
  const auto* original = platform::engine::TemplateCatalogue::Load(play::kPlayerDoctorTemplate);
  ASSERT_NE(original, nullptr);
  // The running copy is named "PlayerDoctor(Clone)"; the bare name shows that the catalogue hands
  // out the original.
  EXPECT_EQ(original->Name(), "PlayerDoctor");
}

}  // namespace
