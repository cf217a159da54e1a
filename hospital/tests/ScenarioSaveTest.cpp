// The running scenario in the save game: the scenario manager's record
// (its objectives, its cases and its condition/action tree with the
// processed flags) is saved and comes back into the scenario manager of a
// new build of the level, and the loaded tree goes on where it stood. A save
// game that holds no scenario record (as saves made before the scenario was
// kept did) loads all the same and leaves the manager without a scenario.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/records/LevelObjective.h"
#include "casedata/records/ScenarioActions.h"
#include "casedata/records/ScenarioConditions.h"
#include "casedata/records/ScenarioData.h"
#include "characters/testing/MoveContent.h"
#include "game/core/HospitalDirectory.h"
#include "game/core/ScenarioManager.h"
#include "hospital/BedTypes.h"
#include "hospital/PatientSpawnManager.h"
#include "hospital/tests/PatientSpawnSupport.h"
#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/testing/TestSupport.h"
#include "scripting/qsl/QSLCode.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;

namespace {

constexpr const char* kScenarioID = "Szenario_Nachtschicht";
constexpr const char* kNoScenarioWarning =
    "[PatientSpawnManager] No running scenario after the load: periodic spawning stays off";

Ptr<ScenarioConditionEventPair> Pair(Ptr<ScenarioConditionData> condition,
                                     std::vector<Ptr<ScenarioConditionEventPair>> sub = {}) {
  auto pair = std::make_shared<ScenarioConditionEventPair>();
  pair->SetCondition(std::move(condition));
  pair->SetAction(std::make_shared<SA_None>());
  pair->SetSubConditionEventPairs(std::move(sub));
  return pair;
}

Ptr<SC_QSL> Script(const std::string& code) {
  auto condition = std::make_shared<SC_QSL>();
  condition->SetCondition(code);
  return condition;
}

// A scenario with two objectives, a case to draw, a bed patient, a start
// script and two pairs: the first (always true) with a sub pair that is
// tested from the second after its parent fired, the second never true.
Ptr<ScenarioData> MakeScenario() {
  auto scenario = std::make_shared<ScenarioData>();
  scenario->SetID(std::string(kScenarioID));
  scenario->SetName(std::string("Nachtschicht"));
  scenario->Cases().Add(std::make_shared<SpawnData>(std::string("Pneumonie")));
  scenario->SpawnInBed().Add(std::make_shared<SpawnData>(std::string("Synkope")));
  scenario->SetQSL_Start(std::make_shared<QSLCode>(Str("Debug(true)")));
  scenario->SetTimeBetweenSpawns(45);
  auto budget = std::make_shared<LevelObjective_Budget>();
  budget->SetBudget(1500);
  auto time = std::make_shared<LevelObjective_Time>();
  time->SetTime(3600);
  scenario->SetLevelObjectives({budget, time});
  scenario->ScenarioActions = {Pair(std::make_shared<SC_None>(), {Pair(std::make_shared<SC_None>())}),
                               Pair(Script("1 == 2"))};
  return scenario;
}

class ScenarioSaveTest : public hosptest::SpawnFixture {
protected:
  void SetUp() override {
    SpawnFixture::SetUp();
    UseTempSaveFolder("scenariosave");
  }

  // Forgets the running game and loads path into a new build of the level
  // (a game clock, the patient model catalogue, the patient registry, the
  // scenario manager and the spawner on the objects the saved ones had);
  // answers whether the load ended.
  bool LoadIntoNewLevel(const std::string& path) {
    platform::testing::RunResetHooks();
    chartest::RegisterContent();
    chartest::RegisterMoveContent();
    RegisterBedTypes();
    RegisterBedContent();
    PatientTemplateHooks::Reset();
    RegisterPatientContent();
    Hospital::Directory::Reset();
    UniqueIDManager::pathToLoad = path;
    MakeWardPool();
    clock = GameObject::Create("Clock")->AddComponent<TimeManager>();
    models = GameObject::Create("ModelManager")->AddComponent<ModelManager>();
    AddModel(kManModel, Models::Genders::Male, AgeTypes::Grownup, BodyTypes::Normal);
    AddModel(kWomanModel, Models::Genders::Female, AgeTypes::Old, BodyTypes::Big);
    registry = GameObject::Create("PatientManager")->AddComponent<PatientManager>();
    scenarios = GameObject::Create("ScenarioManager")->AddComponent<ScenarioManager>();
    spawner = GameObject::Create("PatientSpawnManager")->AddComponent<PatientSpawnManager>();
    return RunSaveGameLoad();
  }
};

TEST_F(ScenarioSaveTest, TheRunningScenarioComesBackWithItsObjectivesCasesAndPairsAndGoesOnWhereItStood) {
  RunScenario();
  scenarios->SetScenario(MakeScenario());
  ScenarioManager::SetIsScenarioRunning(true);
  // One scenario second: the first pair fires (its sub pair waits for the
  // next second), the second stays unprocessed.
  scenarios->Tick();
  ASSERT_EQ(scenarios->scenario->ScenarioActions.size(), 2u);
  ASSERT_TRUE(scenarios->scenario->ScenarioActions[0]->Condition()->Processed);
  const std::string managerId = scenarios->ID;
  const std::string path = UniqueIDManager::Instance()->SaveGame("scenario");
  ASSERT_FALSE(path.empty());
  std::string text;
  ASSERT_FALSE(platform::ReadWholeFile(path, text));
  EXPECT_NE(text.find(kScenarioID), std::string::npos) << "the file holds the scenario record";

  LogCapture log;
  ASSERT_TRUE(LoadIntoNewLevel(path)) << "the load waits for ever";
  Frames(2);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
  EXPECT_FALSE(log.Contains(LogLevel::Warning, kNoScenarioWarning)) << "the spawner finds the loaded scenario";
  ASSERT_EQ(scenarios->ID, managerId);

  const Ptr<ScenarioData>& loaded = scenarios->Scenario();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(platform::TextOf(loaded->ID()), kScenarioID);
  EXPECT_EQ(platform::TextOf(loaded->Name()), "Nachtschicht");
  ASSERT_EQ(loaded->Cases().Count(), 1);
  EXPECT_EQ(platform::TextOf(loaded->Cases()[0]->Case()), "Pneumonie");
  ASSERT_EQ(loaded->SpawnInBed().Count(), 1);
  EXPECT_EQ(platform::TextOf(loaded->SpawnInBed()[0]->Case()), "Synkope");
  ASSERT_NE(loaded->QSL_Start(), nullptr);
  EXPECT_EQ(platform::TextOf(loaded->QSL_Start()->Code()), "Debug(true)");
  EXPECT_EQ(loaded->TimeBetweenSpawns(), 45);
  ASSERT_EQ(loaded->LevelObjectives().size(), 2u);
  const auto* budget = dynamic_cast<const LevelObjective_Budget*>(loaded->LevelObjectives()[0].get());
  ASSERT_NE(budget, nullptr);
  EXPECT_EQ(budget->Budget(), 1500);
  const auto* time = dynamic_cast<const LevelObjective_Time*>(loaded->LevelObjectives()[1].get());
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->Time(), 3600);

