// The hospital's views for the game core: the scenario start reaches the
// patient spawner and the incident manager through them, and a view leaves
// its slot with its owner.
#include "hospital/ScriptHospitalSeams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "casedata/records/ScenarioData.h"
#include "game/core/ScenarioManager.h"
#include "game/core/ScriptHospital.h"
#include "hospital/IncidentManager.h"
#include "hospital/tests/PatientSpawnSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Object.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

class ScriptHospitalSeamsTest : public hosptest::SpawnFixture {
protected:
  void TearDown() override {
    // The slot is static and outlives a test. A failed ASSERT leaves the test before its own
    // Destroy call, so the slot is emptied here, ahead of the base teardown.
    ScriptIncidentsSlot::Reset();
    SpawnFixture::TearDown();
  }
};

TEST_F(ScriptHospitalSeamsTest, TheScenarioStartReachesTheSpawnerAndTheIncidents) {
  // The test makes the incident manager itself and runs a frame before it looks for the view in
  // the slot.
  auto* incidents = platform::engine::GameObject::Create("IncidentManager")->AddComponent<IncidentManager>();
  Frames(1);
  ASSERT_NE(ScriptIncidentsSlot::Current(), nullptr) << "the incident manager registers while it lives";
  auto scenario = std::make_shared<ScenarioData>();
  scenario->SetID(std::string("SC_Seams"));
  scenario->Cases().Add(std::make_shared<SpawnData>(std::string("A")));
  scenario->SpawnInBed().Add(std::make_shared<SpawnData>(std::string("B")));
  scenario->SetIncidents(true);
  spawner->PreventEmptyER = false;
  // The capture has to exist before StartScenario, which writes the message checked below.
  LogCapture log;

  scenarios->StartScenario(scenario);

  // The number counts Cases alone: "A" gives 1, and the bed patient "B" is not included.
  EXPECT_TRUE(log.Contains(LogLevel::Information, std::string(PatientSpawnManager::kRandomCases) + "1"))
      << "automatic spawning started with the scenario's one case";
  // The queue is read with no frame in between, so both requests still wait: first "A" from Cases,
  // then "B" from SpawnInBed.
  ASSERT_EQ(spawner->patientToSpawn.size(), 2u);
  EXPECT_EQ(spawner->patientToSpawn[0]->Name, "A");
  EXPECT_FALSE(spawner->patientToSpawn[0]->Bed) << "a walk-in";
  EXPECT_EQ(spawner->patientToSpawn[1]->Name, "B");
  EXPECT_TRUE(spawner->patientToSpawn[1]->Bed) << "the bed patient gets the free-bed chooser";
  EXPECT_EQ(spawner->patientToSpawn[1]->Delay, 0);
  EXPECT_TRUE(incidents->ChainRunning()) << "incidents started; the run level Running started the chain";
  EXPECT_TRUE(ScenarioManager::IsScenarioRunning());

  platform::engine::Object::Destroy(incidents->GetGameObject());
  // The slot is read only after a frame has let the destruction run.
  Frames(1);
  EXPECT_EQ(ScriptIncidentsSlot::Current(), nullptr) << "its view left with it";
}

}  // namespace
