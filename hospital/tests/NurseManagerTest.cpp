/*
 * Runs the static calls of NurseManager and INurseManagerLogic against pools, nurses and jobs that
 * only record what reaches them. Tests that look up managers or pools first call Registry(), then
 * add components and step the engine a frame so that these register. A LogCapture opened after
 * that setup collects the messages, so a test can demand one exact error or complete silence. Jobs
 * travel from NurseManager::AddJob() into the pool the manager holds at that moment, while
 * RegisteredPools() finds pools without going through the manager.
 */
#include "hospital/NurseManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/Manager.h"
#include "baselib/UniqueIDManager.h"
#include "characters/NPCAction.h"
#include "hospital/CharacterStatus.h"
#include "hospital/Staff.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace {

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Engine;
using platform::engine::GameObject;
using platform::engine::Object;

constexpr double kFrame = 1.0 / 60.0;

// A pool that keeps the jobs it is given and answers the nurses the test binds.
class RecordingPool : public INurseManagerLogic {
public:
  // Kept in the order given and never run or removed, so a test can compare the whole list.
  std::vector<Ptr<NPCAction>> jobs;
  // Owns nothing. AssignedNurses() returns a copy, so a list already fetched does not follow later
  // changes.
  std::vector<Staff*> nurses;
  void AddJob(Ptr<NPCAction> job) override { jobs.push_back(std::move(job)); }
  std::vector<Staff*> AssignedNurses() const override { return nurses; }
};

// A staff member that waits for work.
class WardNurse : public Staff {
public:
  void DoSomething() override {}
  void OnSelected() override {}
  void OnDeselected() override {}
};

// A queued job that knows its pool, as the hospital's bed transfers do: it
// counts what the pool asks of it.
class RecordingEntryJob : public Job, public INurseManagerLogic::INurseManagerEntry {
public:
  // Read on each call of Valid(), so a test may change the answer while the job is already queued.
  bool valid = true;
  int putBack = 0;
  int paused = 0;
  bool Valid() override { return valid; }
  void PutBackInQueue() override { ++putBack; }
  void PauseCurrent() override { ++paused; }
  Ptr<NPCAction> OnGetNext() override { return FINISH; }
};

class NurseManagerTest : public ::testing::Test {
protected:
  // Nothing of a scene may outlive its test: the registered-pools test begins by expecting that no
  // identity registry exists.
  void TearDown() override { Engine::Reset(); }

  // A scene with the identity registry, so that persistent components
  // register and managers initialize.
  static void Registry() {
    // ASSERT_NE needs a function that returns void, and a failure leaves only this helper, not the
    // test that called it.
    ASSERT_NE(UniqueIDManager::Instance(), nullptr);
    Engine::Step(kFrame);
  }
  // Without withStatus the game object carries no CharacterStatus, which is the case where
  // NurseStatus() answers null.
  static WardNurse* Nurse(const std::string& name, bool withStatus) {
    GameObject* go = GameObject::Create(name);
    if (withStatus) go->AddComponent<CharacterStatus>();
    return go->AddComponent<WardNurse>();
  }
};

