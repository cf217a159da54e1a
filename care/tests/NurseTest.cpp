// The nurse: its pool, the jobs it takes, the urgent work that breaks in,
// its creation, the specialist and the staff templates.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "baselib/UniqueIDManager.h"
#include "care/CareContent.h"
#include "care/CareTypes.h"
#include "care/Nurse.h"
#include "care/NurseManagerLogic.h"
#include "care/Specialist.h"
#include "care/tests/CareTestSupport.h"
#include "characters/StockActions.h"
#include "game/core/L.h"
#include "hospital/CharacterStatus.h"
#include "hospital/NurseManager.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

using caretest::LongJob;

// A pool job that counts how often it is asked to pause; pausing ends it.
class PausableJob : public LongJob, public INurseManagerLogic::INurseManagerEntry {
public:
  int pauses = 0;
  bool Valid() override { return true; }
  void PutBackInQueue() override {}
  void PauseCurrent() override {
    ++pauses;
    Abort();
  }
};

class NurseTest : public hosptest::PatientFixture {
protected:
  void SetUp() override {
    PatientFixture::SetUp();
    RegisterCareTypes();
    ward = MakeComponent<NurseManagerLogic>("WardPool");
    pool->GetGameObject()->GetComponent<NurseManager>()->NurseManagerLogic = ward;
  }

  template <class T>
  static T* MakeComponent(const std::string& name) {
    return platform::engine::GameObject::Create(name)->AddComponent<T>();
  }

  // A nurse on a new object that has started (and so joined its pool).
  template <class N = Nurse>
  N* StartedNurse(const std::string& name) {
    N* nurse = MakeComponent<N>(name);
    Frames(1);
    return nurse;
  }

  NurseManagerLogic* ward = nullptr;
};

TEST_F(NurseTest, WithoutAPoolOfItsOwnTheNurseTakesTheWardPoolAndKeepsIt) {
  Nurse* nurse = MakeComponent<Nurse>("Schwester Anna");
  EXPECT_EQ(nurse->logic.Get(), nullptr);
  EXPECT_EQ(nurse->NurseManagerLogic(), ward);
  EXPECT_EQ(nurse->logic.Get(), ward);
  // Kept: a new ward pool does not change it.
  auto* other = MakeComponent<NurseManagerLogic>("OtherWard");
  pool->GetGameObject()->GetComponent<NurseManager>()->NurseManagerLogic = other;
  EXPECT_EQ(nurse->NurseManagerLogic(), ward);
}

TEST_F(NurseTest, TheSetterLeavesTheOldPoolsListButDoesNotJoinTheNewOne) {
  Nurse* nurse = StartedNurse("Schwester Anna");
  ASSERT_EQ(ward->AssignedNurseList(), std::vector<Nurse*>{nurse});
  auto* special = MakeComponent<NurseManagerLogic>("EX_ECHO_Manager");
  nurse->SetNurseManagerLogic(special);
  EXPECT_TRUE(ward->AssignedNurseList().empty());
  EXPECT_TRUE(special->AssignedNurseList().empty());
  EXPECT_EQ(nurse->NurseManagerLogic(), special);
  // Set to none: the ward pool is taken again on the next use.
  nurse->SetNurseManagerLogic(nullptr);
  EXPECT_EQ(nurse->NurseManagerLogic(), ward);
}

TEST_F(NurseTest, AQueuedJobBecomesTheCurrentActionAndIsAssignedToTheNurse) {
  Nurse* nurse = MakeComponent<Nurse>("Schwester Anna");
  auto job = std::make_shared<LongJob>();
  ward->AddJob(job);
  nurse->AllowJobAbortion = true;
  nurse->DoSomething();
  EXPECT_EQ(nurse->currentAction, job);
  EXPECT_FALSE(nurse->AllowJobAbortion);
  EXPECT_TRUE(ward->outstandingJobs.empty());
  ASSERT_EQ(ward->AssignedJobs.size(), 1u);
  EXPECT_EQ(ward->AssignedJobs[0].Job, job);
  EXPECT_EQ(ward->AssignedJobs[0].Carrier.Get(), nurse);
}

TEST_F(NurseTest, WithoutAJobOrWithoutAPoolTheNurseWaitsOneGameSecond) {
  const struct {
    const char* name;
    bool fakeWard;  // the scene's ward pool hands out no nurse jobs
    const char* error;
  } rows[] = {{"empty pool", false, nullptr}, {"no nurse pool", true, "Nurse:Schwester Anna has no Nursemanager assigned!"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.fakeWard) pool->GetGameObject()->GetComponent<NurseManager>()->NurseManagerLogic = pool;
    Nurse* nurse = MakeComponent<Nurse>("Schwester Anna");
    LogCapture log;
    nurse->DoSomething();
    auto wait = std::dynamic_pointer_cast<WaitAction>(nurse->currentAction);
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->Time, 1);
    if (row.error != nullptr)
      EXPECT_TRUE(log.Contains(LogLevel::Error, row.error));
    else
      EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  }
}