  // The tree as it stood: the fired pair with its untested sub pair, then
  // the unprocessed pair with its script.
  ASSERT_EQ(loaded->ScenarioActions.size(), 2u);
  const Ptr<ScenarioConditionEventPair>& fired = loaded->ScenarioActions[0];
  ASSERT_NE(std::dynamic_pointer_cast<SC_None>(fired->Condition()), nullptr);
  EXPECT_TRUE(fired->Condition()->Processed);
  EXPECT_NE(std::dynamic_pointer_cast<SA_None>(fired->Action()), nullptr);
  ASSERT_EQ(fired->SubConditionEventPairs().size(), 1u);
  EXPECT_FALSE(fired->SubConditionEventPairs()[0]->Condition()->Processed);
  const auto waiting = std::dynamic_pointer_cast<SC_QSL>(loaded->ScenarioActions[1]->Condition());
  ASSERT_NE(waiting, nullptr);
  EXPECT_FALSE(waiting->Processed);
  EXPECT_EQ(platform::TextOf(waiting->Condition()), "1 == 2");

  // The next scenario second tests the sub pair, which fires and finishes
  // its parent; the pair that never holds stays.
  const Ptr<ScenarioData> record = loaded;
  scenarios->Tick();
  ASSERT_EQ(record->ScenarioActions.size(), 1u);
  EXPECT_EQ(record->ScenarioActions[0]->Condition(), waiting);
  // A loaded game only marks the scenario running; the restored record stays.
  scenarios->StartScenario(nullptr);
  EXPECT_TRUE(ScenarioManager::IsScenarioRunning());
  EXPECT_EQ(scenarios->Scenario(), record);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
}

TEST_F(ScenarioSaveTest, ASaveWithoutAScenarioRecordLoadsAndLeavesTheManagerWithoutAScenario) {
  // Saved while the level has no scenario manager: the file holds no
  // scenario record, as the saves made before the scenario was kept.
  RunScenario();
  platform::engine::Object::Destroy(scenarios->GetGameObject());
  Frames(1);
  ASSERT_EQ(ScenarioManager::Current(), nullptr);
  const std::string path = UniqueIDManager::Instance()->SaveGame("noscenario");
  ASSERT_FALSE(path.empty());
  std::string text;
  ASSERT_FALSE(platform::ReadWholeFile(path, text));
  EXPECT_EQ(text.find("ScenarioData"), std::string::npos);

  LogCapture log;
  ASSERT_TRUE(LoadIntoNewLevel(path)) << "the load waits for ever";
  Frames(2);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
  EXPECT_EQ(scenarios->Scenario(), nullptr);
  // The loaded game marks the scenario running and runs no start step.
  scenarios->StartScenario(nullptr);
  EXPECT_TRUE(ScenarioManager::IsScenarioRunning());
  // Without a scenario the tick does nothing.
  scenarios->Tick();
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
}

TEST_F(ScenarioSaveTest, AManagerHoldingNoScenarioSavesAndLoadsWithoutOne) {
  RunScenario();
  ASSERT_EQ(scenarios->Scenario(), nullptr);
  const std::string path = UniqueIDManager::Instance()->SaveGame("emptyscenario");
  ASSERT_FALSE(path.empty());
  LogCapture log;
  ASSERT_TRUE(LoadIntoNewLevel(path)) << "the load waits for ever";
  Frames(2);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
  EXPECT_EQ(scenarios->Scenario(), nullptr);
}

}  // namespace