// Three calls per row give three errors in call order: the lookup, the job and the null job. They
// share the row's beginning and differ only in their ending.
TEST_F(NurseManagerTest, WithoutWardPoolEachCallLogsOneErrorAndDropsTheJob) {
  struct Case {
    const char* name;
    bool registry;      // managers initialize only with an identity registry
    bool manager;       // a NurseManager stands in the scene
    bool pool;          // ... holding a pool
    // The flags build on each other: pool counts only with manager, and destroyPool needs pool, or
    // Destroy() would be handed null.
    bool destroyPool;   // ... which is then destroyed
    std::string missing;
  };
  const Case cases[] = {
      {"no manager initialized", false, false, false, false, "No [NurseManager] is found: "},
      {"manager without pool", true, true, false, false, "No [NurseManagerLogic] on [Nurses]: "},
      {"pool destroyed", true, true, true, true, "No [NurseManagerLogic] on [Nurses]: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // TearDown runs once after the whole loop, so each row clears the engine and the statics
    // itself. Otherwise a manager or registry from the row before could decide which error
    // appears.
    Engine::Reset();
    UniqueIDManager::ResetStatics();
    Manager::ResetOnLoad();
    if (c.registry) Registry();
    RecordingPool* pool = nullptr;
    if (c.manager) {
      auto* manager = GameObject::Create("Nurses")->AddComponent<NurseManager>();
      if (c.pool) {
        pool = GameObject::Create("WardPool")->AddComponent<RecordingPool>();
        manager->NurseManagerLogic = pool;
      }
      Engine::Step(kFrame);
      if (c.destroyPool) {
        // Destruction takes effect with the following step, after which the manager's field counts
        // as holding no pool. The local pointer must not be used from here on.
        Object::Destroy(pool);
        Engine::Step(kFrame);
      }
    }
    auto job = std::make_shared<RecordingEntryJob>();
    LogCapture log;
    EXPECT_EQ(NurseManager::WardPool(), nullptr);
    NurseManager::AddJob(job);
    NurseManager::AddJob(nullptr);
    // For the manager without a pool, the null job's text is "No [NurseManagerLogic] on [Nurses]:
    // AddJob [none] is skipped".
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{c.missing + "the ward pool answers none",
                                        c.missing + "AddJob [" + job->TypeName() + "] is skipped",
                                        c.missing + "AddJob [none] is skipped"}));
    // Both counters only ever grow, so a sum of zero proves that neither call reached the dropped
    // job.
    EXPECT_EQ(job->putBack + job->paused, 0);
  }
}

TEST_F(NurseManagerTest, TheWardPoolGetsEveryJobAndIsLookedUpOnEveryCall) {
  Registry();
  auto* manager = GameObject::Create("Nurses")->AddComponent<NurseManager>();
  auto* first = GameObject::Create("WardPool")->AddComponent<RecordingPool>();
  auto* second = GameObject::Create("NightPool")->AddComponent<RecordingPool>();
  manager->NurseManagerLogic = first;
  Engine::Step(kFrame);
  auto transfer = std::make_shared<RecordingEntryJob>();
  auto exit = std::make_shared<RecordingEntryJob>();

  LogCapture log;
  EXPECT_EQ(NurseManager::WardPool(), first);
  NurseManager::AddJob(transfer);
  // No frame is stepped after the swap: the very next call must already see the new pool. A lookup
  // remembered from the first call would send the second job to the first pool.
  manager->NurseManagerLogic = second;
  EXPECT_EQ(NurseManager::WardPool(), second);
  NurseManager::AddJob(exit);
  EXPECT_EQ(first->jobs, std::vector<Ptr<NPCAction>>{transfer});
  EXPECT_EQ(second->jobs, std::vector<Ptr<NPCAction>>{exit});
  // Looks at all captured entries, not just the errors.
  EXPECT_TRUE(log.Entries().empty());
}

TEST_F(NurseManagerTest, AQueuedJobAnswersThePoolThroughItsEntry) {
  Registry();
  auto* pool = GameObject::Create("WardPool")->AddComponent<RecordingPool>();
  auto job = std::make_shared<RecordingEntryJob>();
  job->valid = false;
  pool->AddJob(job);
  pool->AddJob(std::make_shared<NopAction>());

  // What a pool sees of its queue: an entry behind the job it was given, and
  // no entry behind a job that does not know its pool.
  auto* entry = dynamic_cast<INurseManagerLogic::INurseManagerEntry*>(pool->jobs[0].get());
  // The cast goes sideways between two bases of the same job, so entry points into that job and is
  // valid only while the job lives.
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(dynamic_cast<INurseManagerLogic::INurseManagerEntry*>(pool->jobs[1].get()), nullptr);
  EXPECT_FALSE(entry->Valid());
  job->valid = true;
  EXPECT_TRUE(entry->Valid());
  entry->PutBackInQueue();
  entry->PauseCurrent();
  entry->PauseCurrent();
  // Different counts, one and two, would expose the two calls being mixed up.
  EXPECT_EQ(job->putBack, 1);
  EXPECT_EQ(job->paused, 2);
}