// SetJobAndPauseCurrent: what happens to the current action and to the new
// one, for each kind of current action.
TEST_F(NurseTest, SetJobAndPauseCurrentPausesOnlyPoolJobsAndQueuesTheNewActionBehind) {
  enum class Current { None, Pending, PoolJobRunning, OtherRunning };
  const struct {
    const char* name;
    Current current;
    bool withNew;
    bool newIsCurrent;   // else it is the replacement
    int pauses;          // of a current pool job
    const char* message; // logged for a current action that cannot pause
  } rows[] = {
      {"no current action", Current::None, true, true, 0, nullptr},
      {"a pending current action is dropped", Current::Pending, true, true, 0, nullptr},
      {"a running pool job pauses", Current::PoolJobRunning, true, false, 1, nullptr},
      {"a running other action runs on", Current::OtherRunning, true, false, 0,
       ": The current Action [LongJob] cannot be paused. Ignoring the request [LongJob]."},
      {"no new action", Current::OtherRunning, false, false, 0,
       ": The current Action [LongJob] cannot be paused. Ignoring the request [null]."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Nurse* nurse = MakeComponent<Nurse>("Schwester Anna");
    std::shared_ptr<LongJob> current;
    if (row.current == Current::PoolJobRunning)
      current = std::make_shared<PausableJob>();
    else if (row.current != Current::None)
      current = std::make_shared<LongJob>();
    if (current) {
      current->agent = nurse;
      if (row.current != Current::Pending) current->Start();
      nurse->currentAction = current;
    }
    auto older = std::make_shared<LongJob>();
    nurse->ReplacementAction = older;
    const Ptr<NPCAction> incoming = row.withNew ? std::make_shared<LongJob>() : nullptr;
    LogCapture log;
    nurse->SetJobAndPauseCurrent(incoming);
    if (row.newIsCurrent) {
      EXPECT_EQ(nurse->currentAction, incoming);
      EXPECT_EQ(nurse->ReplacementAction, older);
    } else {
      EXPECT_EQ(nurse->currentAction, current);
      EXPECT_EQ(nurse->ReplacementAction, incoming);
    }
    if (auto* job = dynamic_cast<PausableJob*>(current.get())) {
      EXPECT_EQ(job->pauses, row.pauses);
    }
    if (row.current == Current::OtherRunning) {
      EXPECT_EQ(current->State(), NPCActionStates::InProgress);
    }
    if (row.message != nullptr)
      EXPECT_TRUE(log.Contains(LogLevel::Information, nurse->ID + row.message));
    else
      EXPECT_FALSE(log.ContainsPart(LogLevel::Information, "cannot be paused"));
  }
}

// A paused pool job ends; the nurse then takes the replacement and, once
// that is done, asks its pool again.
TEST_F(NurseTest, APausedPoolJobGivesWayToTheReplacement) {
  auto job = std::make_shared<PausableJob>();
  ward->AddJob(job);
  Nurse* nurse = StartedNurse("Schwester Anna");
  ASSERT_TRUE(nurse->StateMaschineRunning);
  Frames(1);
  ASSERT_EQ(nurse->currentAction, job);
  EXPECT_EQ(job->State(), NPCActionStates::InProgress);
  auto urgent = std::make_shared<NopAction>();
  nurse->SetJobAndPauseCurrent(urgent);
  EXPECT_EQ(job->pauses, 1);
  EXPECT_EQ(job->State(), NPCActionStates::Aborted);
  // Frames: the job retires, the replacement starts, updates twice, retires,
  // and the nurse asks its pool.
  Frames(6);
  EXPECT_EQ(urgent->State(), NPCActionStates::Completed);
  // Then the nurse asks its pool again: nothing waits, so it waits a second.
  EXPECT_NE(std::dynamic_pointer_cast<WaitAction>(nurse->currentAction), nullptr);
}

TEST_F(NurseTest, CreationNamesTheNurseAddsItsMoodAndJoinsItsPoolOnce) {
  Nurse* nurse = StartedNurse("Schwester Anna");
  EXPECT_EQ(nurse->NPCName(), L::_("Code_Nursing"));
  ASSERT_NE(nurse->status.Get(), nullptr);
  EXPECT_EQ(nurse->status.Get(), nurse->GetComponent<CharacterStatus>());
  EXPECT_EQ(ward->AssignedNurseList(), std::vector<Nurse*>{nurse});
  // Without models the nurse works at once.
  EXPECT_TRUE(nurse->StateMaschineRunning);
  // A specialist bound to its pool before it starts is listed there once,
  // and not in the ward.
  auto* special = MakeComponent<NurseManagerLogic>("EX_ECHO_Manager");
  Specialist* specialist = MakeComponent<Specialist>("Spezialist");
  special->AddAssignedNurse(specialist);
  specialist->SetNurseManagerLogic(special);
  Frames(1);
  EXPECT_EQ(special->AssignedNurseList(), std::vector<Nurse*>{specialist});
  EXPECT_EQ(ward->AssignedNurseList(), std::vector<Nurse*>{nurse});
}

TEST_F(NurseTest, TheMoodRisesByItsRateEachGameSecondOnlyWhileTheGameRuns) {
  Nurse* nurse = StartedNurse("Schwester Anna");
  CharacterStatus* mood = nurse->status.Get();
  ASSERT_NE(mood, nullptr);
  mood->MoodRate = 0.01f;
  mood->SetMood(0.5f);
  const float start = mood->Mood();
  GameSeconds(3);
  EXPECT_EQ(mood->Mood(), start);
  RunScenario();
  GameSeconds(3);
  EXPECT_GT(mood->Mood(), start);
  EXPECT_NEAR(mood->Mood(), start + 0.03f, 0.011f);
}

TEST_F(NurseTest, ARestoredGameChoosesNoModelAndLeavesTheRunningFlagToTheSave) {
  UniqueIDManager::pathToLoad = std::string("restored.sav");
  Nurse* nurse = MakeComponent<Nurse>("Schwester Anna");
  nurse->Models = {"Nurse_A"};
  LogCapture log;
  Frames(1);
  UniqueIDManager::pathToLoad.reset();
  EXPECT_FALSE(nurse->StateMaschineRunning);
  EXPECT_FALSE(log.ContainsPart(LogLevel::Error, "Nurse_A"));
}

TEST_F(NurseTest, TheStaffTemplatesMakeANurseAndASpecialist) {
  RegisterCareContent();
  const struct {
    const char* key;
    bool specialist;
  } rows[] = {{kNurseTemplate, false}, {kSpecialistTemplate, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    ASSERT_TRUE(platform::engine::TemplateCatalogue::Contains(row.key));
    platform::engine::GameObject* go =
        UniqueIDManager::Instance()->Instantiate(row.key, {}, platform::engine::Quaternion::Identity(), nullptr);
    ASSERT_NE(go, nullptr);
    EXPECT_NE(go->GetComponent<Nurse>(), nullptr);
    EXPECT_EQ(go->GetComponent<Specialist>() != nullptr, row.specialist);
    EXPECT_NE(go->GetComponent<platform::engine::Animator>(), nullptr);
  }
  // Registering twice keeps the templates.
  RegisterCareContent();
  EXPECT_TRUE(platform::engine::TemplateCatalogue::Contains(kSpecialistTemplate));
}

// A nurse and a specialist made from their templates wear one of their
// models: a body the character can walk with (its radius) and whose portrait
// renders at its head, with no error about the model.
TEST_F(NurseTest, TheStaffTemplatesWearOneOfTheirModelsWithAPortrait) {
  RegisterCareContent();
  const struct {
    const char* key;
    std::vector<std::string> models;
  } rows[] = {{kNurseTemplate, {std::begin(kNurseModels), std::end(kNurseModels)}},
              {kSpecialistTemplate, {std::begin(kSpecialistModels), std::end(kSpecialistModels)}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    LogCapture log;
    platform::engine::GameObject* go =
        UniqueIDManager::Instance()->Instantiate(row.key, {}, platform::engine::Quaternion::Identity(), nullptr);
    ASSERT_NE(go, nullptr);
    auto* nurse = go->GetComponent<Nurse>();
    ASSERT_NE(nurse, nullptr);
    EXPECT_EQ(nurse->Models, row.models);
    Frames(5);
    EXPECT_NE(std::find(row.models.begin(), row.models.end(), nurse->ModelKey()), row.models.end())
        << nurse->ModelKey();
    ASSERT_NE(nurse->Properties(), nullptr);
    EXPECT_GT(nurse->Properties()->Radius, 0.0f);
    EXPECT_NE(nurse->GetPortrait(), nullptr);
    for (const char* part : {"Models", "model", "radius", "portrait", "Spine2", "ModelDefinition"})
      EXPECT_FALSE(log.ContainsPart(LogLevel::Error, part) || log.ContainsPart(LogLevel::Warning, part)) << part;
  }
}

}  // namespace
