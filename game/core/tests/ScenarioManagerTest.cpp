// The scenario manager: the running scenario and whether one runs.
#include <gtest/gtest.h>

#include <memory>

#include "casedata/records/ScenarioData.h"
#include "game/core/ScenarioManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

using platform::engine::Engine;
using platform::engine::GameObject;

namespace {

class ScenarioManagerTest : public ::testing::Test {
protected:
  void TearDown() override { Engine::Reset(); }
};

TEST_F(ScenarioManagerTest, AScenarioRunsWhileALivingManagerHoldsOne) {
  EXPECT_FALSE(ScenarioManager::IsScenarioRunning()) << "no manager";
  auto* manager = GameObject::Create("ScenarioManager")->AddComponent<ScenarioManager>();
  Engine::Step(1.0 / 30.0);
  EXPECT_EQ(ScenarioManager::Current(), manager);
  EXPECT_FALSE(ScenarioManager::IsScenarioRunning()) << "no scenario yet";
  auto scenario = std::make_shared<ScenarioData>();
  manager->SetScenario(scenario);
  EXPECT_EQ(manager->Scenario(), scenario);
  EXPECT_TRUE(ScenarioManager::IsScenarioRunning());
  platform::engine::Object::Destroy(manager->GetGameObject());
  Engine::Step(1.0 / 30.0);
  EXPECT_EQ(ScenarioManager::Current(), nullptr);
  EXPECT_FALSE(ScenarioManager::IsScenarioRunning()) << "the manager is gone";
}

}  // namespace
