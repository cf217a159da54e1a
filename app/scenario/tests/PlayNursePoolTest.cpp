// The one-nurse pool: its nurse made at the start, the jobs taken one at a
// time in the order they came, a pool entry skipped while it may not be
// taken, and the nurse walking a move job across a small navigation mesh.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/scenario/PlayNursePool.h"
#include "baselib/EventManager.h"
#include "baselib/Manager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "characters/Move.h"
#include "characters/MoveTarget.h"
#include "characters/NPCAction.h"
#include "characters/StockActions.h"
#include "characters/tests/CharacterTestSupport.h"
#include "hospital/NurseManager.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshData.h"
#include "platform/testing/TestSupport.h"

namespace {

using platform::engine::GameObject;
using platform::engine::Vector3;

// A job that notes its start in a shared list and ends after some updates.
class NotedJob : public NPCAction {
public:
  NotedJob(std::string name, std::shared_ptr<std::vector<std::string>> notes, int updates = 1)
      : m_name(std::move(name)), m_notes(std::move(notes)), m_updates(updates) {}
  void OnStart() override { m_notes->push_back(m_name); }
  void OnUpdate() override {
    if (--m_updates <= 0) Finish();
  }

private:
  std::string m_name;
  std::shared_ptr<std::vector<std::string>> m_notes;
  int m_updates;
};

// A job that knows its pool: a nurse may take it only while it is valid.
class EntryJob : public NotedJob, public INurseManagerLogic::INurseManagerEntry {
public:
  using NotedJob::NotedJob;
  bool valid = false;
  int asked = 0;
  bool Valid() override {
    ++asked;
    return valid;
  }
  void PutBackInQueue() override {}
  void PauseCurrent() override {}
};

class PlayNursePoolTest : public chartest::CharacterFixture {
protected:
  void SetUp() override {
    CharacterFixture::SetUp();
    play::RegisterPlayNurseContent();
    platform::nav::NavMesh::SetActive(platform::nav::NavMeshData::Rectangle(0.0f, 0.0f, 30.0f, 20.0f, 0.0f));
  }

  // The pool on its object at position, started (one frame has run).
  static play::PlayNursePool* StartedPool(const Vector3& position, const Vector3* nursePlace = nullptr) {
    GameObject* go = GameObject::Create("NursePool");
    go->GetTransform()->SetPosition(position);
    auto* pool = go->AddComponent<play::PlayNursePool>();
    if (nursePlace != nullptr) pool->SetNursePlace(*nursePlace);
    Frames(1);
    return pool;
  }