TEST_F(NurseManagerTest, RegisteredPoolsAreEveryPoolOfTheIdentityRegistry) {
  {
    LogCapture log;
    // Without a registry the answer is an empty list plus one error. The inner block ends this
    // capture before the scene is built.
    EXPECT_TRUE(INurseManagerLogic::RegisteredPools().empty());
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"No [UniqueIDManager] exists: the nurse pools answer none"});
  }
  Registry();
  auto* ward = GameObject::Create("WardPool")->AddComponent<RecordingPool>();
  // Stands between the two pools to show that a registered component which is not a pool stays out
  // of the result.
  GameObject::Create("Nurses")->AddComponent<NurseManager>();
  auto* free = GameObject::Create("FreePool")->AddComponent<RecordingPool>();
  Engine::Step(kFrame);
  LogCapture log;
  const std::vector<INurseManagerLogic*> pools = INurseManagerLogic::RegisteredPools();
  ASSERT_EQ(pools.size(), 2u);
  // The order of the pools is left open: two different pointers, each either ward or free, mean
  // that both appear exactly once.
  EXPECT_NE(pools[0], pools[1]);
  for (INurseManagerLogic* pool : pools) EXPECT_TRUE(pool == ward || pool == free);
  EXPECT_TRUE(log.Entries().empty());
}

TEST_F(NurseManagerTest, TheNursesOfEveryPoolReachTheirMood) {
  // The overloaded-nurses incident: every pool's nurses, one of them upset.
  Registry();
  auto* ward = GameObject::Create("WardPool")->AddComponent<RecordingPool>();
  auto* free = GameObject::Create("FreePool")->AddComponent<RecordingPool>();
  WardNurse* anna = Nurse("Anna", true);
  WardNurse* berta = Nurse("Berta", true);
  ward->nurses = {anna};
  free->nurses = {berta};
  Engine::Step(kFrame);

  LogCapture log;
  std::vector<Staff*> nurses;
  for (INurseManagerLogic* pool : INurseManagerLogic::RegisteredPools()) {
    for (Staff* nurse : pool->AssignedNurses()) nurses.push_back(nurse);
  }
  ASSERT_EQ(nurses.size(), 2u);
  CharacterStatus* status = INurseManagerLogic::NurseStatus(berta);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status, berta->GetGameObject()->GetComponent<CharacterStatus>());
  // Berta's mood drops to 0 while Anna's stays at the 1 of an untouched status, so the write
  // reached one nurse only. Reading it back through the game object shows that NurseStatus() gave
  // the component itself.
  status->SetMood(0.0f);
  EXPECT_EQ(berta->GetGameObject()->GetComponent<CharacterStatus>()->Mood(), 0.0f);
  EXPECT_EQ(anna->GetGameObject()->GetComponent<CharacterStatus>()->Mood(), 1.0f);
  EXPECT_TRUE(log.Entries().empty());
}

// Needs no registry and no frame: the status is looked up on the nurse's own game object. A nurse
// without a status and a null nurse both answer null, but with different messages.
TEST_F(NurseManagerTest, ANurseWithoutMoodLogsOneErrorNamingTheNurse) {
  WardNurse* carla = Nurse("Carla", false);
  struct Case {
    const char* name;
    const Staff* nurse;
    std::string error;
  };
  const Case cases[] = {
      {"no status", carla, "No [CharacterStatus] on [Carla]: the mood answers none"},
      {"no nurse", nullptr, "No [CharacterStatus] on [none]: the nurse is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_EQ(INurseManagerLogic::NurseStatus(c.nurse), nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{c.error});
  }
}

}  // namespace