  static MoveTarget* Place(const std::string& name, const Vector3& at) {
    GameObject* go = GameObject::Create(name);
    go->GetTransform()->SetPosition(at);
    auto* target = go->AddComponent<MoveTarget>();
    target->Target = go->GetTransform();
    return target;
  }
};

TEST_F(PlayNursePoolTest, TheNurseIsMadeAtTheGivenPlaceOrThePoolsOwn) {
  const Vector3 place{6.0f, 0.0f, 4.0f};
  const struct {
    const char* what;
    const Vector3* nursePlace;
    Vector3 expected;
  } rows[] = {{"the run's place", &place, place}, {"the pool's position", nullptr, {3.0f, 0.0f, 2.0f}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    play::PlayNursePool* pool = StartedPool({3.0f, 0.0f, 2.0f}, row.nursePlace);
    Staff* nurse = pool->Nurse();
    ASSERT_NE(nurse, nullptr);
    EXPECT_NE(dynamic_cast<play::PlayNurse*>(nurse), nullptr);
    // A walking body: the characters' animator controller, an agent, a mover.
    const auto* animator = nurse->GetComponent<platform::engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_NE(animator->runtimeAnimatorController(), nullptr);
    EXPECT_NE(nurse->GetComponent<platform::nav::NavMeshAgent>(), nullptr);
    EXPECT_NE(nurse->GetComponent<Move>(), nullptr);
    EXPECT_EQ(pool->AssignedNurses(), std::vector<Staff*>({nurse}));
    EXPECT_LT(chartest::Across(nurse->GetTransform()->Position(), row.expected), 0.01f);
    EXPECT_EQ(nurse->CurrentAction(), nullptr) << "it does nothing of its own";
    Frames(30);
    EXPECT_EQ(nurse->CurrentAction(), nullptr);
    EXPECT_LT(chartest::Across(nurse->GetTransform()->Position(), row.expected), 0.01f);
  }
}

TEST_F(PlayNursePoolTest, JobsAreTakenOneAtATimeInOrderSkippingAnEntryThatMayNotBeTakenYet) {
  const Vector3 start{4.0f, 0.0f, 4.0f};
  play::PlayNursePool* pool = StartedPool({1.0f, 0.0f, 1.0f}, &start);
  Staff* nurse = pool->Nurse();
  ASSERT_NE(nurse, nullptr);
  MoveTarget* bedside = Place("Bedside", {14.0f, 0.0f, 9.0f});
  Frames(1);

  auto notes = std::make_shared<std::vector<std::string>>();
  auto entry = std::make_shared<EntryJob>("entry", notes);
  auto walk = std::make_shared<MoveAction>(bedside, true);
  auto chart = std::make_shared<NotedJob>("chart", notes, 3);
  pool->AddJob(entry);
  pool->AddJob(walk);
  pool->AddJob(chart);
  EXPECT_EQ(pool->QueuedJobs(), 3u);

  Frames(2);
  // The entry may not be taken: the walk, which came next, goes first.
  EXPECT_EQ(nurse->CurrentAction(), walk);
  EXPECT_EQ(walk->State(), NPCActionStates::InProgress);
  EXPECT_GT(entry->asked, 0);
  EXPECT_EQ(pool->QueuedJobs(), 2u);
  const int askedWhileWalking = entry->asked;
  Frames(30);
  EXPECT_EQ(entry->asked, askedWhileWalking) << "nothing is taken while the nurse is busy";

  // The nurse really walks to the bed side.
  int walked = 32;
  for (; walked < 60 * 30 && !walk->Finished(); ++walked) Frames(1);
  ASSERT_EQ(walk->State(), NPCActionStates::Completed);
  // About 11 m at a walking pace of 1.4 m/s.
  EXPECT_GT(walked * kFrame, 6.0) << walked;
  EXPECT_LT(walked * kFrame, 14.0) << walked;
  EXPECT_EQ(bedside->Occupant(), nurse->GetGameObject());
  EXPECT_LT(chartest::Across(nurse->GetTransform()->Position(), {14.0f, 0.0f, 9.0f}), 0.5f);

  // Still invalid: the chart, queued after it, follows the walk.
  Frames(3);
  EXPECT_EQ(*notes, std::vector<std::string>({"chart"}));
  entry->valid = true;
  for (int frame = 0; frame < 60 && pool->QueuedJobs() > 0; ++frame) Frames(1);
  Frames(3);
  EXPECT_EQ(*notes, std::vector<std::string>({"chart", "entry"}));
  EXPECT_EQ(chart->State(), NPCActionStates::Completed);
  EXPECT_EQ(entry->State(), NPCActionStates::Completed);
  EXPECT_EQ(pool->QueuedJobs(), 0u);
}

TEST_F(PlayNursePoolTest, AnEarlierEntryGoesFirstOnceItMayAndAMissingJobIsRefused) {
  play::PlayNursePool* pool = StartedPool({2.0f, 0.0f, 2.0f});
  ASSERT_NE(pool->Nurse(), nullptr);
  auto notes = std::make_shared<std::vector<std::string>>();
  auto first = std::make_shared<NotedJob>("first", notes, 5);
  auto entry = std::make_shared<EntryJob>("entry", notes);
  auto last = std::make_shared<NotedJob>("last", notes);
  pool->AddJob(first);
  pool->AddJob(entry);
  pool->AddJob(last);
  platform::LogCapture log;
  pool->AddJob(nullptr);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "[PlayNursePool] A missing job is not queued"));
  EXPECT_EQ(pool->QueuedJobs(), 3u);
  Frames(2);
  entry->valid = true;  // while the first runs
  for (int frame = 0; frame < 60 && pool->QueuedJobs() > 0; ++frame) Frames(1);
  Frames(3);
  EXPECT_EQ(*notes, std::vector<std::string>({"first", "entry", "last"}));
}

TEST_F(PlayNursePoolTest, ItIsAPoolOfTheIdentityRegistryAndKeepsItsJobsWhenItsNurseIsGone) {
  play::PlayNursePool* pool = StartedPool({2.0f, 0.0f, 2.0f});
  Frames(1);
  const std::vector<INurseManagerLogic*> pools = INurseManagerLogic::RegisteredPools();
  EXPECT_EQ(pools, std::vector<INurseManagerLogic*>({pool}));
  GameObject::Destroy(pool->Nurse()->GetGameObject());
  Frames(1);
  EXPECT_EQ(pool->Nurse(), nullptr);
  EXPECT_TRUE(pool->AssignedNurses().empty());
  auto notes = std::make_shared<std::vector<std::string>>();
  pool->AddJob(std::make_shared<NotedJob>("late", notes));
  Frames(5);
  EXPECT_EQ(pool->QueuedJobs(), 1u);
  EXPECT_TRUE(notes->empty());
}

}  // namespace
